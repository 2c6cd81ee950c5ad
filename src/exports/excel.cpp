// The Excel export (the data-table window's Excel button and the menu's Excel command).
#include "exports/excel.h"

#include "live/reading.h"
#include "live/store.h"
#include "platform/excel/excelreport.h"
#include "records/recordfile.h"
#include "shell/callbacks.h"
#include "shell/local.h"
#include "shell/vetra.h"

#include <algorithm>
#include <cstdio>

ExcelHandles excelHandles;
void resetExcelHandles() { excelHandles = ExcelHandles{}; }

namespace {

constexpr int kTableControl = 2;
constexpr int kHeaderFill = 0x808080, kHeaderFont = 0xFFFFFF, kShadeFill = 0xC0C0C0;
constexpr double kNarrowWidth = 10.0, kWideWidth = 16.25, kHeaderHeight = 25.0;
// The last sheet row a shade can go to: the sheet's own limit.
constexpr int kLastSheetRow = 1'048'576;

const std::array<const char*, 6> windTitles{"WindSpeed(M/S)", "WindSpeed(KMH)", "WindSpeed(M/H)",
                                            "WindSpeed(FTM)", "WindSpeed(BFT)", "WindSpeed(KNT)"};

}  // namespace

const char* windSpeedTitle(int windUnit) {
  return windUnit >= 0 && windUnit < static_cast<int>(windTitles.size()) ? windTitles[static_cast<std::size_t>(windUnit)]
                                                                          : nullptr;
}

void exportTitles(int kind, int windUnit) {
  auto& t = excelHandles.excelTitles;
  t[4] = kind == 4 ? "CO(ppm)" : "RH(%)";
  switch (kind) {
    case 1: t[5] = "CO2(ppm)"; break;
    case 2:
      if (const char* w = windSpeedTitle(windUnit)) t[5] = w;
      break;
    case 3: t[5] = "VOC(ppm)"; break;
    case 6: t[5] = "HCHO(ppm)"; break;
    default: break;
  }
}

int cDataTableExcelCallBack(int, int, int event, void*, int, int) {
  if (event != evt::commit) return 0;
  auto& x = excelHandles;

  // Where the workbook goes: the save folder when there is one (the platform falls back
  // on the documents folder, then the working folder).
  ExcelRpt_SetReportFolder(sLocal.savePath.c_str());
  int app = 0;
  if (ExcelRpt_ApplicationNew(1, &app) < 0) {
    MessagePopup("Error:  Microsoft Excel Automation",
                 "\t\tAn error occurred trying to launch Excel through its automation interface.\n\n"
                 "\t\tEnsure that Excel is installed and that you can launch it manually.");
    return 0;
  }
  x.excelApp = app;

  const uint8_t kind = liveReading.meterKind;
  const char* modelName = meterModelText(liveReading.meterModel.data(), kind);
  const char* sheetName = modelName ? modelName : defaultSheetName;

  int book = 0, sheet = 0;
  ExcelRpt_WorkbookNew(x.excelApp, &book);
  x.excelBook = book;
  ExcelRpt_WorksheetNew(x.excelBook, excelPosition::afterLast, &sheet);
  x.excelSheet = sheet;
  ExcelRpt_SetWorksheetAttribute(x.excelSheet, excelSheetAttr::name, sheetName);
  // The sheets a new workbook brings stand before ours: take the first one three times.
  for (int i = 0; i < 3; ++i) {
    int scratch = 0;
    ExcelRpt_GetWorksheetFromIndex(x.excelBook, 1, &scratch);
    x.excelScratchSheet = scratch;
    ExcelRpt_WorksheetDelete(x.excelScratchSheet);
  }

  int rowCount = liveTick.acquiring ? liveStore.recWriteIndex : liveStore.pausedRowCount;
  rowCount = std::clamp(rowCount, 0, kLastSheetRow - 1);

  const bool five = fiveColumnKind(kind);
  const char* header = five ? "A1:E1" : "A1:F1";
  const char* wide = five ? "D1:E1" : "D1:F1";
  const int s = x.excelSheet;
  ExcelRpt_SetCellRangeAttribute(s, header, excelRangeAttr::horizontalAlignment, excelAlign::centre);
  ExcelRpt_SetCellRangeAttribute(s, header, excelRangeAttr::verticalAlignment, excelAlign::centre);
  ExcelRpt_SetCellRangeAttribute(s, "A1:C1", excelRangeAttr::columnWidth, kNarrowWidth);
  ExcelRpt_SetCellRangeAttribute(s, wide, excelRangeAttr::columnWidth, kWideWidth);
  ExcelRpt_SetCellRangeAttribute(s, header, excelRangeAttr::rowHeight, kHeaderHeight);
  ExcelRpt_SetCellRangeAttribute(s, header, excelRangeAttr::bold, 1);
  ExcelRpt_SetCellRangeAttribute(s, header, excelRangeAttr::fillColour, kHeaderFill);
  ExcelRpt_SetCellRangeAttribute(s, header, excelRangeAttr::fontColour, kHeaderFont);

  exportTitles(kind, liveStore.recWindUnit[0]);
  const int columns = five ? 5 : 6;
  ExcelRpt_WriteData(s, header, excelData::cString, 1, columns, x.excelTitles.data());

  const char* shadeForm = five ? "A%d:E%d" : "A%d:F%d";
  for (int i = 1; i < rowCount; i += 2) {
    char range[24];
    std::snprintf(range, sizeof range, shadeForm, i + 2, i + 2);
    x.excelRange = range;
    ExcelRpt_SetCellRangeAttribute(s, x.excelRange.c_str(), excelRangeAttr::fillColour, kShadeFill);
  }

  ExcelRpt_WriteDataFromTableControl(s, five ? "A2:E65536" : "A2:F65536", panels.tablePanel, kTableControl);
  return 0;
}
