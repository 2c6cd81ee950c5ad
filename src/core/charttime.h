// The chart's time unit. Plain logic, no platform.
#pragma once

#include <array>
#include <cstdint>

// Seconds since 1900-01-01 00:00:00 local time as an unsigned 32-bit count (wrapping after
// 2036-02-07 06:28:15), carried as a double.
using ChartTime = double;
ChartTime toChartTime(int year, int month, int day, int hour, int minute, int second);

extern const std::array<uint8_t, 12> monthDays;

// The intermediates of the last conversion (years since 2012, day of the year, leap days).
struct ChartTimeSteps {
  int32_t startYears = 0, startDay = 0;
  uint8_t startLeapDays = 0;
};
extern ChartTimeSteps chartTimeSteps;
void resetChartTimeSteps();
