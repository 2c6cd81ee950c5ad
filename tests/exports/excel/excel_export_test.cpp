// The Excel export and the live Excel row, through the engine's core and the test backend:
// samples fill the store and the data table as the tick does, the export makes the
// workbook, and the written .xlsx is read back with openpyxl.
#include "exports/excel.h"

#include "base/local.h"
#include "common/numeric.h"
#include "core/store.h"
#include "exports/excelrow.h"
#include "link/link.h"
#include "link/logger.h"
#include "link/reply.h"
#include "live/display.h"
#include "live/reading.h"
#include "live/tick.h"
#include "logview/loggerview.h"
#include "platform/clock/utility.h"
#include "platform/excel/excelreport.h"
#include "platform/ui/table.h"
#include "shell/callbacks.h"
#include "shell/vetra.h"
#include "../../platform/excel/small_tmpfs.h"
#include "../../platform/excel/xlsx_reader.h"
#include "../../support/program_state.h"
#include "../../support/test_backend.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Builds a cell reference such as "A2" from a column letter and a 1-based sheet row.
std::string row(const char* col, int r) { return col + std::to_string(r); }

// Each test starts with freshly loaded main and table panels, reset live state, an empty temporary
// save folder and a manual clock. Workbook names and time cells are therefore predictable.
class ExcelExport : public ::testing::Test {
 protected:
  vt::TestBackend* ui = nullptr;
  // Temporary folder used as the save path. filesInFolder counts the workbooks written into it.
  std::string dir;
  // Paths that the export asked to open. The handler set in SetUp records them instead of
  // launching a viewer.
  std::vector<std::string> opened;

  // The resource fixture must be written before LoadPanel reads Vetra.uir. Every live module is
  // reset so that no record, title or handle leaks from an earlier test.
  void SetUp() override {
    ui = &vt::installTestBackend();
    vt::writeResourceFixture(vtest::mainPanelsWithoutCallbacks());  // nothing here binds them
    panels = PanelHandles{};
    panels.mainPanel = LoadPanel(0, "Vetra.uir", 1);
    panels.tablePanel = LoadPanel(0, "Vetra.uir", 6);
    ASSERT_GT(panels.mainPanel, 0);
    ASSERT_GT(panels.tablePanel, 0);
    resetLiveStore();
    resetLiveTick();
    resetLiveReading();
    resetLiveSample();
    resetLiveDisplay();
    resetExcelHandles();
    resetWorkbookSource();
    excelRpt::reset();
    // With no fallback folders, only the save path is tried, unless a test sets some.
    excelRpt::setFallbackFolders({});
    excelRpt::setOpenHandler([this](const std::string& p) { opened.push_back(p); });
    dir = vt::makeTempDir();
    sLocal.savePath = dir;
    // tm_year counts from 1900 and tm_mon from 0. This is why the workbook names below show month
    // 12 for tm_mon 11.
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 16;
    t.tm_hour = 14;
    t.tm_min = 3;
    t.tm_sec = 5;
    vclock::setManual(t);
  }
  // The real clock and default settings are restored so that later tests do not inherit the manual
  // clock or the temporary save path.
  void TearDown() override {
    excelRpt::reset();
    vclock::useRealClock();
    sLocal = LocalSettings{};
    vp::resetUserInterface();
  }

  // One sample of a meter of `kind` as the tick takes it (table row, store, live row).
  void sample(int kind, char unit = 'c', int windUnit = 0) {
    // The values derive from n, the number of the record about to be taken. The third sample gives
    // temperature 20.3, humidity 43, CO2 403, CO 6 and wind 5 m/s.
    auto& r = liveReading;
    r.meterKind = static_cast<uint8_t>(kind);
    r.liveTempUnit = unit;
    const int n = liveStore.recWriteIndex + 1;
    r.liveTemperature = 20.0 + n / 10.0;
    r.liveHumidity = 40.0 + n;
    r.liveCo2 = 400.0 + n;
    r.liveCo = 3.0 + n;
    r.liveVoc = 5.0;
    r.liveHcho = 0.25;
    r.liveWindUnit = static_cast<int8_t>(windUnit);
    r.liveWindSpeedMs = 2.0 + n;
    r.readingReceived = 1;
    // This is the tick's sampling step: table row, store and, when a sheet is followed, the live
    // Excel row.
    takeSample();
    // Each sample moves the clock one second, so consecutive records are one second apart in the
    // time column.
    vclock::advanceManual(1);
  }
  // Fires the data-table Excel button with a commit event, as a click does. The callback must
  // return 0.
  void exportNow() { EXPECT_EQ(cDataTableExcelCallBack(panels.mainPanel, 29, evt::commit, nullptr, 0, 0), 0); }
  // Flushes every pending row first, so the file on disk holds them. It then reads the file
  // through openpyxl, optionally limited to a row range. On a failed read it returns an empty
  // skeleton, so later lookups fail on values instead of throwing.
  json book(int handle, int firstRow = 0, int lastRow = 0) {
    EXPECT_EQ(ExcelRpt_FlushAll(), 0);
    const std::string path = excelRpt::workbookPath(handle);
    EXPECT_FALSE(path.empty());
    json j = xt::readXlsx(path, firstRow, lastRow);
    EXPECT_FALSE(j.is_null()) << "openpyxl could not read " << path;
    return j.is_null() ? json{{"sheets", json::array()}, {"cells", json::object()}} : j;
  }
  int filesInFolder() {
    int n = 0;
    // Only regular files count, so a subfolder created by a test is not taken for a workbook.
    for (const auto& e : fs::directory_iterator(dir)) n += e.is_regular_file() ? 1 : 0;
    return n;
  }
  // C0C0C0 is the fill of the alternate rows. The header's 808080 differs, so a header cell never
  // counts as shaded.
  static bool shaded(const json& j, const std::string& ref) { return xt::cellOf(j, ref).value("fill", "") == "C0C0C0"; }

