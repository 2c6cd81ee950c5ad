/*
 * Copies a live reading into a stamped sample, converting the wind speed only for meters whose own
 * channel is the wind. It formats the stamp into the sample's date and time texts. liveValue reads
 * one channel back from such a sample.
 */
#include "core/sample.h"

#include "core/wind.h"

#include <cstdio>

LiveSample makeLiveSample(const LiveReading& r, const SampleStamp& stamp) {
  LiveSample s;
  s.meterKind = r.meterKind;
  s.liveTemperature = r.liveTemperature;
  s.liveTempUnit = r.liveTempUnit;
  s.liveHumidity = r.liveHumidity;
  s.liveCo2 = r.liveCo2;
  s.liveWindUnit = r.liveWindUnit;
  // Kinds other than wind keep liveWindSpeed, which holds a value that is already converted.
  s.liveWindSpeed = kindInfo(r.meterKind).own == Channel::wind ? convertWindSpeed(r.liveWindSpeedMs, r.liveWindUnit)
                                                                : r.liveWindSpeed;
  s.liveVoc = r.liveVoc;
  s.liveCo = r.liveCo;
  s.liveHcho = r.liveHcho;
  s.stamp = stamp;
  // Room for any int: a clock field out of its range makes a longer text, cut to 20.
  char text[48];
  // A field outside its range lengthens the text, and assigning it to the 20-character field cuts
  // it.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", stamp.year, stamp.month, stamp.day);
  s.dateText = text;
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", stamp.hour, stamp.minute, stamp.second);
  s.timeText = text;
  return s;
}

double liveValue(const LiveSample& s, Channel c) {
  switch (c) {
    // none and any value outside the listed cases fall through to the 0 below.
    case Channel::none: break;
    case Channel::humidity: return s.liveHumidity;
    case Channel::co2: return s.liveCo2;
    case Channel::wind: return s.liveWindSpeed;
    case Channel::voc: return s.liveVoc;
    case Channel::co: return s.liveCo;
    case Channel::hcho: return s.liveHcho;
  }
  return 0;
}
