// Module Clock: conversions between the logger's time base and date and time texts.
#include "base/clock.h"

#include "base/local.h"
#include "platform/clock/utility.h"

#include <cstdio>
#include <cstring>

ClockModule clockModule;

void resetClock() { clockModule = ClockModule{}; }

void rtc2CRtc(char* dateText, char* timeText, uint32_t* out) {
  rtc2CRtcInOrder(sLocal.dateFormat, dateText, timeText, out);
}

void cRtc2Rtc(uint32_t t, char* dateText, std::size_t dateCapacity, char* timeText,
              std::size_t timeCapacity) {
  cRtc2RtcInOrder(sLocal.dateFormat, t, dateText, dateCapacity, timeText, timeCapacity);
}

int32_t elapsedTime(uint32_t t) {
  std::array<char, 16> time{};
  // A copy, because rtc2CRtc splits the time text in place; the zeroed 16-byte buffer stays
  // NUL-terminated.
  std::strncpy(time.data(), TimeStr(), time.size() - 1);
  uint32_t now = 0;
  rtc2CRtc(dateStr(), time.data(), &now);
  // The unsigned difference wraps, so the cast gives negative seconds for a t in the future: now -
  // t with t 100 s ahead yields -100.
  return static_cast<int32_t>(now - t);
}

char* dateStr() {
  // The platform's text is MM-DD-YYYY: 0-1 month, 2 separator, 3-4 day, 5 separator, 6-9 year.
  std::array<char, 11> p{};
  std::strncpy(p.data(), DateStr(), 10);
  auto& s = clockModule.sDate;
  switch (dateOrder(sLocal.dateFormat)) {
    case dateFormat::yearMonthDay:
      // From 03-15-2024: characters 6 to 9, separator, 0 and 1, separator, 3 and 4 give
      // 2024-03-15; the day-first case gives 15-03-2024.
      s = {p[6], p[7], p[8], p[9], p[5], p[0], p[1], p[2], p[3], p[4], '\0', '\0'};
      break;
    case dateFormat::dayMonthYear:
      s = {p[3], p[4], p[2], p[0], p[1], p[5], p[6], p[7], p[8], p[9], '\0', '\0'};
      break;
    default:
      std::memcpy(s.data(), p.data(), 10);
      break;
  }
  s[10] = '\0';
  return s.data();
}
