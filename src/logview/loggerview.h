// The logger chart and the data-table window: the logger store drawn on the main panel's
// graph (control 10, shared with the live display) and listed in the data-table window
// (panel 6, table control 2, shared with the live display and the record-file reader).
// Also the main panel's controls that show the logger's replies (the id text, the settings
// line, the real-time LED and displays): the link's handlers store, this view draws, called
// through the hooks (base/hooks.h) that the shell points here.
//
// Chart: the first channel is one curve on the bottom x axis and the left y axis, whose
// offset is the chart time of slot 0 and whose gain is the logger's sample interval, so
// point i reads as the time of record i. The second channel is one curve on the top x axis
// and the right y axis. Drawing the store deletes every plot of the graph first.
//
// Table: refilled from the store only while the window is shown and only when the store
// changed since the last fill; one range call per column, one attribute call per cell whose
// text is not black.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct LoggerView {
  int32_t viewStart = 0;        // first slot the chart draws
  // No-op on purpose: set with the view; the drawing takes every record from viewStart.
  int32_t viewLength = 8000;
  uint8_t tableWindowOpen = 0;  // 1 while the data-table window is shown
  uint8_t loggerTableStale = 0; // 1 when the store changed since the last table fill
  // Cell colours: text colour of a value at or above the high limit, at or below the low one
  // (the low colour wins when both hold).
  // No-op on purpose: nothing assigns them, so every cell is black.
  double tempHighLimit = 0.0, tempLowLimit = 0.0;
  double rhHighLimit = 0.0, rhLowLimit = 0.0;
  int32_t tempHighColour = 0, tempLowColour = 0, rhHighColour = 0, rhLowColour = 0;
};
extern LoggerView loggerView;

// The columns the table is filled from; entry i is the record of slot i. Kept apart from
// LoggerView because of their size (about 1.5 MB).
struct LoggerTableColumns {
  static constexpr std::size_t rows = 32000;
  std::array<int32_t, rows> loggerTblNo{};
  std::array<std::array<char, 12>, rows> loggerTblDateText{};
  std::array<const char*, rows> loggerTblDatePtr{};
  std::array<std::array<char, 12>, rows> loggerTblTimeText{};
  std::array<const char*, rows> loggerTblTimePtr{};
  std::array<float, rows> loggerTblTemperature{};
  std::array<float, rows> loggerTblHumidity{};
  std::array<double, rows> rangeValues{};  // one numeric column as the range call takes it
};
extern LoggerTableColumns loggerTableColumns;

// Tests: the chart view and the table state back to their start.
void resetLoggerView();

// Drawing.
void resetChartView();
void setChartTimeAxis();
void plotLoggerRecords();
void plotLoggerHumidity();
void setupLoggerChartAxes();

// The logger's replies shown (the link's hooks).
void showLoggerId();           // the id text
void showLoggerSettings();     // the settings line
void lightRealTimeLed();       // a real-time value arrived
// A download ended: the store drawn and listed. Complete: the user is told when the logger
// held more records than the store kept. Stopped: the user is told after how many of how
// many records.
void showCompleteDownload();
void showStoppedDownload();
// A real-time value: the date, time and both readings; when it was stored, also its two
// chart points (the graph cleared at the first, the axes stretched every hundred) and the
// table refilled.
void showRealTimeValue(double temperature, double humidity, bool stored);

// Data table.
void setupLoggerTableColumns();
void fillLoggerTable();

// Callbacks of the resource file (bound by name in shell/callbacks.cpp).
int cDataTableCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int cTablePrintCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int cEndCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int cTableProcessCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int cTableExitCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int pTableCallBack(int panel, int event, void* callbackData, int eventData1, int eventData2);
