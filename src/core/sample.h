// One live sample as a value: the latest readings stamped with the PC's date and time, the
// wind speed already in its unit. The tick builds it once and hands it to every step of the
// sample (displays, chart, data table, workbook row, store), so each step shows or files
// the same values and none of them depends on the order of the others.
#pragma once

#include "common/fixedstring.h"
#include "core/kinds.h"
#include "core/readingline.h"

#include <cstdint>

// The PC date and time a sample is stamped with.
struct SampleStamp {
  int32_t year = 0, month = 0, day = 0;     // month 1-12, day 1-31
  int32_t hour = 0, minute = 0, second = 0; // 24-hour
};

// The fields carry the reading's names: a sample is the reading as it was when stamped.
struct LiveSample {
  uint8_t meterKind = 0;         // MeterKind of the reading
  double liveTemperature = 0;    // in the unit of liveTempUnit
  char liveTempUnit = 0;         // 'c' or 'f' as the meter sent it
  double liveHumidity = 0;       // %
  double liveCo2 = 0;            // ppm
  double liveWindSpeed = 0;      // in liveWindUnit
  int8_t liveWindUnit = 0;       // WindUnit code of liveWindSpeed (any value the meter sent)
  double liveVoc = 0, liveCo = 0, liveHcho = 0;  // ppm
  SampleStamp stamp;
  FixedString<20> dateText;      // YYYY-MM-DD
  FixedString<20> timeText;      // HH:MM:SS
};

// The sample of a reading at a stamp. A meter whose own channel is the wind gets its speed
// in metres per second converted to its unit; any other kind keeps the reading's wind
// speed as it is (the value an earlier wind sample left).
LiveSample makeLiveSample(const LiveReading& reading, const SampleStamp& stamp);

// The sample's value of a channel; 0 for none.
double liveValue(const LiveSample& sample, Channel c);
