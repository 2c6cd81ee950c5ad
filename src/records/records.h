// The record-file commands: Save (cSaveFileCallBack) writes the live records as a .txt or
// .csv record file, Open (cOpenFileCallBack) reads one back into the store, pauses live
// acquisition and shows the rows in the chart and the data table (showLoadedRecords).
#pragma once

#include "common/fixedstring.h"
#include "core/store.h"
#include "records/recordio.h"

#include <array>
#include <optional>


// The longest path the system takes (its PATH_MAX less the end); a longer one is refused.
constexpr std::size_t recordPathMax = 4095;

struct RecordFilesState {
  FixedString<recordPathMax> filePath;  // the path of the last file dialog (also printed by the report)
  std::array<char, 80> lineBuf{};      // the current line of an open: at most 78 characters
  // What the last open found, for the shell and tests.
  int loadedCount = 0;                 // n
  std::optional<double> loadedInterval;
  // The store holds an opened file's rows (elements 0 to loadedCount - 1, of this kind)
  // until the first live sample after it: a save then writes those rows.
  bool holdsFile = false;
  uint8_t loadedKind = 0;
  // Record numbers as the table's numeric cells take them.
  std::array<double, liveStoreSize> numberCells{};
};
extern RecordFilesState recordFiles;
void resetRecordFiles();

int cSaveFileCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int cOpenFileCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// Shows elements 0 to n - 1 of the store in the chart and the data table for `meterKind`;
// the interval (seconds per record) is the chart's x gain, kept as it is when missing.
void showLoadedRecords(int n, std::optional<double> interval);