  // The live rows saved as a record file and opened again, as File > Save and File > Open do.
  void saveAndOpen(const std::string& name) {
    const std::string path = dir + "/" + name;
    ui->fileAnswers.push_back({fileSel::newFile, path});
    ASSERT_EQ(cSaveFileCallBack(panels.mainPanel, 24, evt::commit, nullptr, 0, 0), 0);
    ui->fileAnswers.push_back({fileSel::existingFile, path});
    ASSERT_EQ(cOpenFileCallBack(panels.mainPanel, 25, evt::commit, nullptr, 0, 0), 0);
    ASSERT_TRUE(ui->popupsOf(vt::PopupKind::message).empty());
  }
  // Resume after an open, as Start/Pause does: acquisition on again.
  static void resume() { liveTick.acquiring = 1; }
  std::vector<vt::PopupRecord> messages() const { return ui->popupsOf(vt::PopupKind::message); }
  // The data table on the table panel. err carries the reason when no model is found.
  static TableModel* tableModel() {
    int err = 0;
    TableModel* t = vp::tableOf(panels.tablePanel, tableCtrl::table, err);
    EXPECT_NE(t, nullptr) << err;
    return t;
  }
};

TEST_F(ExcelExport, SixColumnLayout) {
  // Five CO2-meter samples, which take the clock five seconds past its start.
  for (int i = 0; i < 5; ++i) sample(meterKinds::co2);
  exportNow();
  ASSERT_GT(excelHandles.excelSheet, 0);
  json j = book(excelHandles.excelBook);
  EXPECT_EQ(j["sheets"], json::array({"416xx"}));
  // The file name carries the clock at export time, five seconds after the first sample.
  EXPECT_EQ(fs::path(excelRpt::workbookPath(excelHandles.excelBook)).filename(), "416xx 2026-12-16 14-03-10.xlsx");
  // The written workbook is handed to the open handler exactly once, with no popup on success.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(ui->popups.empty());

  const char* titles[] = {"No.", "Date", "Time", "Temp.(C)", "RH(%)", "CO2(ppm)"};
  const char* cols = "ABCDEF";
  for (int c = 0; c < 6; ++c) {
    const std::string ref = std::string(1, cols[c]) + "1";
    SCOPED_TRACE(ref);
    json cell = xt::cellOf(j, ref);
    EXPECT_EQ(cell["value"], titles[c]);
    EXPECT_EQ(cell["bold"], true);
    EXPECT_EQ(cell["font"], "FFFFFF");
    EXPECT_EQ(cell["fill"], "808080");
    EXPECT_EQ(cell["h"], "center");
    EXPECT_EQ(cell["v"], "center");
  }
  // A six-column kind writes nothing in column G.
  EXPECT_TRUE(xt::cellOf(j, "G1").empty());
  EXPECT_EQ(j["heights"]["1"], 25.0);
  // 10 and 16.25 characters as libxlsxwriter stores them.
  for (const char* c : {"A", "B", "C"}) EXPECT_NEAR(j["widths"][c].get<double>(), 10.71, 0.01) << c;
  // D to F are the 16.25-character columns.
  for (const char* c : {"D", "E", "F"}) EXPECT_NEAR(j["widths"][c].get<double>(), 17.0, 0.01) << c;

  // Table row k in sheet row k + 2, numbers as numbers and texts as texts.
  for (int k = 0; k < 5; ++k) {
    // Row 1 is the header, so table row k lands in sheet row k + 2.
    const int r = k + 2;
    SCOPED_TRACE(r);
    EXPECT_EQ(xt::cellOf(j, row("A", r))["value"], k + 1);
    EXPECT_EQ(xt::cellOf(j, row("B", r))["value"], "2026-12-16");
    EXPECT_EQ(xt::cellOf(j, row("B", r))["type"], "s");
    // Sample k was taken k seconds after the first one.
    EXPECT_EQ(xt::cellOf(j, row("C", r))["value"], "14:03:0" + std::to_string(5 + k));
    // Compared with the stored temperature, since values such as 20.1 are not exact in binary.
    EXPECT_DOUBLE_EQ(xt::cellOf(j, row("D", r))["value"].get<double>(), liveStore.recTemperature[k]);
    EXPECT_EQ(xt::cellOf(j, row("E", r))["value"], 40 + k + 1);
    EXPECT_EQ(xt::cellOf(j, row("F", r))["value"], 400 + k + 1);
    EXPECT_EQ(xt::cellOf(j, row("F", r))["type"], "n");
  }
  // Rows 3 and 5 shaded across A to F; the others not.
  for (int r = 2; r <= 7; ++r)
    for (const char* c : {"A", "C", "F"}) EXPECT_EQ(shaded(j, row(c, r)), r == 3 || r == 5) << c << r;
  // Shading stops at the last column of the kind.
  EXPECT_FALSE(shaded(j, "G3"));
}

TEST_F(ExcelExport, CoMeterWithThreeRecordsHasFiveColumns) {
  // A CO meter has five columns, with CO in E where the other kinds keep humidity.
  for (int i = 0; i < 3; ++i) sample(meterKinds::co);
  exportNow();
  json j = book(excelHandles.excelBook);
  EXPECT_EQ(j["sheets"], json::array({"403xx"}));
  EXPECT_EQ(xt::cellOf(j, "E1")["value"], "CO(ppm)");
  EXPECT_EQ(xt::cellOf(j, "D1")["value"], "Temp.(C)");
  EXPECT_TRUE(xt::cellOf(j, "F1").empty());
  EXPECT_TRUE(shaded(j, "A3"));
  EXPECT_TRUE(shaded(j, "E3"));
  EXPECT_FALSE(shaded(j, "F3"));
  EXPECT_FALSE(shaded(j, "A2"));
  EXPECT_FALSE(shaded(j, "A4"));
  EXPECT_NEAR(j["widths"]["E"].get<double>(), 17.0, 0.01);
  EXPECT_FALSE(j["widths"].contains("F"));
  // Row r holds record r - 1, whose CO is 3 + (r - 1): row 2 holds 4.
  for (int r = 2; r <= 4; ++r) EXPECT_EQ(xt::cellOf(j, row("E", r))["value"], 3 + r - 1) << r;
  // Only three records, so row 5 stays empty.
  EXPECT_TRUE(xt::cellOf(j, "A5").empty());
}

