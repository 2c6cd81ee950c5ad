// The Excel export (the data-table window's Excel button and the menu's Excel command).
#include "exports/excel.h"

#include "base/handles.h"
#include "base/local.h"
#include "base/uir.h"
#include "core/heldrecords.h"
#include "core/recordfile.h"
#include "core/store.h"
#include "link/reply.h"
#include "live/reading.h"
#include "platform/excel/excelreport.h"
#include "platform/ui/userint.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

ExcelHandles excelHandles;
void resetExcelHandles() { excelHandles = ExcelHandles{}; }

bool sheetFollowsLiveStore() {
  const auto& w = workbookSource;
  return excelHandles.excelSheet != 0 && w.sheetFollowsStore && w.sheetSeries == w.storeSeries;
}

namespace {

constexpr int kHeaderFill = 0x808080, kHeaderFont = 0xFFFFFF, kShadeFill = 0xC0C0C0;
constexpr double kNarrowWidth = 10.0, kWideWidth = 16.25, kHeaderHeight = 25.0;
// The last sheet row a shade can go to: the sheet's own limit.
constexpr int kLastSheetRow = 1'048'576;

const std::array<const char*, 6> windTitles{"WindSpeed(M/S)", "WindSpeed(KMH)", "WindSpeed(M/H)",
                                            "WindSpeed(FTM)", "WindSpeed(BFT)", "WindSpeed(KNT)"};

constexpr const char* kFailureTitle = "ERROR MESSAGE";

// The export's failure: every folder tried, with why it could not take the workbook.
std::string exportFailureText(const std::vector<ExcelFolderTry>& tried) {
  std::string text = "The workbook cannot be written: no folder takes it.";
  if (tried.empty()) return text + "\n\nNo folder is known: name one as File Save Path in local.ini.";
  text += "\n";
  for (const auto& t : tried) text += "\n" + t.folder + ": " + t.reason;
  return text;
}

// A save folder that cannot take the workbook is told, with where the workbook went.
void tellFolderMove(const std::vector<ExcelFolderTry>& tried) {
  if (tried.size() < 2) return;
  std::string text = "The workbook cannot go to";
  for (std::size_t i = 0; i + 1 < tried.size(); ++i) text += "\n" + tried[i].folder + ": " + tried[i].reason;
  text += "\n\nIt is written to " + tried.back().folder + ".";
  MessagePopup("Warning", text.c_str());
}

}  // namespace

const char* windSpeedTitle(int windUnit) {
  return windUnit >= 0 && windUnit < static_cast<int>(windTitles.size()) ? windTitles[static_cast<std::size_t>(windUnit)]
                                                                          : windTitles[0];
}

const char* temperatureTitle(char unit) {
  if (unit == 'c') return "Temp.(C)";
  if (unit == 'f') return "Temp.(F)";
  return nullptr;
}

const char* loggerTemperatureTitle(char eUnit) {
  return eUnit == 'I' || eUnit == 'F' ? "Temp.(F)" : "Temp.(C)";
}

int exportedKind() {
  switch (workbookSource.table) {
    case TableData::file: return workbookSource.fileKind;
    case TableData::logger: return meterKinds::tempHumidity;  // temperature and humidity channels
    case TableData::live: break;
  }
  return liveReading.meterKind;
}

const char* exportedSheetName() {
  // A file does not name its meter's model (its trailer is not read): the kind's family.
  const char* model = workbookSource.table == TableData::file ? "" : liveReading.meterModel.data();
  const char* name = meterModelText(model, exportedKind());
  return name ? name : defaultSheetName;
}

void tellWorkbookFailures() {
  ExcelWriteFailure f;
  while (ExcelRpt_TakeWriteFailure(f)) {
    const std::string text = "Cannot write the workbook " + f.path + ": " + f.error +
                             "\n\nIts rows are kept and written as soon as the folder takes them.";
    MessagePopup(kFailureTitle, text.c_str());
  }
}

void exportTitles(int kind, int windUnit) {
  auto& t = excelHandles.excelTitles;
  const MeterKindInfo& k = kindInfo(kind);
  t[4] = k.column5Title;
  if (k.column6 != Channel::none) t[5] = k.column6Title ? k.column6Title : windSpeedTitle(windUnit);
}

int cDataTableExcelCallBack(int, int, int event, void*, int, int) {
  if (event != evt::commit) return 0;
  auto& x = excelHandles;

  // Where the workbook goes: the save folder when there is one (the platform falls back
  // on the documents folder, then the working folder).
  ExcelRpt_SetReportFolder(sLocal.savePath.c_str());
  int app = 0;
  const int made = ExcelRpt_ApplicationNew(1, &app);
  const std::vector<ExcelFolderTry> tried = ExcelRpt_GetFoldersTried();
  if (made < 0) {
    MessagePopup("Error:  Microsoft Excel Automation", exportFailureText(tried).c_str());
    return 0;
  }
  x.excelApp = app;
  tellFolderMove(tried);

  const int kind = exportedKind();
  const char* sheetName = exportedSheetName();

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
  if (workbookSource.table == TableData::logger) GetNumTableRows(panels.tablePanel, tableCtrl::table, &rowCount);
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

  // Column D: the unit of the data exported; live samples have set it already.
  if (workbookSource.table == TableData::file) {
    if (const char* t = temperatureTitle(liveStore.recTempUnit[0])) x.excelTitles[3] = t;
  } else if (workbookSource.table == TableData::logger) {
    x.excelTitles[3] = loggerTemperatureTitle(meterState.eUnit);
  }
  exportTitles(kind, liveStore.recWindUnit[heldRecordElement(0)]);  // of the first row
  const int columns = five ? 5 : 6;
  ExcelRpt_WriteData(s, header, excelData::cString, 1, columns, x.excelTitles.data());

  const char* shadeForm = five ? "A%d:E%d" : "A%d:F%d";
  for (int i = 1; i < rowCount; i += 2) {
    char range[24];
    std::snprintf(range, sizeof range, shadeForm, i + 2, i + 2);
    x.excelRange = range;
    ExcelRpt_SetCellRangeAttribute(s, x.excelRange.c_str(), excelRangeAttr::fillColour, kShadeFill);
  }

  ExcelRpt_WriteDataFromTableControl(s, five ? "A2:E65536" : "A2:F65536", panels.tablePanel, tableCtrl::table);

  auto& w = workbookSource;
  w.sheetFollowsStore = w.table == TableData::live;
  w.sheetSeries = w.storeSeries;
  return 0;
}
