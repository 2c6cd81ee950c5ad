// The Excel export: a new workbook with one styled sheet holding the data table, and the
// handles, header titles and range text that the live Excel row goes on using.
#pragma once

#include "base/tablesource.h"
#include "common/fixedstring.h"
#include "core/kinds.h"

#include <array>
#include <cstdint>

struct ExcelHandles {
  int32_t excelApp = 0;           // the application of the last export
  int32_t excelBook = 0;          // its workbook
  int32_t excelSheet = 0;         // its sheet; the live rows write here
  int32_t excelScratchSheet = 0;  // a sheet being removed from a new workbook
  // Header titles of columns A to F (static texts; the export and the samples swap them).
  std::array<const char*, 6> excelTitles{"No.", "Date", "Time", "Temp.(oC)", kindInfo(meterKinds::co2).column5Title,
                                            kindInfo(meterKinds::co2).column6Title};
  FixedString<19> excelRange;     // the range being shaded or written
};
extern ExcelHandles excelHandles;
void resetExcelHandles();

// Whether the live rows go on into the last export's sheet: it holds the rows of the store's
// current series (sheet row k + 2 is store element k).
bool sheetFollowsLiveStore();

// Shows each workbook's first failed write (file and system error) once; a workbook is told
// again only after a write of it succeeded. The timer tick calls it.
void tellWorkbookFailures();

// The sheet's name when the meter model gives none.
inline constexpr const char* defaultSheetName = "Records";

// Column F's title for a WindUnit: "WindSpeed(M/S)" ... "WindSpeed(KNT)"; a unit outside 0 to
// 5 is named M/S, as wherever a wind unit is shown.
const char* windSpeedTitle(int windUnit);
// Column D's title for a temperature unit letter ('c' or 'f'); null for any other letter.
const char* temperatureTitle(char unit);
// Column D's title for the logger's unit letter: Fahrenheit for 'I' or 'F', else Celsius.
const char* loggerTemperatureTitle(char eUnit);

// Whether a kind's sheet has five columns (A to E) rather than six (A to F).
inline bool fiveColumnKind(int kind) { return kindInfo(kind).columns == 5; }

// Sets excelTitles entries 4 and 5 for an export of meter kind `kind` with the WindUnit of
// store element 0 (entry 5 left alone for kinds without a column F title of their own).
void exportTitles(int kind, int windUnit);

// The kind of the exported data (the live meter's, the file's, or temperature and humidity
// for the logger's records) and the sheet's name for it.
int exportedKind();
const char* exportedSheetName();

// Callbacks of the resource file (bound by name in shell/callbacks.cpp).
int cDataTableExcelCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
