// Module Clock: the logger's time base and the date texts of the whole program.
//
// The arithmetic is core/rtc.h; here dates are written in the user's order
// (sLocal.dateFormat, read at every call).
#pragma once

#include "common/fixedstring.h"
#include "core/rtc.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The module's only state: the text dateStr hands out.
struct ClockModule {
  std::array<char, 12> sDate{};
};
extern ClockModule clockModule;
void resetClock();

// The cRtc of a date text and a time text in the user's order. Both texts are split in
// place at their separators ("-" and ":"; runs count as one, a leading one is skipped), so
// the date text ends after its first field afterwards. A missing field counts as 0; a
// field reads like atoi (leading white space and a sign, digits up to the first other
// character), saturated at the 32-bit bounds. Nothing is validated; the arithmetic is
// modulo 2^32. Null texts count as empty.
void rtc2CRtc(char* dateText, char* timeText, uint32_t* out);

// The date text (10 characters) and the time text (8 characters) of t, cut to the
// capacities given (which count the NUL: 11 and 9 hold them whole).
void cRtc2Rtc(uint32_t t, char* dateText, std::size_t dateCapacity, char* timeText,
              std::size_t timeCapacity);
template <std::size_t D, std::size_t T>
void cRtc2Rtc(uint32_t t, char (&dateText)[D], char (&timeText)[T]) {
  static_assert(D >= 11 && T >= 9, "date needs 11 bytes, time 9");
  cRtc2Rtc(t, dateText, D, timeText, T);
}
template <std::size_t D, std::size_t T>
void cRtc2Rtc(uint32_t t, std::array<char, D>& dateText, std::array<char, T>& timeText) {
  static_assert(D >= 11 && T >= 9, "date needs 11 bytes, time 9");
  cRtc2Rtc(t, dateText.data(), D, timeText.data(), T);
}
template <std::size_t D, std::size_t T>
void cRtc2Rtc(uint32_t t, FixedString<D>& dateText, FixedString<T>& timeText) {
  static_assert(D >= 10 && T >= 8, "date needs 10 characters, time 8");
  cRtc2Rtc(t, dateText.data(), dateText.bufferSize(), timeText.data(), timeText.bufferSize());
  dateText.sync();
  timeText.sync();
}

// Signed seconds from t to the PC's present date and time.
int32_t elapsedTime(uint32_t t);

// Today's date in the user's order, in clockModule.sDate (rewritten by every call; a
// caller that hands it to rtc2CRtc finds it split until the next call).
char* dateStr();
