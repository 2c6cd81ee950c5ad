// What the logger set-up dialog collects, kept between openings of the dialog.
#pragma once

#include "common/fixedstring.h"

#include <array>
#include <cstdint>

struct LoggerSetup {
  int32_t setSampleRate = 5;     // seconds; also the live sampling interval in ticks
  int32_t setSamplePoints = 3;
  char setUnit = 'M';            // 'M' metric or 'I' imperial
  int8_t setStartMode = 0;       // 1, 2, 3 or 21
  uint32_t setStartTime = 0;
  FixedString<11> setStartDateText, setStartTimeText;
  int32_t setOptionBits = 0;     // bit 0, bit 1
  int32_t setAlarmEnable = 0;    // bits 0..3
  std::array<int32_t, 4> setAlarmLimit{};  // tenths
  FixedString<11> setClockDate, setClockTime;
  FixedString<23> setId;
  int32_t setSleepMode = 0;
};
extern LoggerSetup loggerSetup;
void resetLoggerSetup();