TEST_F(ExcelExport, TitlesByKindAndWindUnit) {
  struct Case {
    int kind, windUnit;
    const char* entry4;
    const char* entry5;
  };
  // Kinds 0, 4 and 5 have no sixth column, so exportTitles must leave entry 5 untouched
  // ("before"). Wind titles take the unit name, and codes outside 0 to 5 fall back to M/S as
  // windUnitName does.
  const Case cases[] = {
      {0, 0, "RH(%)", "before"},        {1, 0, "RH(%)", "CO2(ppm)"},
      {2, 0, "RH(%)", "WindSpeed(M/S)"}, {2, 3, "RH(%)", "WindSpeed(FTM)"},
      {2, 5, "RH(%)", "WindSpeed(KNT)"}, {2, 6, "RH(%)", "WindSpeed(M/S)"},  // M/S outside 0 to 5
      {2, 7, "RH(%)", "WindSpeed(M/S)"}, {2, -1, "RH(%)", "WindSpeed(M/S)"},
      {3, 0, "RH(%)", "VOC(ppm)"},
      {4, 0, "CO(ppm)", "before"},      {6, 0, "RH(%)", "HCHO(ppm)"},
      {5, 0, "RH(%)", "before"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    // Reset before every case, so an untouched slot can be told apart from one left over by the
    // previous case.
    excelHandles.excelTitles[5] = "before";
    exportTitles(cases[i].kind, cases[i].windUnit);
    EXPECT_STREQ(excelHandles.excelTitles[4], cases[i].entry4);
    EXPECT_STREQ(excelHandles.excelTitles[5], cases[i].entry5);
  }
}

TEST_F(ExcelExport, WindMeterTakesTheUnitOfTheFirstRecord) {
  for (int i = 0; i < 2; ++i) sample(meterKinds::wind, 'c', 3);
  // Changing the live unit after the samples shows that the export takes the unit of the first
  // stored record, not liveReading.
  liveReading.liveWindUnit = 0;  // the latest line's unit is not what the export reads
  exportNow();
  json j = book(excelHandles.excelBook);
  EXPECT_EQ(j["sheets"], json::array({"432xx"}));
  EXPECT_EQ(xt::cellOf(j, "F1")["value"], "WindSpeed(FTM)");
}

TEST_F(ExcelExport, CoSampleThenCo2ExportTitlesColumnERh) {
  sample(meterKinds::co);
  // A CO sample already sets title 4 to CO. Exporting for a CO2 kind must set it back to RH.
  EXPECT_STREQ(excelHandles.excelTitles[4], "CO(ppm)");
  liveReading.meterKind = meterKinds::co2;
  exportNow();
  json j = book(excelHandles.excelBook);
  EXPECT_EQ(xt::cellOf(j, "E1")["value"], "RH(%)");
  EXPECT_EQ(xt::cellOf(j, "F1")["value"], "CO2(ppm)");
}

TEST_F(ExcelExport, PausedAfterSevenRecordsShadesRowsThreeFiveSeven) {
  for (int i = 0; i < 7; ++i) sample(meterKinds::tempHumidity);
  // With acquisition off, the export takes pausedRowCount rows. Seven records fill rows 2 to 8,
  // shaded at 3, 5 and 7.
  liveTick.acquiring = 0;
  liveStore.pausedRowCount = 7;
  exportNow();
  json j = book(excelHandles.excelBook);
  for (int r = 2; r <= 10; ++r) EXPECT_EQ(shaded(j, row("A", r)), r == 3 || r == 5 || r == 7) << r;
  EXPECT_EQ(xt::cellOf(j, "A8")["value"], 7);
  EXPECT_TRUE(xt::cellOf(j, "A9").empty());
}

TEST_F(ExcelExport, EmptyTableAndUnknownKindGiveHeaderOnlyRecords) {
  // Kind 5 is not in the kind list. With an empty table, the export writes only the header of the
  // default "Records" sheet.
  liveReading.meterKind = 5;
  exportNow();
  json j = book(excelHandles.excelBook);
  EXPECT_EQ(j["sheets"], json::array({"Records"}));
  EXPECT_EQ(xt::cellOf(j, "A1")["value"], "No.");
  EXPECT_EQ(xt::cellOf(j, "D1")["value"], "Temp.(oC)");
  EXPECT_EQ(xt::cellOf(j, "F1")["value"], "CO2(ppm)");
  EXPECT_EQ(j["maxRow"], 1);
}

TEST_F(ExcelExport, KnownModelCodeNamesTheSheetWhateverTheKind) {
  sample(meterKinds::wind);
  // A model code in meterModel names the sheet instead of the kind's default.
  std::strcpy(liveReading.meterModel.data(), "ZAN41617");
  exportNow();
  json j = book(excelHandles.excelBook);
  EXPECT_EQ(j["sheets"], json::array({"ZAN41617"}));
}

TEST_F(ExcelExport, OnlyCommitExports) {
  // Every other event returns 0 and does nothing: no application handle and no file.
  for (int e : {evt::valueChanged, evt::leftClick, evt::gotFocus})
    EXPECT_EQ(cDataTableExcelCallBack(panels.mainPanel, 29, e, nullptr, 0, 0), 0);
  EXPECT_EQ(excelHandles.excelApp, 0);
  EXPECT_EQ(ExcelRpt_FlushAll(), 0);
  EXPECT_EQ(filesInFolder(), 0);
}

TEST_F(ExcelExport, NoWritableFolderShowsTheErrorPopupOnly) {
  // The save path rejects new files and the single fallback does not exist, so both folders fail
  // and are listed in the order tried.
  sLocal.savePath = "/proc";  // takes no new file, not even from root
  excelRpt::setFallbackFolders({dir + "/missing"});
  sample(meterKinds::tempHumidity);
  exportNow();
  ASSERT_EQ(ui->popups.size(), 1u);
  EXPECT_EQ(ui->popups[0].title, "Error:  Microsoft Excel Automation");
  const std::vector<ExcelFolderTry> tried = ExcelRpt_GetFoldersTried();
  ASSERT_EQ(tried.size(), 2u);
  // The /proc reason is taken from the recorded tries instead of being fixed in the test. The
  // missing folder's reason is fixed.
  EXPECT_EQ(ui->popups[0].text, "The workbook cannot be written: no folder takes it.\n\n/proc: " + tried[0].reason +
                                    "\n" + dir + "/missing: No such file or directory");
  EXPECT_EQ(excelHandles.excelApp, 0);
  EXPECT_EQ(excelHandles.excelSheet, 0);
  // A sample with no sheet to follow must neither write a file nor fail.
  sample(meterKinds::tempHumidity);  // samples go on without a sheet
  EXPECT_EQ(ExcelRpt_FlushAll(), 0);
  EXPECT_EQ(filesInFolder(), 0);
}

TEST_F(ExcelExport, FahrenheitSampleBeforeAnyExportOnlyChangesTheTitles) {
  // Before any export, a Fahrenheit sample writes no file. It only changes the titles, which the
  // later export then uses.
  sample(meterKinds::tempHumidity, 'f');
  EXPECT_EQ(ExcelRpt_FlushAll(), 0);
  EXPECT_EQ(filesInFolder(), 0);
  exportNow();
  json j = book(excelHandles.excelBook);
  EXPECT_EQ(xt::cellOf(j, "D1")["value"], "Temp.(F)");
}

TEST_F(ExcelExport, LiveRowsFollowTheSheet) {
  // Record 1 is copied by the export. Records 2 to 4 are written by the live row as they are
  // sampled.
  sample(meterKinds::co);  // record 1 before the export
  exportNow();
  sample(meterKinds::co);                  // record 2: sheet row 3, shaded
  // A sample of another kind still lands in the followed sheet, with its own columns.
  sample(meterKinds::tempHumidity);        // record 3: a kind-0 row after kind 4
  sample(meterKinds::wind, 'c', 5);        // record 4: knots
  json j = book(excelHandles.excelBook);
  EXPECT_FALSE(shaded(j, "A2"));
  EXPECT_TRUE(shaded(j, "A3"));
  EXPECT_TRUE(shaded(j, "E3"));
  EXPECT_FALSE(shaded(j, "A4"));
  // Record 4 is even, so its row is shaded out to F.
  EXPECT_TRUE(shaded(j, "F5"));
  EXPECT_EQ(xt::cellOf(j, "A3")["value"], 2);
  EXPECT_EQ(xt::cellOf(j, "A3")["type"], "n");
  EXPECT_EQ(xt::cellOf(j, "B3")["value"], "2026-12-16");
  // The time cell must hold the same text as the table's row for record 2 (index 1).
  EXPECT_EQ(xt::cellOf(j, "C3")["value"], liveStore.tblTimeText[1].c_str());
  // Record 2's CO is 3 + 2.
  EXPECT_EQ(xt::cellOf(j, "E3")["value"], 5);  // CO for kind 4
  // Record 3's humidity is 40 + 3, and kind 0 leaves F empty.
  EXPECT_EQ(xt::cellOf(j, "E4")["value"], 43); // humidity for kind 0
  EXPECT_TRUE(xt::cellOf(j, "F4").empty());
  // 6 m/s converted to knots. The cell must match the table's rounded text, not a fresh
  // conversion.
  EXPECT_EQ(xt::cellOf(j, "F5")["value"].get<double>(), std::stod(tableModel()->cellText(3, 5)))
      << "the speed as the table shows it";
  EXPECT_DOUBLE_EQ(xt::cellOf(j, "D5")["value"].get<double>(), liveStore.recTemperature[3]);
  // The header the last sample wrote.
  EXPECT_EQ(xt::cellOf(j, "E1")["value"], "RH(%)");
  EXPECT_EQ(xt::cellOf(j, "F1")["value"], "WindSpeed(KNT)");
  EXPECT_EQ(xt::cellOf(j, "E1")["bold"], true) << "the header keeps the export's styling";
  EXPECT_FALSE(xt::cellOf(j, "F1").contains("bold")) << "a five-column export styled A to E only";
}

TEST_F(ExcelExport, KindZeroRowAfterKindFourWritesFiveTitles) {
  sample(meterKinds::co);
  exportNow();
  sample(meterKinds::tempHumidity);
  json j = book(excelHandles.excelBook);
  const char* titles[] = {"No.", "Date", "Time", "Temp.(C)", "RH(%)"};
  const char* cols[] = {"A1", "B1", "C1", "D1", "E1"};
  for (int c = 0; c < 5; ++c) EXPECT_EQ(xt::cellOf(j, cols[c])["value"], titles[c]) << cols[c];
  // A kind-0 row writes five titles and leaves F1 without a value.
  EXPECT_FALSE(xt::cellOf(j, "F1").contains("value"));
}

TEST_F(ExcelExport, TwoExportsInARowLiveRowsOnlyInTheSecond) {
  sample(meterKinds::tempHumidity);
  exportNow();
  const int firstBook = excelHandles.excelBook, firstApp = excelHandles.excelApp;
  // Workbook names carry seconds, so the clock moves on to give the second export its own file.
  vclock::advanceManual(1);
  exportNow();
  EXPECT_NE(excelHandles.excelBook, firstBook);
  EXPECT_NE(excelHandles.excelApp, firstApp);
  // A sample taken after the second export must go only to the second workbook: row 3 there,
  // nothing past row 2 in the first.
  sample(meterKinds::tempHumidity);
  json first = book(firstBook);
  json second = book(excelHandles.excelBook);
  EXPECT_NE(excelRpt::workbookPath(firstBook), excelRpt::workbookPath(excelHandles.excelBook));
  EXPECT_EQ(xt::cellOf(first, "A2")["value"], 1);
  EXPECT_TRUE(xt::cellOf(first, "A3").empty());
  EXPECT_EQ(xt::cellOf(second, "A3")["value"], 2);
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_EQ(filesInFolder(), 2);
}

TEST_F(ExcelExport, RecordFortyThousandGoesToA40001) {
  sample(meterKinds::tempHumidity);
  exportNow();
  // Skips ahead to record 40,000 without taking 39,999 samples. The live row is written directly
  // at sheet row index + 2.
  liveStore.recWriteIndex = 39999;
  const SampleStamp at{2026, 12, 17, 1, 2, 3};  // "2026-12-17", "01:02:03"
  liveExcelRow(makeLiveSample(liveReading, at), liveStore.recWriteIndex + 2);
  // Only row 40001 is read back, to keep the openpyxl read small.
  json j = book(excelHandles.excelBook, 40001, 40001);
  EXPECT_EQ(xt::cellOf(j, "A40001")["value"], 40000);
  EXPECT_EQ(xt::cellOf(j, "A40001")["type"], "n");
  EXPECT_EQ(xt::cellOf(j, "B40001")["value"], "2026-12-17");
  EXPECT_TRUE(shaded(j, "A40001"));  // record 40,000 is even
}

TEST_F(ExcelExport, VanishedFolderBetweenLiveRows) {
  const std::string folder = dir + "/saves";
  fs::create_directory(folder);
  sLocal.savePath = folder;
  sample(meterKinds::tempHumidity);
  exportNow();
  ASSERT_EQ(ExcelRpt_FlushAll(), 0);
  // The first flush succeeded, so the next one meets a missing folder and returns a negative code.
  fs::remove_all(folder);
  sample(meterKinds::tempHumidity);
  EXPECT_LT(ExcelRpt_FlushAll(), 0);
  // The failure is told by tellWorkbookFailures, not by the flush itself.
  tellWorkbookFailures();
  const std::string path = excelRpt::workbookPath(excelHandles.excelBook);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].title, "ERROR MESSAGE");
  EXPECT_EQ(messages()[0].text, "Cannot write the workbook " + path +
                                    ": No such file or directory\n\n"
                                    "Its rows are kept and written as soon as the folder takes them.");
  sample(meterKinds::tempHumidity);
  EXPECT_LT(ExcelRpt_FlushAll(), 0);
  tellWorkbookFailures();
  // A second failure of the same workbook keeps the rows and stays silent.
  EXPECT_EQ(messages().size(), 1u) << "the rows go on; the failure is told once";
  // With the folder back, the next flush writes every kept row: records 1 to 4 in rows 2 to 5. The
  // recovery itself is not told.
  fs::create_directory(folder);
  sample(meterKinds::tempHumidity);
  json j = book(excelHandles.excelBook);
  for (int r = 2; r <= 5; ++r) EXPECT_EQ(xt::cellOf(j, row("A", r))["value"], r - 1) << r;
  tellWorkbookFailures();
  EXPECT_EQ(messages().size(), 1u);
}

