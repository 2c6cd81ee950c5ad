// Module PrtTable: the record-table report. It prints the logger store as a text table:
// a header line with the logger's identity and settings (or the last file's path), two
// lines of column titles, and one line per record of the range the user types
// ("" or 0: all; "a-b": a to b; "a" or "a<any other character>b": record a alone), as one
// print document, then tells the user it is done. With no logger records (or none in the
// range) it prints nothing and says so.
#pragma once

#include "common/fixedstring.h"

#include <cstdint>

// Column titles: without humidity (class 1, or records that carry no humidity), then with.
inline constexpr const char* title1 = " INDEX\t   DATE\t\t  TIME\t\tTEMP.\n";
inline constexpr const char* title2 = " =====\t==========\t========\t=====\n";
inline constexpr const char* title3 = " INDEX\t   DATE\t\t  TIME\t\tTEMP.\t RH%\n";
inline constexpr const char* title4 = " =====\t==========\t========\t=====\t=====\n";

// Told instead of printing: no logger records, or none in the range asked for.
inline constexpr const char* noRecordsText = "There are no logger records to print.";
inline constexpr const char* noRecordsInRangeText = "There are no logger records in that range to print.";

// The longest range answer the prompt takes.
constexpr int rangeAnswerLength = 20;

struct PrtTableModule {
  FixedString<11> printDateText;  // date and time texts of the record being printed
  FixedString<11> printTimeText;
};
extern PrtTableModule prtTable;
void resetPrtTable();

// First and last record number (1-based, inclusive) of an answer for a store of `count`
// records; first > last when nothing is to be printed.
struct RecordRange {
  int32_t first = 0;
  int32_t last = 0;
};
RecordRange parseRecordRange(const char* answer, int32_t count);

// The whole report, with its prompt and popups (the data-table window's Print button).
void reportAll();
