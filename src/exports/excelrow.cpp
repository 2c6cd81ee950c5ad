// The live Excel row: each sample keeps the header titles current and, once an export of the
// live store's series has opened a sheet, writes its record into the sheet row of its
// record number (until the store is full; then the sheet follows the table's order).
#include "exports/excelrow.h"

#include "base/handles.h"
#include "base/uir.h"
#include "common/numeric.h"
#include "core/kinds.h"
#include "core/sample.h"
#include "core/store.h"
#include "exports/excel.h"
#include "live/display.h"
#include "platform/excel/excelreport.h"

#include <cstdio>

namespace {

constexpr int kShadeFill = 0xC0C0C0;

// The titles the next export and this row's header use.
void sampleTitles(int kind, char tempUnit, int windUnit) {
  auto& t = excelHandles.excelTitles;
  if (const char* title = temperatureTitle(tempUnit)) t[3] = title;
  exportTitles(kind, windUnit);
  // A meter without humidity has no column F: no title left over from another kind.
  if (!kindInfo(kind).humidity) t[5] = "";
}

const char* cellRange(const char* form, int row) {
  char buf[24];
  std::snprintf(buf, sizeof buf, form, row, row);
  excelHandles.excelRange = buf;
  return excelHandles.excelRange.c_str();
}

}  // namespace

void liveExcelRow(const LiveSample& r, int sheetRow) {
  const int kind = r.meterKind;
  sampleTitles(kind, r.liveTempUnit, r.liveWindUnit);

  auto& x = excelHandles;
  // Only a sheet of the store's current series: after the store restarted (a file opened)
  // row k + 2 of an earlier sheet holds another record, which must not be overwritten.
  if (!sheetFollowsLiveStore()) return;
  const int s = x.excelSheet;
  const bool five = fiveColumnKind(kind);

  ExcelRpt_WriteData(s, five ? "A1:E1" : "A1:F1", excelData::cString, 1, five ? 5 : 6, x.excelTitles.data());

  // Once the store is full, every sample moves the table's rows up one (oldest first, the
  // new record last): the sheet takes the whole table again, so that it lists what the
  // table lists rather than overwriting the oldest row with the newest.
  if (liveStore.recCount >= liveStoreSize) {
    ExcelRpt_WriteDataFromTableControl(s, five ? "A2:E65536" : "A2:F65536", panels.tablePanel, tableCtrl::table);
    return;
  }

  const int n = sheetRow;               // record k (0-based) sits in sheet row k + 2
  const int writeIndex = sheetRow - 2;
  const char* rowRange = cellRange(five ? "A%d:E%d" : "A%d:F%d", n);
  if (writeIndex % 2 != 0) ExcelRpt_SetCellRangeAttribute(s, rowRange, excelRangeAttr::fillColour, kShadeFill);

  ExcelRpt_SetCellValue(s, cellRange("A%d", n), excelData::intT, writeIndex + 1);
  ExcelRpt_SetCellValue(s, cellRange("B%d", n), excelData::cString, r.dateText.c_str());
  ExcelRpt_SetCellValue(s, cellRange("C%d", n), excelData::cString, r.timeText.c_str());
  // Each number as the data table's row shows it, at its column's decimals.
  ExcelRpt_SetCellValue(s, cellRange("D%d", n), excelData::doubleT,
                        roundedToDecimals(r.liveTemperature, temperatureColumnPrecision));
  const MeterKindInfo& k = kindInfo(kind);
  ExcelRpt_SetCellValue(s, cellRange("E%d", n), excelData::doubleT,
                        roundedToDecimals(liveValue(r, k.column5), k.column5Precision));
  if (k.column6 == Channel::none) return;
  ExcelRpt_SetCellValue(s, cellRange("F%d", n), excelData::doubleT,
                        roundedToDecimals(liveValue(r, k.column6), k.column6Precision));
}