TEST_F(ExcelExport, AFullSaveFolderIsToldOnceAndAgainOnlyAfterAGoodWrite) {
  // The full-disk cases need a small tmpfs. Without one, the test is skipped with the reason
  // given.
  xt::SmallTmpfs small(dir);
  if (!small.mounted) GTEST_SKIP() << "no tmpfs: " << small.why;
  sLocal.savePath = small.dir;
  sample(meterKinds::co2);
  exportNow();
  ASSERT_EQ(ExcelRpt_FlushAll(), 0);
  const std::string path = excelRpt::workbookPath(excelHandles.excelBook);
  ASSERT_EQ(fs::path(path).parent_path(), fs::path(small.dir));

  // With the folder full, each of the three rounds of 50 samples fails with writeFailed.
  small.fill();
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 50; ++i) sample(meterKinds::co2);
    EXPECT_EQ(ExcelRpt_FlushAll(), excelErr::writeFailed);
    // The tick looks for failures every second.
    timeTickCallBack(panels.mainPanel, 0, evt::timerTick, nullptr, 0, 0);
  }
  // Three failing ticks give a single message.
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].text, "Cannot write the workbook " + path +
                                    ": No space left on device\n\n"
                                    "Its rows are kept and written as soon as the folder takes them.");
  // Space freed: the next flush writes everything kept. That is 1 + 150 + 1 records in rows 2 to
  // 153.
  small.empty();
  sample(meterKinds::co2);
  ASSERT_EQ(ExcelRpt_FlushAll(), 0);
  timeTickCallBack(panels.mainPanel, 0, evt::timerTick, nullptr, 0, 0);
  EXPECT_EQ(messages().size(), 1u);
  json j = book(excelHandles.excelBook, 150, 160);
  EXPECT_EQ(j["maxRow"], 153) << "every row kept through the failures";

  // After a good write, a new failure is told again, so the count goes to 2.
  small.fill();
  sample(meterKinds::co2);
  EXPECT_EQ(ExcelRpt_FlushAll(), excelErr::writeFailed);
  timeTickCallBack(panels.mainPanel, 0, evt::timerTick, nullptr, 0, 0);
  EXPECT_EQ(messages().size(), 2u) << "told again after the good write";
  small.empty();
}

