// The Excel export: a new workbook with one styled sheet holding the data table, and the
// handles, header titles and range text that the live Excel row goes on using.
#pragma once

#include "common/fixedstring.h"

#include <array>
#include <cstdint>

struct ExcelHandles {
  int32_t excelApp = 0;           // the application of the last export
  int32_t excelBook = 0;          // its workbook
  int32_t excelSheet = 0;         // its sheet; the live rows write here
  int32_t excelScratchSheet = 0;  // a sheet being removed from a new workbook
  // Header titles of columns A to F (static texts; the export and the samples swap them).
  std::array<const char*, 6> excelTitles{"No.", "Date", "Time", "Temp.(oC)", "RH(%)", "CO2(ppm)"};
  FixedString<19> excelRange;     // the range being shaded or written
};
extern ExcelHandles excelHandles;
void resetExcelHandles();

// The sheet's name when the meter model gives none.
inline constexpr const char* defaultSheetName = "Records";

// Column F's title for a WindUnit: "WindSpeed(M/S)" ... "WindSpeed(KNT)"; null outside 0 to 5.
const char* windSpeedTitle(int windUnit);

// Kinds 0 and 4 have five columns (A to E), every other kind six (A to F).
inline bool fiveColumnKind(int kind) { return kind == 0 || kind == 4; }

// Sets excelTitles entries 4 and 5 for an export of meter kind `kind` with the WindUnit of
// store element 0 (entry 5 left alone for kinds without a column F title of their own).
void exportTitles(int kind, int windUnit);
