// Clock arithmetic: the logger's time base and its date and time texts. Plain logic, no
// platform; the date order is a parameter (base/clock.h reads it from the settings).
//
// cRtc: unsigned 32-bit seconds since 2010-01-01 00:00:00 of the PC's local time (no time
// zone, no daylight saving); valid from 2010-01-01 to 2100-12-31 23:59:59 (2,871,676,799).
// Date orders: 0 MM-DD-YYYY, 1 DD-MM-YYYY, 2 YYYY-MM-DD, any other value as 0.
// Times are always HH:MM:SS.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace dateFormat {
constexpr uint8_t monthDayYear = 0, dayMonthYear = 1, yearMonthDay = 2;
}

// The order a setting stands for: 1 and 2 as they are, any other value as 0.
uint8_t dateOrder(uint8_t setting);

// Days of the months; row 0 a common year, row 1 a leap year.
extern const std::array<std::array<uint8_t, 12>, 2> mMonthTab;

// Day number of a date, 2010-01-01 = 1; 0 for a year before 2010. The day is added
// whatever the month's length; a month above 12 counts the whole year before it. Results
// beyond the 32-bit range wrap (they are outside the time base anyway).
int bRtc2Days(int year, int month, int day);

// Splits t into its calendar fields. From 2,871,676,800 (2101-01-01) on: year 2100,
// month 0, day 0, 00:00:00.
void cRtc2BRtc(uint32_t t, int& year, int& month, int& day, int& hour, int& minute, int& second);

// The cRtc of a date text and a time text in date order `order`. Both texts are split in
// place at their separators ("-" and ":"; runs count as one, a leading one is skipped), so
// the date text ends after its first field afterwards. A missing field counts as 0; a
// field reads like atoi (leading white space and a sign, digits up to the first other
// character), saturated at the 32-bit bounds. Nothing is validated; the arithmetic is
// modulo 2^32. Null texts count as empty.
void rtc2CRtcInOrder(uint8_t order, char* dateText, char* timeText, uint32_t* out);

// The date text (10 characters, in date order `order`) and the time text (8 characters) of t, cut to the
// capacities given (which count the NUL: 11 and 9 hold them whole).
void cRtc2RtcInOrder(uint8_t order, uint32_t t, char* dateText, std::size_t dateCapacity,
                     char* timeText, std::size_t timeCapacity);