TEST_F(ExcelExport, AnExportIntoAFullSaveFolderSaysWhy) {
  xt::SmallTmpfs small(dir);
  if (!small.mounted) GTEST_SKIP() << "no tmpfs: " << small.why;
  // The folder is full before the export, so the export itself fails. It shows the error popup
  // with the folder's reason and follows no sheet.
  small.fill();
  sLocal.savePath = small.dir;
  sample(meterKinds::co2);
  exportNow();
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].title, "Error:  Microsoft Excel Automation");
  EXPECT_EQ(messages()[0].text,
            "The workbook cannot be written: no folder takes it.\n\n" + small.dir + ": No space left on device");
  EXPECT_EQ(excelHandles.excelSheet, 0);
  small.empty();
}

TEST_F(ExcelExport, ASaveFolderThatCannotTakeTheWorkbookIsToldWithWhereItWent) {
  const std::string fallback = vt::makeTempDir();
  excelRpt::setFallbackFolders({fallback});
  // The save path does not exist. The fallback takes the workbook, and a warning names both the
  // folder that failed and the one used.
  sLocal.savePath = dir + "/gone";
  sample(meterKinds::co2);
  exportNow();
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].title, "Warning");
  EXPECT_EQ(messages()[0].text, "The workbook cannot go to\n" + dir + "/gone: No such file or directory\n\n"
                                "It is written to " + fallback + ".");
  ASSERT_EQ(ExcelRpt_FlushAll(), 0);
  EXPECT_EQ(fs::path(excelRpt::workbookPath(excelHandles.excelBook)).parent_path(), fs::path(fallback));
}

