// The live sample built from a reading and a stamp: the wind speed converted once, for a
// wind meter only, with the unit it was converted to; every other reading as it is; the
// stamp's texts.
#include "core/sample.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <string>

namespace {

// Only the kind and the three wind fields vary between cases; every other channel gets its own
// distinct value, so a test can tell which field liveValue returns. windSpeed stands for what the
// sample before left in the reading.
LiveReading readingOf(uint8_t kind, double windMs, int8_t unit, double windSpeed) {
  LiveReading r;
  r.meterKind = kind;
  r.liveTemperature = 21.5;
  r.liveTempUnit = 'f';
  r.liveHumidity = 45.1;
  r.liveCo2 = 812;
  r.liveWindSpeedMs = windMs;
  r.liveWindUnit = unit;
  r.liveWindSpeed = windSpeed;
  r.liveVoc = 7;
  r.liveCo = 3;
  r.liveHcho = 0.25;
  return r;
}

// The conversion must start from liveWindSpeedMs: the second row puts 99 in liveWindSpeed and
// still expects the value of the first, so converting the last value again would show. The M/S
// rows cut, not round: 1.27 becomes 1.2 and 12.34 becomes 12.3. A unit outside the table (7) is
// treated as m/s. Non-wind kinds, including the unknown kind 5, pass liveWindSpeed through
// untouched, even 4.25, which has two decimals.
TEST(LiveSample, WindConvertedOnceForAWindMeterWithItsUnit) {
  const struct {
    const char* name;
    uint8_t kind;
    double windMs;
    int8_t unit;
    double windSpeed;  // what the reading holds from the sample before
    double expected;
  } cases[] = {
      {"wind meter in KMH: converted from m/s, not from the last value", meterKinds::wind, 10, 1, 35.9, 35.9},
      {"wind meter: the last converted value is not converted again", meterKinds::wind, 10, 1, 99, 35.9},
      {"wind meter in BFT", meterKinds::wind, 10, 4, 0, 6},
      {"wind meter in M/S: cut to one decimal", meterKinds::wind, 1.27, 0, 0, 1.2},
      {"wind meter, unit outside the table: stays m/s", meterKinds::wind, 12.34, 7, 0, 12.3},
      {"wind meter below 0.1 m/s", meterKinds::wind, 0.05, 3, 5, 0},
      {"CO2 meter: keeps what an earlier wind sample left", meterKinds::co2, 3, 1, 35.9, 35.9},
      {"T/RH meter: no conversion, no cut", meterKinds::tempHumidity, 10, 0, 4.25, 4.25},
      {"CO meter", meterKinds::co, 3, 5, 0, 0},
      {"a kind no meter has", 5, 10, 1, 2.5, 2.5},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(std::to_string(i) + ": " + c.name);
    // An empty stamp is enough, since only the wind fields are under test.
    const LiveSample s = makeLiveSample(readingOf(c.kind, c.windMs, c.unit, c.windSpeed), SampleStamp{});
    EXPECT_DOUBLE_EQ(s.liveWindSpeed, c.expected);
    // The unit is carried as received, even the out-of-table 7.
    EXPECT_EQ(s.liveWindUnit, c.unit);
    EXPECT_EQ(s.meterKind, c.kind);
    // liveValue for the wind channel must agree with the sample's own field.
    EXPECT_DOUBLE_EQ(liveValue(s, Channel::wind), c.expected);
  }
}

// An HCHO meter with 10 m/s in the reading: with no conversion for this kind, the wind channel
// reads the reading's liveWindSpeed of 0. Channel::none also gives 0.
TEST(LiveSample, EveryChannelCarriesTheReading) {
  const LiveSample s = makeLiveSample(readingOf(meterKinds::hcho, 10, 2, 0), SampleStamp{});
  EXPECT_DOUBLE_EQ(s.liveTemperature, 21.5);
  EXPECT_EQ(s.liveTempUnit, 'f');
  const struct { Channel c; double expected; } cases[] = {
      {Channel::none, 0}, {Channel::humidity, 45.1}, {Channel::co2, 812}, {Channel::wind, 0},
      {Channel::voc, 7},  {Channel::co, 3},          {Channel::hcho, 0.25},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_DOUBLE_EQ(liveValue(s, cases[i].c), cases[i].expected) << "channel case " << i;
}

// Dates print as four-digit year and two-digit month and day (999 becomes "0999"), times as two
// digits each. In the INT_MIN row the date is "-2147483648" (11 characters) plus "-" and the first
// 8 characters of the month, which makes 20, the text's limit.
TEST(LiveSample, StampAndItsTexts) {
  const struct {
    SampleStamp at;
    const char* date;
    const char* time;
  } cases[] = {
      {{2026, 12, 16, 14, 3, 5}, "2026-12-16", "14:03:05"},
      {{2024, 2, 29, 0, 0, 0}, "2024-02-29", "00:00:00"},
      {{999, 1, 9, 23, 59, 59}, "0999-01-09", "23:59:59"},
      // No clock gives these; the texts stay within their 20 characters all the same.
      {{INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN}, "-2147483648--2147483", "-2147483648:-2147483"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(i);
    // A CO2 reading keeps the wind path out of the way.
    const LiveSample s = makeLiveSample(readingOf(meterKinds::co2, 0, 0, 0), c.at);
    EXPECT_EQ(s.dateText.view(), c.date);
    EXPECT_EQ(s.timeText.view(), c.time);
    // Besides its texts, the sample keeps the stamp field by field.
    EXPECT_EQ(s.stamp.year, c.at.year);
    EXPECT_EQ(s.stamp.month, c.at.month);
    EXPECT_EQ(s.stamp.day, c.at.day);
    EXPECT_EQ(s.stamp.hour, c.at.hour);
    EXPECT_EQ(s.stamp.minute, c.at.minute);
    EXPECT_EQ(s.stamp.second, c.at.second);
  }
}

}  // namespace
