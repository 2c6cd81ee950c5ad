// The chart's time unit: seconds since 1900 as the chart's time axis counts them.
#include "core/charttime.h"

const std::array<uint8_t, 12> monthDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

ChartTimeSteps chartTimeSteps;
void resetChartTimeSteps() { chartTimeSteps = ChartTimeSteps{}; }

namespace {
constexpr uint32_t kSecondsTo2012 = 3534364800u;
}  // namespace

// Every fourth year from 2012 is taken as a leap year (true up to 2099). Dates before 2012
// (a clock set back) get the true count from 1970 on, by the same civil calendar. Any
// integers may come in (a record file's row); the sum is formed in 64 bits and reduced
// modulo 2^32, which gives the 32-bit count without an overflow on the way.
ChartTime toChartTime(int year, int month, int day, int hour, int minute, int second) {
  const int m = month >= 1 && month <= 12 ? month : 1;
  int64_t dayOfYear = static_cast<int64_t>(day) - 1;
  for (int i = 0; i < m - 1; ++i) dayOfYear += monthDays[i];
  const int64_t years = static_cast<int64_t>(year) - 2012;
  int64_t leap;
  if (year >= 2012) {
    leap = static_cast<uint8_t>(years / 4 + ((year % 4 == 0 && m <= 2) ? 0 : 1));
  } else {
    // Leap days between the date and 2012-01-01, counted backwards (negative).
    auto leapsBefore = [](int64_t y) { return (y - 1) / 4 - (y - 1) / 100 + (y - 1) / 400; };
    leap = leapsBefore(year) - leapsBefore(2012);
    const bool isLeap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (isLeap && m > 2) leap += 1;
  }
  chartTimeSteps.startYears = static_cast<int32_t>(years);
  chartTimeSteps.startDay = static_cast<int32_t>(dayOfYear);
  chartTimeSteps.startLeapDays = static_cast<uint8_t>(leap);
  const uint64_t days = static_cast<uint64_t>(years) * 365u + static_cast<uint64_t>(dayOfYear) +
                        static_cast<uint64_t>(leap);
  const uint64_t secs = days * 86400u + static_cast<uint64_t>(static_cast<int64_t>(hour)) * 3600u +
                        static_cast<uint64_t>(static_cast<int64_t>(minute)) * 60u +
                        static_cast<uint64_t>(static_cast<int64_t>(second)) + kSecondsTo2012;
  return static_cast<double>(static_cast<uint32_t>(secs));
}