TEST_F(ExcelExport, WrappedStoreCopiesEveryRowButShadesBelowTheWritePosition) {
  const int p = panels.tablePanel;
  // The table is filled directly with liveStoreSize rows numbered 1 upward in column 1, as if the
  // store had wrapped.
  ASSERT_EQ(InsertTableRows(p, 2, -1, liveStoreSize, -1), 0);
  std::vector<double> numbers(liveStoreSize);
  for (int i = 0; i < liveStoreSize; ++i) numbers[static_cast<std::size_t>(i)] = i + 1;
  ASSERT_EQ(SetTableCellRangeVals(p, 2, MakeRect(1, 1, liveStoreSize, 1), numbers.data(), arrayOrder::columnMajor), 0);
  // The store is full and the write position is at 10.
  liveStore.recWriteIndex = 10;
  liveStore.recCount = liveStoreSize;
  liveTick.acquiring = 1;
  exportNow();
  json j = book(excelHandles.excelBook, 1, 14);
  EXPECT_EQ(j["maxRow"], liveStoreSize + 1);
  // Every table row is copied, but only odd sheet rows up to 11 are shaded. Row 13 holds record 12
  // yet stays plain, past the write position.
  for (int r = 2; r <= 14; ++r) EXPECT_EQ(shaded(j, row("A", r)), r % 2 == 1 && r <= 11) << r;
  EXPECT_EQ(xt::cellOf(j, "A14")["value"], 13);
}

TEST_F(ExcelExport, WindUnitOutsideTheListIsTitledMetresPerSecond) {
  for (int i = 0; i < 2; ++i) sample(meterKinds::wind, 'c', 7);
  exportNow();
  json j = book(excelHandles.excelBook);
  EXPECT_EQ(xt::cellOf(j, "F1")["value"], "WindSpeed(M/S)");
  // A title left over from another kind must be replaced by the live row with M/S.
  excelHandles.excelTitles[5] = "CO2(ppm)";  // a title left over from another kind
  sample(meterKinds::wind, 'c', 7);
  j = book(excelHandles.excelBook);
  EXPECT_EQ(xt::cellOf(j, "F1")["value"], "WindSpeed(M/S)") << "the live row's header too";
}

// An opened record file: its workbook keeps its rows when sampling resumes, and is named and
// titled by the file, not by the meter that keeps sending.
TEST_F(ExcelExport, AnOpenedFileKeepsItsRowsWhenSamplingResumes) {
  // Three CO2 samples in Fahrenheit are exported to a live workbook before the save and open.
  for (int i = 0; i < 3; ++i) sample(meterKinds::co2, 'f');
  exportNow();
  const int liveBook = excelHandles.excelBook;
  saveAndOpen("three.txt");
  // A wind line and a Celsius title since the open. The workbook of the opened file must still
  // take its kind, name and unit from the file.
  liveReading.meterKind = meterKinds::wind;  // a reading line of a wind meter came since
  liveReading.liveTempUnit = 'c';
  excelHandles.excelTitles[3] = "Temp.(C)";
  // The clock moves on so the file's workbook gets its own name.
  vclock::advanceManual(1);
  exportNow();
  const int fileBook = excelHandles.excelBook;
  ASSERT_NE(fileBook, liveBook);

  resume();
  // After resuming, the wind samples reach neither the file's workbook nor the earlier live one.
  // Both keep a header and three rows.
  for (int i = 0; i < 4; ++i) sample(meterKinds::wind, 'c', 1);
  json file = book(fileBook);
  EXPECT_EQ(file["sheets"], json::array({"416xx"}));
  EXPECT_EQ(xt::cellOf(file, "D1")["value"], "Temp.(F)");
  EXPECT_EQ(xt::cellOf(file, "F1")["value"], "CO2(ppm)");
  EXPECT_EQ(file["maxRow"], 4);
  for (int r = 2; r <= 4; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(xt::cellOf(file, row("A", r))["value"], r - 1);
    EXPECT_EQ(xt::cellOf(file, row("F", r))["value"], 400 + r - 1);
  }
  json live = book(liveBook);
  EXPECT_EQ(live["maxRow"], 4) << "the live workbook of before the open is not written over either";
  EXPECT_EQ(xt::cellOf(live, "F2")["value"], 401);

  // A workbook of the new series is followed again.
  exportNow();
  sample(meterKinds::wind, 'c', 1);
  json fresh = book(excelHandles.excelBook);
  EXPECT_EQ(fresh["sheets"], json::array({"432xx"}));
  EXPECT_EQ(xt::cellOf(fresh, "A6")["value"], 5);
  // Unit 1 is titled KMH.
  EXPECT_EQ(xt::cellOf(fresh, "F1")["value"], "WindSpeed(KMH)");
}

