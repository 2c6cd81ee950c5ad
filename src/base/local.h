// Module Local: the settings file local.ini (read once at start-up into sLocal) and the
// language texts of the language file it names (the shared buffers, and the texts of the
// main panel and the three dialogs). Problems show numbered popups titled with the full
// path of local.ini; start-up always goes on.
#pragma once

#include "common/fixedstring.h"
#include "platform/ini/inifile.h"

#include <cstddef>
#include <cstdint>

// The settings file's values.
struct LocalSettings {
  FixedString<259> openPath;      // "File Open Path"
  FixedString<259> savePath;      // "File Save Path"
  uint8_t dateFormat = 0;         // 0 month-day-year, 1 day-month-year, 2 year-month-day
  uint8_t defaultUnit = 0;        // 1 imperial ("ENGLISH"), 0 metric
  // No-op on purpose: the four default limits are read and copied nowhere (the data-table
  // window's cell colours stay black).
  double defaultTemperatureHigh = 0;
  double defaultTemperatureLow = 0;
  double defaultHumidityHigh = 0;
  double defaultHumidityLow = 0;
};
extern LocalSettings sLocal;

// The text buffers filled once from the language file at start-up.
struct LanguageTexts {
  FixedString<15> cmdExit, cmdOk, cmdCancel, cmdGo;
  FixedString<79> msg1, msg2, msg3, msg4, msg5, msg6, msg7, msg8, msg9, msg10, msg11, msg12,
      msg13, msg14, msg15;
  FixedString<79> warn1, warn2, warn3, warn4, warn5, warn6, warn7;
  FixedString<31> wOpenFile, wSaveFile, wTemperature, wHumidity, wFile, wNotes, wRecords,
      wIndex, wVersion, wDegreeC, wDegreeF, wTempC, wTempF, wStatistic, wRate, wUnit, wDate;
};
extern LanguageTexts languageTexts;

// The module's own state.
struct LocalState {
  FixedString<259> localIniPath;     // full path of local.ini: the title of every popup here
  FixedString<31> languageFileName;  // "Language File" of local.ini
  FixedString<259> languageIniPath;  // the program's folder joined with languageFileName
  FixedString<47> iniSectionName;    // the section being read
  IniText iniHandle = 0;             // INI object of the file being read (0 when none)
};
extern LocalState localState;

// Tests: everything back to the start values.
void resetLocal();

// Start values of the date order and the unit.
void localInit();
// Reads local.ini from the program's folder into sLocal and localState.
void localized();
// Reads the language file into languageTexts and puts the main panel's texts on it.
void localMainWindow();
// Put the texts of one loaded panel on it (communication settings, logger set-up with its
// tab pages, data table), reading the language file again each time.
void localCommSetWindow();
void localLoggerSetWindow();
void localTableWindow();

// Copies the source text into the destination, cut to the destination's capacity
// (capacity counts the NUL). A null source copies the empty text.
void saveString(const char* source, char* destination, std::size_t capacity);
template <std::size_t N>
void saveString(const char* source, FixedString<N>& destination) {
  destination = source;
}
// Appends the source text to the destination text, cut to the capacity.
void appendString(char* destination, std::size_t capacity, const char* source);
template <std::size_t N>
void appendString(FixedString<N>& destination, const char* source) {
  if (source) destination.append(source);
}
