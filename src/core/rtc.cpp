// Clock arithmetic: the logger's time base, calendar fields, and date and time texts in a
// given date order.
#include "core/rtc.h"

#include "common/ascii.h"

#include <cstdio>
#include <limits>

// Indexed by isLeap of the year and then by the month minus 1, both in the day count and in the
// split of a cRtc.
const std::array<std::array<uint8_t, 12>, 2> mMonthTab{{
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
}};

namespace {

// firstYear is the year that day 1 and second 0 fall in; lastYear bounds the split, so cRtc2BRtc
// walks at most 91 years.
constexpr int firstYear = 2010, lastYear = 2100;
constexpr uint32_t secondsPerDay = 86400;

// The Gregorian rule: 2012 and 2000 are leap years, 2100 is not, which the 2100 end of the time
// base needs.
bool isLeap(long long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// Leap years from year 1 to y, for y >= 1.
long long leapsUpTo(long long y) { return y / 4 - y / 100 + y / 400; }

// The next field of a text split at `sep`, in place: separators before it are skipped and
// the one after it is overwritten with NUL; null when no field is left.
char* nextField(char*& cursor, char sep) {
  // A null cursor yields no field, so a null text reads as three zero fields.
  if (!cursor) return nullptr;
  while (*cursor == sep) ++cursor;
  // Separators before the field are already skipped here, so "12--05" yields 12 and then 05.
  if (*cursor == '\0') return nullptr;
  char* start = cursor;
  while (*cursor != '\0' && *cursor != sep) ++cursor;
  // The cursor moves past the overwritten separator; at the text's NUL it stays put, so every
  // later call returns null.
  if (*cursor == sep) *cursor++ = '\0';
  return start;
}

// A field's decimal value as atoi reads it in the C locale, saturated at the 32-bit bounds;
// 0 for none.
int fieldValue(const char* text) {
  if (!text) return 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (ascii::isSpace(static_cast<char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long long v = 0;
  // 2^31, one above the int32 maximum, so that a negative text can reach the int32 minimum exactly
  // after negation.
  constexpr long long limit = static_cast<long long>(std::numeric_limits<int32_t>::max()) + 1;
  for (; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + (*p - '0');
    // Clamping on each digit keeps v far below the long long limit however many digits follow.
    if (v > limit) v = limit;  // further digits cannot bring it back
  }
  if (negative) v = -v;
  // Only a positive 2^31 gets here: "9999999999" gives 2147483647, while "-2147483648" keeps its
  // value.
  if (v > std::numeric_limits<int32_t>::max()) v = std::numeric_limits<int32_t>::max();
  return static_cast<int>(v);
}

// Fields are taken in turn, and one that is missing reads as 0: "2024-3" gives 2024, 3 and 0.
void splitThree(char* text, char sep, int (&fields)[3]) {
  char* cursor = text;
  for (int& f : fields) f = fieldValue(nextField(cursor, sep));
}

}  // namespace

uint8_t dateOrder(uint8_t setting) {
  return setting == dateFormat::dayMonthYear || setting == dateFormat::yearMonthDay ? setting : dateFormat::monthDayYear;
}

// Whole years since 2010, then the leap days before y, then the whole months of y, then the day.
// 2012-03-01: 365 * 2 + 487 - 487 = 730, plus 31 + 29 = 790, plus 1 gives 791.
int bRtc2Days(int year, int month, int day) {
  if (year < firstYear) return 0;
  const long long y = year;
  long long days = 365 * (y - firstYear) + leapsUpTo(y - 1) - leapsUpTo(firstYear - 1);
  const auto& row = mMonthTab[isLeap(y) ? 1 : 0];
  const long long wholeMonths = month < 1 ? 0 : (month > 13 ? 12 : month - 1);
  for (long long m = 0; m < wholeMonths; ++m) days += row[static_cast<std::size_t>(m)];
  days += day;
  // Narrowing through uint32_t keeps the low 32 bits, so results beyond the range wrap rather than
  // saturate.
  return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(days)));
}

// Whole years are subtracted, then whole months of the year found; the remainder gives day, hour,
// minute and second. t = 31 * 86400 + 3661 gives 2010-02-01 01:01:01.
void cRtc2BRtc(uint32_t t, int& year, int& month, int& day, int& hour, int& minute, int& second) {
  hour = minute = second = 0;
  for (int y = firstYear; y <= lastYear; ++y) {
    const auto& row = mMonthTab[isLeap(y) ? 1 : 0];
    const uint32_t yearSeconds = (isLeap(y) ? 366u : 365u) * secondsPerDay;
    // The year lengths follow isLeap, so a 2012 cRtc crosses 2010 and 2011 at 365 days each.
    if (t >= yearSeconds) {
      t -= yearSeconds;
      continue;
    }
    year = y;
    for (int m = 1; m <= 12; ++m) {
      const uint32_t monthSeconds = row[static_cast<std::size_t>(m - 1)] * secondsPerDay;
      if (t >= monthSeconds) {
        t -= monthSeconds;
        continue;
      }
      month = m;
      day = static_cast<int>(t / secondsPerDay) + 1;
      const uint32_t r = t % secondsPerDay;
      hour = static_cast<int>(r / 3600);
      minute = static_cast<int>(r % 3600 / 60);
      second = static_cast<int>(r % 60);
      return;
    }
  }
  // Reached only when t outlasts 2100; hour, minute and second keep the zeros set at the top.
  year = lastYear;
  month = 0;
  day = 0;
}

void rtc2CRtcInOrder(uint8_t order, char* dateText, char* timeText, uint32_t* out) {
  int d[3], t[3];
  splitThree(dateText, '-', d);
  splitThree(timeText, ':', t);
  int year, month, day;
  switch (dateOrder(order)) {
    case dateFormat::yearMonthDay: year = d[0]; month = d[1]; day = d[2]; break;
    case dateFormat::dayMonthYear: day = d[0]; month = d[1]; year = d[2]; break;
    default: month = d[0]; day = d[1]; year = d[2]; break;
  }
  // Day 1 is second 0, hence the minus 1. "2010-01-02" with "01:00:00" gives 1 day, then 25 hours,
  // then 90000 s. A year before 2010 gives day 0 and so wraps to 4294967295 before the time is
  // added.
  uint32_t v = static_cast<uint32_t>(bRtc2Days(year, month, day)) - 1u;
  v = v * 24u + static_cast<uint32_t>(t[0]);
  v = v * 60u + static_cast<uint32_t>(t[1]);
  v = v * 60u + static_cast<uint32_t>(t[2]);
  if (out) *out = v;
}

void cRtc2RtcInOrder(uint8_t order, uint32_t t, char* dateText, std::size_t dateCapacity,
                     char* timeText, std::size_t timeCapacity) {
  order = dateOrder(order);
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  cRtc2BRtc(t, year, month, day, hour, minute, second);
  // A zero capacity is skipped, so the text pointer may then be anything.
  if (dateText && dateCapacity > 0) {
    if (order == dateFormat::yearMonthDay)
      std::snprintf(dateText, dateCapacity, "%4d-%02d-%02d", year, month, day);
    else if (order == dateFormat::dayMonthYear)
      std::snprintf(dateText, dateCapacity, "%02d-%02d-%4d", day, month, year);
    else
      std::snprintf(dateText, dateCapacity, "%02d-%02d-%4d", month, day, year);
  }
  if (timeText && timeCapacity > 0)
    std::snprintf(timeText, timeCapacity, "%02d:%02d:%02d", hour, minute, second);
}