// A Fahrenheit logger download listed in the data table and exported.
TEST_F(ExcelExport, AFahrenheitDownloadIsExportedUnderAFahrenheitTitleWithoutFloatNoise) {
  // Sets up the logger store and link state, so that downloaded lines are parsed as they are
  // during a download.
  ASSERT_TRUE(allocateLoggerStore());
  resetLogger();
  resetLoggerView();
  resetReply();
  linkInit();
  for (int i = 0; i < 2; ++i) sample(meterKinds::co2, 'c');  // the live store holds other rows
  // Each line is passed to linkProcessLine with a terminating NUL.
  auto receive = [](std::string text) {
    std::vector<char> line(text.begin(), text.end());
    line.push_back('\0');
    linkProcessLine(line);
  };
  receive("i ROOM1 41674V1.2");
  receive("m 8 60 F 0 0 3");
  for (int k = 0; k < 4; ++k) receive("d " + std::to_string(215 + k) + " " + std::to_string(500 + k));
  // With the table window open, fillLoggerTable lists the download in the data table instead of
  // the live records.
  loggerView.tableWindowOpen = 1;
  fillLoggerTable();
  exportNow();
  json j = book(excelHandles.excelBook);
  EXPECT_EQ(j["sheets"], json::array({"416xx"}));
  const char* titles[] = {"No.", "Date", "Time", "Temp.(F)", "RH(%)"};
  for (int c = 0; c < 5; ++c) EXPECT_EQ(xt::cellOf(j, std::string(1, "ABCDE"[c]) + "1")["value"], titles[c]) << c;
  EXPECT_TRUE(xt::cellOf(j, "F1").empty());
  // 21.5 degrees C + 0.00001 converted (70.70002 as a float) and shown at one decimal: the
  // workbook holds what the table shows, neither the nudge nor the float's digits.
  const double want[] = {70.7, 70.9, 71.1, 71.2};
  const double humidity[] = {50.0, 50.1, 50.2, 50.3};
  TableModel* table = tableModel();
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(std::stod(table->cellText(k, 3)), want[k]) << k;
    EXPECT_EQ(std::stod(table->cellText(k, 4)), humidity[k]) << k;
  }
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(xt::cellOf(j, row("D", k + 2))["value"].get<double>(), want[k]);
    EXPECT_EQ(xt::cellOf(j, row("E", k + 2))["value"].get<double>(), humidity[k]);
  }
  // The logger's four records are shaded, not the live store's two.
  EXPECT_TRUE(shaded(j, "A3"));
  EXPECT_TRUE(shaded(j, "A5"));

  // Live rows go on into the live store, not into the logger's workbook.
  sample(meterKinds::co2, 'c');
  j = book(excelHandles.excelBook);
  EXPECT_EQ(xt::cellOf(j, "D4")["value"].get<double>(), want[2]);
  EXPECT_EQ(xt::cellOf(j, "D1")["value"], "Temp.(F)");
}

// Exported rows and live rows alike: each number cell holds the number its table cell
// shows, at the column's decimals (temperature 1, humidity 1, CO2 0).
TEST_F(ExcelExport, EveryNumberCellHoldsWhatTheTableShows) {
  struct Case {
    double temperature, humidity, co2;  // the reading
    const char* shown[3];               // the table's texts
    double cells[3];                    // the workbook's numbers
  };
  const Case cases[] = {
      {21.25, 40.05, 810.5, {"21.2", "40.0", "810"}, {21.2, 40.0, 810}},  // ties to even; 40.05 is 40.04999...
      {21.50001, 50.00001, 811.5, {"21.5", "50.0", "812"}, {21.5, 50.0, 812}},  // the logger's nudge
      {-0.04, 99.95, 0.4, {"-0.0", "100.0", "0"}, {0, 100.0, 0}},
      {-21.25, 70.70001999999999, 123456789.5, {"-21.2", "70.7", "123456790"}, {-21.2, 70.7, 123456790}},
  };
  // Like sample(), but with exact readings so rounding at the column decimals can be checked. Each
  // call still moves the clock one second.
  auto take = [](const Case& c) {
    auto& r = liveReading;
    r.meterKind = meterKinds::co2;
    r.liveTempUnit = 'c';
    r.liveTemperature = c.temperature;
    r.liveHumidity = c.humidity;
    r.liveCo2 = c.co2;
    r.readingReceived = 1;
    takeSample();
    vclock::advanceManual(1);
  };
  take(cases[0]);
  take(cases[1]);
  exportNow();      // rows 2 and 3 copied from the table
  take(cases[2]);   // rows 4 and 5 written by the live row
  take(cases[3]);
  json j = book(excelHandles.excelBook);
  TableModel* table = tableModel();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    for (int c = 0; c < 3; ++c) {
      SCOPED_TRACE(testing::Message() << "record " << i + 1 << ", column " << "DEF"[c]);
      // The table text is rounded to the column's decimals. The cell must hold the number of that
      // text, not the raw reading.
      EXPECT_EQ(table->cellText(static_cast<int>(i), 3 + c), cases[i].shown[c]);
      const json cell = xt::cellOf(j, row(c == 0 ? "D" : c == 1 ? "E" : "F", static_cast<int>(i) + 2));
      ASSERT_TRUE(cell.contains("value"));
      const double got = cell["value"].get<double>();
      EXPECT_EQ(got, cases[i].cells[c]);
      // -0.04 shows as "-0.0" in the table, but the cell must hold positive zero.
      EXPECT_FALSE(std::signbit(got) && got == 0) << "no negative zero";
    }
  }
}

// A live sample while the table lists a logger download: the table takes the live store's
// records again, all of them and oldest first, with their dates and times, and the export
// then writes those and nothing of the logger's.
TEST_F(ExcelExport, ALiveSampleAfterADownloadListsAndExportsLiveRecordsOnly) {
  ASSERT_TRUE(allocateLoggerStore());
  resetLogger();
  resetLoggerView();
  resetReply();
  linkInit();
  for (int i = 0; i < 2; ++i) sample(meterKinds::co2, 'c');
  auto receive = [](std::string text) {
    std::vector<char> line(text.begin(), text.end());
    line.push_back('\0');
    linkProcessLine(line);
  };
  receive("i ROOM1 41674V1.2");
  receive("m 20 60 C 0 0 3");
  for (int k = 0; k < 10; ++k) receive("d " + std::to_string(215 + k) + " " + std::to_string(500 + k));
  loggerView.tableWindowOpen = 1;
  // The logger layout has five columns, as listed after a download.
  setupLoggerTableColumns();  // as the data-table button does
  fillLoggerTable();
  int err = 0;
  TableModel* t = vp::tableOf(panels.tablePanel, 2, err);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->rowCount(), 10);
  ASSERT_EQ(t->columnCount(), 5);

  // A live sample switches the table back to the live store. That gives three records with six
  // columns, oldest first, numbered from 1.
  sample(meterKinds::co2, 'c');
  ASSERT_EQ(t->rowCount(), 3);
  ASSERT_EQ(t->columnCount(), 6);
  const char* times[] = {"14:03:05", "14:03:06", "14:03:07"};
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(t->cellText(r, 0), std::to_string(r + 1));
    EXPECT_EQ(t->cellText(r, 1), "2026-12-16");
    EXPECT_EQ(t->cellText(r, 2), times[r]);
    // Temperature and humidity follow sample()'s formulas for records 1 to 3.
    EXPECT_EQ(t->cell(r, 3).number, 20.0 + (r + 1) / 10.0);
    EXPECT_EQ(t->cell(r, 4).number, 40.0 + (r + 1));
    EXPECT_EQ(t->cellText(r, 5), std::to_string(401 + r));  // CO2 at the column's 0 decimals
  }
  // The next sample follows as usual.
  sample(meterKinds::co2, 'c');
  ASSERT_EQ(t->rowCount(), 4);
  EXPECT_EQ(t->cellText(3, 2), "14:03:08");

  exportNow();
  json j = book(excelHandles.excelBook);
  EXPECT_EQ(j["maxRow"], 5);
  EXPECT_EQ(xt::cellOf(j, "F1")["value"], "CO2(ppm)");
  for (int r = 0; r < 4; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(xt::cellOf(j, row("A", r + 2))["value"], r + 1);
    EXPECT_EQ(xt::cellOf(j, row("B", r + 2))["value"], "2026-12-16");
    EXPECT_EQ(xt::cellOf(j, row("F", r + 2))["value"].get<double>(), 401.0 + r);
  }
  // Listing the live records leaves the logger's download in its store.
  EXPECT_EQ(loggerStore.loggerCount, 10) << "the logger's records stay where they are";
}

// A workbook that follows the live samples across the store's wrap lists the records held
// oldest first, numbered 1 to 64,000, as the table does.
TEST_F(ExcelExport, AFollowedSheetStaysOldestFirstPastTheWrap) {
  sample(meterKinds::co2);
  exportNow();
  // liveStoreSize + 1 more samples bring the total to liveStoreSize + 2. The store drops the first
  // two, and the write position wraps to 2.
  for (int k = 2; k <= liveStoreSize + 2; ++k) sample(meterKinds::co2);
  ASSERT_EQ(liveStore.recWriteIndex, 2);
  ASSERT_EQ(ExcelRpt_FlushAll(), 0);
  // Samples 3 to 64,002: the first two left the sheet with the table.
  auto timeOf = [](int k) {
    // Time of sample k: the clock starts at the SetUp time and moves one second per sample. The
    // modulo by 24 covers the run past midnight.
    const int s = 14 * 3600 + 3 * 60 + 5 + k - 1;
    char b[16];
    std::snprintf(b, sizeof b, "%02d:%02d:%02d", s / 3600 % 24, s / 60 % 60, s % 60);
    return std::string(b);
  };
  json j = book(excelHandles.excelBook, 2, 3);
  EXPECT_EQ(xt::cellOf(j, "A2")["value"], 1);
  EXPECT_EQ(xt::cellOf(j, "C2")["value"], timeOf(3));
  // Row 2 holds sample 3, the oldest record kept, numbered 1.
  EXPECT_EQ(xt::cellOf(j, "F2")["value"].get<double>(), 403.0);
  EXPECT_EQ(xt::cellOf(j, "C3")["value"], timeOf(4));
  j = book(excelHandles.excelBook, liveStoreSize, liveStoreSize + 1);
  EXPECT_EQ(j["maxRow"], liveStoreSize + 1);
  // The last row holds the newest sample, numbered liveStoreSize.
  EXPECT_EQ(xt::cellOf(j, row("A", liveStoreSize + 1))["value"], liveStoreSize);
  EXPECT_EQ(xt::cellOf(j, row("C", liveStoreSize + 1))["value"], timeOf(liveStoreSize + 2));
  EXPECT_EQ(xt::cellOf(j, row("C", liveStoreSize))["value"], timeOf(liveStoreSize + 1));
}

TEST(ExcelNumbers, FloatsWidenToTheirShortestDecimal) {
  struct Case {
    float in;
    double out;
  };
  const Case cases[] = {
      {70.700018f, 70.70002}, {21.50001f, 21.50001}, {21.5f, 21.5}, {0.1f, 0.1},
      {-40.0f, -40.0},        {1e-7f, 1e-7},         {3.4e38f, 3.4e38}, {0.0f, 0.0},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    // Widens the float to the double with the shortest decimal that reads back as the same float,
    // so 70.700018f becomes 70.70002.
    const double d = shortestDecimalOf(cases[i].in);
    EXPECT_EQ(d, cases[i].out);
    EXPECT_EQ(static_cast<float>(d), cases[i].in) << "reads back as the same float";
  }
}

}  // namespace
