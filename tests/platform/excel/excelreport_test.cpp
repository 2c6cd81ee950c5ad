// The Excel Report calls: handles, sheets, ranges, styles, values and the table copy,
// checked in the .xlsx files the writer thread makes (read back with openpyxl); where the
// files go, the temporary-file rename, the desktop open, a vanished folder, and the pure
// pieces (write timing, cell texts).
#include "platform/excel/excelreport.h"

#include "platform/clock/utility.h"
#include "platform/ui/table.h"
#include "small_tmpfs.h"
#include "xlsx_reader.h"
#include "../../support/test_backend.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Panel 6 holds table control 2 with three columns: an integer, a text and a number with one
// decimal. The table-copy test fills it.
const char* kResource = R"json({
  "panels": [{
    "id": 6, "title": "Data", "width": 800, "height": 600,
    "controls": [
      {"id": 2, "kind": "table", "label": "", "top": 0, "left": 0, "width": 700, "height": 500,
       "columns": [
         {"title": "No.", "width": 60, "type": "numeric", "precision": 0},
         {"title": "Date", "width": 90, "type": "string"},
         {"title": "Temp.(oC)", "width": 80, "type": "numeric", "precision": 1}
       ]}
    ]
  }]
})json";

// Month 11 is December, because tm_mon counts from 0. This fixed moment gives the "2026-12-16
// 14-03-05" stamp in workbook file names.
std::tm exportTime() {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 16;
  t.tm_hour = 14;
  t.tm_min = 3;
  t.tm_sec = 5;
  return t;
}

class ExcelReport : public ::testing::Test {
 protected:
  std::string dir;
  std::vector<std::string> opened;

  // The open handler records paths instead of opening them. There are no fallback folders, so
  // files go only to the temporary folder. The manual clock fixes the file names.
  void SetUp() override {
    excelRpt::reset();
    dir = vt::makeTempDir();
    excelRpt::setFallbackFolders({});
    excelRpt::setOpenHandler([this](const std::string& p) { opened.push_back(p); });
    ExcelRpt_SetReportFolder(dir.c_str());
    vclock::setManual(exportTime());
  }
  void TearDown() override {
    excelRpt::reset();
    vclock::useRealClock();
  }

  // A visible application, its workbook and the workbook's first sheet.
  struct Made {
    int app = 0, book = 0, sheet = 0;
  };
  Made make(int visible = 1) {
    Made m;
    // ExcelRpt_WorkbookNew takes the application handle, and ExcelRpt_GetWorksheetFromIndex counts
    // sheets from 1.
    EXPECT_EQ(ExcelRpt_ApplicationNew(visible, &m.app), 0);
    EXPECT_EQ(ExcelRpt_WorkbookNew(m.app, &m.book), 0);
    EXPECT_EQ(ExcelRpt_GetWorksheetFromIndex(m.book, 1, &m.sheet), 0);
    return m;
  }
  json written(int book) {
    // The flush waits for the writer thread, so the file is complete before openpyxl reads it.
    EXPECT_EQ(ExcelRpt_FlushAll(), 0);
    const std::string path = excelRpt::workbookPath(book);
    EXPECT_FALSE(path.empty());
    json j = xt::readXlsx(path);
    EXPECT_FALSE(j.is_null()) << "openpyxl could not read " << path;
    // An unreadable file yields an empty but well-shaped result, so the lookups that follow find
    // no cells instead of working on null.
    return j.is_null() ? json{{"sheets", json::array()}, {"cells", json::object()}} : j;
  }
};

TEST_F(ExcelReport, HandlesThatNameNothingAreRefused) {
  Made m = make();
  int out = 0;
  // Each call with a handle of no object, or of an object of another kind.
  for (int bad : {0, -1, 999, m.book}) {
    SCOPED_TRACE(bad);
    EXPECT_LT(ExcelRpt_SetWorksheetAttribute(bad, excelSheetAttr::name, "X"), 0);
    EXPECT_LT(ExcelRpt_WorksheetDelete(bad), 0);
    EXPECT_LT(ExcelRpt_SetCellRangeAttribute(bad, "A1", excelRangeAttr::bold, 1), 0);
    EXPECT_LT(ExcelRpt_SetCellValue(bad, "A1", excelData::intT, 1), 0);
    EXPECT_LT(ExcelRpt_SetCellValue(bad, "A1", excelData::cString, "x"), 0);
    const char* texts[] = {"a"};
    EXPECT_LT(ExcelRpt_WriteData(bad, "A1", excelData::cString, 1, 1, texts), 0);
    EXPECT_LT(ExcelRpt_WriteDataFromTableControl(bad, "A1", 1, 2), 0);
  }
  // Here a workbook is wanted, so both a sheet and an application handle are refused.
  for (int bad : {0, 999, m.sheet, m.app}) {
    SCOPED_TRACE(bad);
    EXPECT_LT(ExcelRpt_WorksheetNew(bad, excelPosition::afterLast, &out), 0);
    EXPECT_LT(ExcelRpt_GetWorksheetFromIndex(bad, 1, &out), 0);
  }
  // ExcelRpt_WorkbookNew needs an application, so a workbook handle is refused.
  EXPECT_LT(ExcelRpt_WorkbookNew(m.book, &out), 0);
  EXPECT_LT(ExcelRpt_WorkbookNew(0, &out), 0);
  EXPECT_GT(m.app, 0);
  EXPECT_LT(m.app, 10) << "handles are small integers";
}

TEST_F(ExcelReport, NewWorkbookBringsThreeSheetsAndKeepsOne) {
  Made m = make();
  int s4 = 0, s = 0;
  // A new workbook holds Sheet1 to Sheet3, so s4 becomes index 4, and 5 is past the end.
  ASSERT_EQ(ExcelRpt_WorksheetNew(m.book, excelPosition::afterLast, &s4), 0);
  EXPECT_LT(ExcelRpt_GetWorksheetFromIndex(m.book, 5, &s), 0);
  EXPECT_LT(ExcelRpt_GetWorksheetFromIndex(m.book, 0, &s), 0);
  ASSERT_EQ(ExcelRpt_GetWorksheetFromIndex(m.book, 4, &s), 0);
  EXPECT_EQ(s, s4);
  // Index 1 always names the first of the remaining default sheets, so three deletions remove all
  // of them and leave only s4.
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(ExcelRpt_GetWorksheetFromIndex(m.book, 1, &s), 0);
    EXPECT_NE(s, s4);
    EXPECT_EQ(ExcelRpt_WorksheetDelete(s), 0);
    EXPECT_LT(ExcelRpt_WorksheetDelete(s), 0) << "a deleted sheet's handle names nothing";
  }
  // A workbook keeps at least one sheet.
  EXPECT_EQ(ExcelRpt_WorksheetDelete(s4), excelErr::lastSheet);
  ASSERT_EQ(ExcelRpt_SetWorksheetAttribute(s4, excelSheetAttr::name, "416xx"), 0);
  json j = written(m.book);
  EXPECT_EQ(j["sheets"], json::array({"416xx"}));
  // The file name is the sheet name and the manual clock's time. It follows the rename.
  EXPECT_EQ(fs::path(excelRpt::workbookPath(m.book)).filename(), "416xx 2026-12-16 14-03-05.xlsx");
  // Nothing but the workbook is left in the folder (no temporary file, no probe).
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1);
}

TEST_F(ExcelReport, SheetNamesFollowTheSpreadsheetRules) {
  Made m = make();
  int other = 0;
  ASSERT_EQ(ExcelRpt_GetWorksheetFromIndex(m.book, 2, &other), 0);
  struct Case {
    const char* name;
    int result;
  };
  const Case cases[] = {
      {"Records", 0},
      {"ZAN40384K", 0},
      {"", excelErr::badValue},
      {"1234567890123456789012345678901", 0},            // 31 characters
      {"12345678901234567890123456789012", excelErr::badValue},
      {"a/b", excelErr::badValue},
      {"a:b", excelErr::badValue},
      {"[x]", excelErr::badValue},
      {"'quoted'", excelErr::badValue},
      {"tab\there", excelErr::badValue},
      {"sheet2", excelErr::nameInUse},                   // Sheet2 exists, in any case
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ExcelRpt_SetWorksheetAttribute(m.sheet, excelSheetAttr::name, cases[i].name), cases[i].result);
  }
  // 99 is not a sheet attribute.
  EXPECT_EQ(ExcelRpt_SetWorksheetAttribute(m.sheet, 99, "x"), excelErr::badAttribute);
}

TEST_F(ExcelReport, RangesAreCheckedAndNormalised) {
  Made m = make(), edge = make();  // the sheet's far corner goes to a workbook never read back
  struct Case {
    const char* range;
    bool ok;
  };
  // Lower case, $ marks and reversed corners are accepted. XFD1048576 is the last cell, so column
  // XFE and row 1048577 fall outside. Trailing spaces, missing parts and a third corner are
  // refused.
  const Case cases[] = {
      {"A1", true},   {"a1", true},       {"$B$2", true},      {"E1:A1", true},  {"XFD1048576", true},
      {"", false},    {"A", false},       {"1", false},        {"A0", false},    {"A1:", false},
      {"A1:B", false}, {"XFE1", false},   {"A1048577", false}, {"A1 ", false},   {"A1:B2:C3", false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].range);
    const int r = ExcelRpt_SetCellValue(edge.sheet, cases[i].range, excelData::intT, 7);
    if (cases[i].ok) EXPECT_EQ(r, 0);
    else EXPECT_EQ(r, excelErr::badRange);
  }
  EXPECT_EQ(ExcelRpt_SetCellValue(m.sheet, nullptr, excelData::intT, 7), excelErr::badRange);
  // The whole sheet is a valid range, but it is refused as too large to fill.
  EXPECT_EQ(ExcelRpt_SetCellValue(m.sheet, "A1:XFD1048576", excelData::intT, 7), excelErr::rangeTooLarge);
  // The reversed, lower-case corners still cover A1 through E1.
  ASSERT_EQ(ExcelRpt_SetCellValue(m.sheet, "e1:A1", excelData::intT, 7), 0);
  ASSERT_EQ(ExcelRpt_SetCellValue(m.sheet, "$B$2", excelData::intT, 8), 0);
  json j = written(m.book);
  EXPECT_EQ(xt::cellOf(j, "A1")["value"], 7);
  EXPECT_EQ(xt::cellOf(j, "E1")["value"], 7);
  EXPECT_EQ(xt::cellOf(j, "B2")["value"], 8);
  // A2 lies outside every range written, so it has no value.
  EXPECT_FALSE(xt::cellOf(j, "A2").contains("value"));
}

TEST_F(ExcelReport, AttributeValuesOutsideTheirRangeAreRefused) {
  Made m = make();
  struct Case {
    int attribute;
    double value;
    int result;
  };
  // Left is a horizontal alignment only. Colours must be whole numbers from 0 to 0xFFFFFF. Row
  // heights and column widths have upper bounds, and NaN and negative sizes are refused. 13 is not
  // a range attribute.
  const Case cases[] = {
      {excelRangeAttr::horizontalAlignment, excelAlign::centre, 0},
      {excelRangeAttr::horizontalAlignment, 12345, excelErr::badValue},
      {excelRangeAttr::verticalAlignment, excelAlign::left, excelErr::badValue},
      {excelRangeAttr::fillColour, 0x1000000, excelErr::badValue},
      {excelRangeAttr::fillColour, -1, excelErr::badValue},
      {excelRangeAttr::fontColour, 0.5, excelErr::badValue},
      {excelRangeAttr::rowHeight, 410, excelErr::badValue},
      {excelRangeAttr::rowHeight, NAN, excelErr::badValue},
      {excelRangeAttr::columnWidth, 256, excelErr::badValue},
      {excelRangeAttr::columnWidth, -1, excelErr::badValue},
      {13, 1, excelErr::badAttribute},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ExcelRpt_SetCellRangeAttribute(m.sheet, "A1:B2", cases[i].attribute, cases[i].value), cases[i].result);
  }
  // The number 5 does not fit the text type named for it.
  EXPECT_EQ(ExcelRpt_SetCellValue(m.sheet, "A1", excelData::cString, 5), excelErr::typeMismatch);
  const char* t[] = {"a", "b"};
  // The type named is numeric, but the data given is texts.
  EXPECT_EQ(ExcelRpt_WriteData(m.sheet, "A1:B1", excelData::doubleT, 1, 2, t), excelErr::typeMismatch);
  EXPECT_EQ(ExcelRpt_WriteData(m.sheet, "A1", excelData::cString, 1, 2, t), excelErr::badRange)
      << "the range must hold the data";
}

TEST_F(ExcelReport, StylesValuesWidthsAndHeightsReachTheFile) {
  Made m = make();
  const int s = m.sheet;
  // Attributes are set before any value, and the checks below find them on the written cells.
  ASSERT_EQ(ExcelRpt_SetCellRangeAttribute(s, "A1:C1", excelRangeAttr::horizontalAlignment, excelAlign::centre), 0);
  ASSERT_EQ(ExcelRpt_SetCellRangeAttribute(s, "A1:C1", excelRangeAttr::verticalAlignment, excelAlign::centre), 0);
  ASSERT_EQ(ExcelRpt_SetCellRangeAttribute(s, "A1:B1", excelRangeAttr::columnWidth, 10.0), 0);
  ASSERT_EQ(ExcelRpt_SetCellRangeAttribute(s, "C1", excelRangeAttr::columnWidth, 16.25), 0);
  ASSERT_EQ(ExcelRpt_SetCellRangeAttribute(s, "A1:C1", excelRangeAttr::rowHeight, 25.0), 0);
  ASSERT_EQ(ExcelRpt_SetCellRangeAttribute(s, "A1:C1", excelRangeAttr::bold, 1), 0);
  ASSERT_EQ(ExcelRpt_SetCellRangeAttribute(s, "A1:C1", excelRangeAttr::fillColour, 0x808080), 0);
  ASSERT_EQ(ExcelRpt_SetCellRangeAttribute(s, "A1:C1", excelRangeAttr::fontColour, 0xFFFFFF), 0);
  ASSERT_EQ(ExcelRpt_SetCellRangeAttribute(s, "A3:C3", excelRangeAttr::fillColour, 0xC0C0C0), 0);
  ASSERT_EQ(ExcelRpt_SetCellRangeAttribute(s, "A4", excelRangeAttr::fontColour, 0x000000), 0);
  const char* titles[] = {"No.", "Date", "Temp"};
  ASSERT_EQ(ExcelRpt_WriteData(s, "A1:C1", excelData::cString, 1, 3, titles), 0);
  ASSERT_EQ(ExcelRpt_SetCellValue(s, "A2", excelData::intT, 40000), 0);
  ASSERT_EQ(ExcelRpt_SetCellValue(s, "B2", excelData::cString, "2026-12-16"), 0);
  ASSERT_EQ(ExcelRpt_SetCellValue(s, "C2", excelData::doubleT, 21.5), 0);
  ASSERT_EQ(ExcelRpt_SetCellValue(s, "C3", excelData::doubleT, 1.0 / 3.0), 0);
  ASSERT_EQ(ExcelRpt_SetCellValue(s, "A4", excelData::doubleT, NAN), 0);

  json j = written(m.book);
  for (const char* ref : {"A1", "B1", "C1"}) {
    SCOPED_TRACE(ref);
    json c = xt::cellOf(j, ref);
    EXPECT_EQ(c["bold"], true);
    EXPECT_EQ(c["font"], "FFFFFF");
    EXPECT_EQ(c["fill"], "808080");
    EXPECT_EQ(c["h"], "center");
    EXPECT_EQ(c["v"], "center");
    EXPECT_EQ(c["type"], "s");
  }
  EXPECT_EQ(xt::cellOf(j, "A1")["value"], "No.");
  EXPECT_EQ(xt::cellOf(j, "C1")["value"], "Temp");
  // The row height reaches the file unchanged, unlike the widths.
  EXPECT_EQ(j["heights"]["1"], 25.0);
  // libxlsxwriter stores widths with the cell padding, rounded to whole pixels.
  EXPECT_NEAR(j["widths"]["A"].get<double>(), 10.71, 0.01);
  EXPECT_NEAR(j["widths"]["B"].get<double>(), 10.71, 0.01);
  EXPECT_NEAR(j["widths"]["C"].get<double>(), 17.0, 0.01);
  EXPECT_EQ(xt::cellOf(j, "A2")["value"], 40000);
  EXPECT_EQ(xt::cellOf(j, "A2")["type"], "n");
  EXPECT_EQ(xt::cellOf(j, "B2")["value"], "2026-12-16");
  EXPECT_EQ(xt::cellOf(j, "C2")["value"], 21.5);
  EXPECT_DOUBLE_EQ(xt::cellOf(j, "C3")["value"].get<double>(), 1.0 / 3.0);
  // A2 lies in no filled range.
  EXPECT_FALSE(xt::cellOf(j, "A2").contains("fill"));
  for (const char* ref : {"A3", "B3"}) EXPECT_EQ(xt::cellOf(j, ref)["fill"], "C0C0C0") << ref;
  EXPECT_EQ(xt::cellOf(j, "A4")["font"], "000000");
  EXPECT_EQ(xt::cellOf(j, "A4")["value"], "NaN") << "a number a cell cannot hold stays readable";
}

TEST_F(ExcelReport, WriteDataOverwritesValuesAndKeepsStyles) {
  Made m = make();
  ASSERT_EQ(ExcelRpt_SetCellRangeAttribute(m.sheet, "A1:B1", excelRangeAttr::bold, 1), 0);
  const char* first[] = {"one", "two"};
  const char* second[] = {"uno", ""};
  // The second WriteData replaces the first one's values, while the bold set before both stays.
  ASSERT_EQ(ExcelRpt_WriteData(m.sheet, "A1:B1", excelData::cString, 1, 2, first), 0);
  ASSERT_EQ(ExcelRpt_WriteData(m.sheet, "A1:B1", excelData::cString, 1, 2, second), 0);
  json j = written(m.book);
  EXPECT_EQ(xt::cellOf(j, "A1")["value"], "uno");
  EXPECT_EQ(xt::cellOf(j, "A1")["bold"], true);
  EXPECT_FALSE(xt::cellOf(j, "B1").contains("value")) << "an empty text empties the cell";
  EXPECT_EQ(xt::cellOf(j, "B1")["bold"], true);
}

TEST_F(ExcelReport, TableCopyTakesWhatBothTheRangeAndTheTableHave) {
  vt::installTestBackend();
  vt::writeResourceFixture(kResource);
  const int panel = LoadPanel(0, "Vetra.uir", 6);
  ASSERT_GT(panel, 0);
  // Adds the 4 rows filled below. Row r holds r, the date "2026-12-1r" and 20 + r/10.
  ASSERT_EQ(InsertTableRows(panel, 2, -1, 4, -1), 0);
  for (int r = 1; r <= 4; ++r) {
    SetTableCellVal(panel, 2, MakePoint(1, r), r);
    SetTableCellVal(panel, 2, MakePoint(2, r), ("2026-12-1" + std::to_string(r)).c_str());
    SetTableCellVal(panel, 2, MakePoint(3, r), 20.0 + r / 10.0);
  }
  // Row 4's date is replaced by text with bytes that are not valid UTF-8.
  SetTableCellVal(panel, 2, MakePoint(2, 4), "bad \x01\xff bytes");

  Made m = make();
  int s2 = 0;
  // Position 1 puts the new sheet before Sheet1 to Sheet3, so the file lists it first as Sheet4.
  ASSERT_EQ(ExcelRpt_WorksheetNew(m.book, 1, &s2), 0);  // first in the book: the file's first sheet
  // The range allows 5 columns and many rows, but the table has 3 columns and 4 rows, so only
  // B2:D5 is filled.
  EXPECT_EQ(ExcelRpt_WriteDataFromTableControl(s2, "B2:F65536", panel, 2), 0);  // all rows, 3 columns
  // Here the range is the smaller one, so H2:I3 takes the first 2 rows of the first 2 columns.
  EXPECT_EQ(ExcelRpt_WriteDataFromTableControl(s2, "H2:I3", panel, 2), 0);      // 2 rows, 2 columns
  // Control 99 and panel 999 name nothing, so both copies are refused.
  EXPECT_LT(ExcelRpt_WriteDataFromTableControl(s2, "A1", panel, 99), 0);
  EXPECT_LT(ExcelRpt_WriteDataFromTableControl(s2, "A1", 999, 2), 0);

  json j = written(m.book);
  EXPECT_EQ(j["sheets"][0], "Sheet4");
  EXPECT_EQ(xt::cellOf(j, "B2")["value"], 1);
  EXPECT_EQ(xt::cellOf(j, "B2")["type"], "n");
  EXPECT_EQ(xt::cellOf(j, "C3")["value"], "2026-12-12");
  EXPECT_EQ(xt::cellOf(j, "C3")["type"], "s");
  // D5 is table row 4, column 3: 20 + 4/10.
  EXPECT_DOUBLE_EQ(xt::cellOf(j, "D5")["value"].get<double>(), 20.4);
  EXPECT_EQ(xt::cellOf(j, "C5")["value"], "bad \xc3\xbf bytes") << "control bytes dropped, others as Latin-1";
  EXPECT_FALSE(xt::cellOf(j, "B6").contains("value"));
  EXPECT_FALSE(xt::cellOf(j, "E2").contains("value")) << "the table has three columns";
  // I3 is table row 2, column 2.
  EXPECT_EQ(xt::cellOf(j, "I3")["value"], "2026-12-12");
  EXPECT_FALSE(xt::cellOf(j, "J2").contains("value"));
  EXPECT_FALSE(xt::cellOf(j, "H4").contains("value"));
  // The fixture's TearDown resets only the report state, so the loaded panel is cleared here.
  vp::resetUserInterface();
}

TEST_F(ExcelReport, FilesGoToTheReportFolderElseTheFallbacks) {
  const std::string fallback = vt::makeTempDir();
  // The report folder set next does not exist, so the workbook must land in the fallback.
  excelRpt::setFallbackFolders({fallback});
  ExcelRpt_SetReportFolder((dir + "/gone").c_str());
  Made a = make();
  written(a.book);
  EXPECT_EQ(fs::path(excelRpt::workbookPath(a.book)).parent_path(), fs::path(fallback));

  ExcelRpt_SetReportFolder(dir.c_str());
  Made b = make();
  written(b.book);
  EXPECT_EQ(fs::path(excelRpt::workbookPath(b.book)).parent_path(), fs::path(dir));
  // Same sheet name, same second: the second file gets a name of its own.
  Made c = make();
  written(c.book);
  // Setting the folder back to the real one sends the next workbook there.
  EXPECT_EQ(fs::path(excelRpt::workbookPath(c.book)).filename(), "Sheet1 2026-12-16 14-03-05 (2).xlsx");
}

TEST_F(ExcelReport, FoldersTriedCarryTheSystemsReason) {
  const std::string fallback = vt::makeTempDir();
  const std::string aFile = dir + "/plain";
  std::ofstream(aFile) << "x";
  // The folders are tried in order: the report folder, then each fallback. A plain file stands in
  // the way of the first fallback.
  excelRpt::setFallbackFolders({aFile, fallback});
  ExcelRpt_SetReportFolder((dir + "/gone").c_str());
  int app = 0;
  ASSERT_EQ(ExcelRpt_ApplicationNew(1, &app), 0);
  // Each folder tried carries the system's error text. The folder that was used carries an empty
  // reason.
  const std::vector<ExcelFolderTry> tried = ExcelRpt_GetFoldersTried();
  ASSERT_EQ(tried.size(), 3u);
  EXPECT_EQ(tried[0].folder, dir + "/gone");
  EXPECT_EQ(tried[0].reason, "No such file or directory");
  EXPECT_EQ(tried[1].folder, aFile);
  EXPECT_EQ(tried[1].reason, "Not a directory");
  EXPECT_EQ(tried[2].folder, fallback);
  EXPECT_EQ(tried[2].reason, "");
  int files = 0;
  for (const auto& e : fs::directory_iterator(fallback)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 0) << "the probe is removed";
}

TEST_F(ExcelReport, FullAndReadOnlyFoldersAreFoundBeforeTheExport) {
  xt::SmallTmpfs small(dir);
  // Mounting a tmpfs can fail, for example without the needed rights. The test is then skipped,
  // not failed.
  if (!small.mounted) GTEST_SKIP() << "no tmpfs: " << small.why;
  ExcelRpt_SetReportFolder(small.dir.c_str());
  int app = 0;
  // The check is made when the application is created, before any workbook exists.
  ASSERT_EQ(ExcelRpt_ApplicationNew(1, &app), 0) << "an empty 64 KiB folder takes a workbook";

  small.fill();  // an empty file could still be made here
  EXPECT_EQ(ExcelRpt_ApplicationNew(1, &app), excelErr::cannotWrite);
  ASSERT_EQ(ExcelRpt_GetFoldersTried().size(), 1u);
  EXPECT_EQ(ExcelRpt_GetFoldersTried()[0].reason, "No space left on device");

  small.empty();
  // The folder is mounted read-only.
  ASSERT_TRUE(small.remount(true));
  EXPECT_EQ(ExcelRpt_ApplicationNew(1, &app), excelErr::cannotWrite);
  EXPECT_EQ(ExcelRpt_GetFoldersTried()[0].reason, "Read-only file system");
  // Mounted writable again so the folder can be cleaned up.
  small.remount(false);
}

TEST_F(ExcelReport, AWorkbookTellsItsFirstFailureOnceUntilAWriteSucceeds) {
  const std::string folder = dir + "/sub";
  fs::create_directory(folder);
  ExcelRpt_SetReportFolder(folder.c_str());
  Made m = make();
  // Flushing once creates the file and fixes its path before the folder is taken away.
  ASSERT_EQ(ExcelRpt_FlushAll(), 0);
  const std::string path = excelRpt::workbookPath(m.book);
  ExcelWriteFailure f;
  EXPECT_FALSE(ExcelRpt_TakeWriteFailure(f));

  fs::remove_all(folder);
  // Only the first failure is kept, and ExcelRpt_TakeWriteFailure hands it out once.
  for (int i = 0; i < 3; ++i) {  // three failed writes, one failure to tell
    ExcelRpt_SetCellValue(m.sheet, "A2", excelData::intT, i);
    EXPECT_EQ(ExcelRpt_FlushAll(), excelErr::writeFailed);
  }
  ASSERT_TRUE(ExcelRpt_TakeWriteFailure(f));
  EXPECT_EQ(f.workbook, m.book);
  EXPECT_EQ(f.path, path);
  EXPECT_EQ(f.error, "No such file or directory");
  EXPECT_FALSE(ExcelRpt_TakeWriteFailure(f));

  fs::create_directory(folder);
  ExcelRpt_SetCellValue(m.sheet, "A3", excelData::intT, 9);
  ASSERT_EQ(ExcelRpt_FlushAll(), 0);
  // A successful write clears the failure state. The next failure, a file where the folder was, is
  // reported afresh.
  EXPECT_FALSE(ExcelRpt_TakeWriteFailure(f));
  fs::remove_all(folder);
  std::ofstream(folder) << "a file where the folder was";
  ExcelRpt_SetCellValue(m.sheet, "A4", excelData::intT, 10);
  EXPECT_EQ(ExcelRpt_FlushAll(), excelErr::writeFailed);
  ASSERT_TRUE(ExcelRpt_TakeWriteFailure(f)) << "told again after a good write";
  EXPECT_EQ(f.error, "Not a directory");
}

TEST_F(ExcelReport, AFullFolderIsToldWithTheSystemsErrorAndKeepsTheLastGoodFile) {
  xt::SmallTmpfs small(dir);
  if (!small.mounted) GTEST_SKIP() << "no tmpfs: " << small.why;
  ExcelRpt_SetReportFolder(small.dir.c_str());
  Made m = make();
  ExcelRpt_SetCellValue(m.sheet, "A2", excelData::intT, 1);
  ASSERT_EQ(ExcelRpt_FlushAll(), 0);
  const std::string path = excelRpt::workbookPath(m.book);

  small.fill();
  // Rows 3 to 199 make the file too large for the full folder.
  for (int r = 3; r < 200; ++r) ExcelRpt_SetCellValue(m.sheet, ("A" + std::to_string(r)).c_str(), excelData::intT, r - 1);
  EXPECT_EQ(ExcelRpt_FlushAll(), excelErr::writeFailed);
  ExcelWriteFailure f;
  ASSERT_TRUE(ExcelRpt_TakeWriteFailure(f));
  EXPECT_EQ(f.path, path);
  EXPECT_EQ(f.error, "No space left on device");
  json j = xt::readXlsx(path);
  ASSERT_FALSE(j.is_null()) << "the last good file stays whole";
  // The file written earlier still holds only rows up to 2. The failed rewrite left it untouched
  // and left no temporary file.
  EXPECT_EQ(j["maxRow"], 2);
  for (const auto& e : fs::directory_iterator(small.dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();

  small.empty();
  // Once there is space, the rows kept in memory are all written. Row 199 holds 198.
  j = written(m.book);
  EXPECT_EQ(xt::cellOf(j, "A199")["value"], 198);
}

TEST_F(ExcelReport, TheFirstWriteRemovesTemporaryFilesLeftByAKilledWriter) {
  // Of these four files, only left is removed. held is kept because of the lock. other does not
  // end in .xlsx.tmp, and visible has no leading dot.
  const std::string left = dir + "/.416xx 2026-12-16 09-00-00.xlsx.tmp";
  const std::string held = dir + "/.Records 2026-12-16 09-00-01.xlsx.tmp";
  const std::string other = dir + "/.notes.tmp";
  const std::string visible = dir + "/x.xlsx.tmp";
  for (const auto& p : {left, held, other, visible}) std::ofstream(p) << "partial";
  // A running writer holds its temporary file locked.
  const int fd = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // Cleanup must leave a file that another writer holds under an exclusive flock.
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);

  Made m = make();
  written(m.book);
  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(fs::exists(held));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_TRUE(fs::exists(visible));
  ::close(fd);

  // A leftover of the workbook's own name is replaced by its next write.
  const std::string own = fs::path(excelRpt::workbookPath(m.book)).parent_path() /
                          ("." + fs::path(excelRpt::workbookPath(m.book)).filename().string() + ".tmp");
  // The file made here has the hidden temporary name of this workbook's own file.
  std::ofstream(own) << "partial";
  ExcelRpt_SetCellValue(m.sheet, "A1", excelData::intT, 1);
  written(m.book);
  EXPECT_FALSE(fs::exists(own));
}

TEST_F(ExcelReport, AFlushWaitsForTheDesktopOpener) {
  bool handedOver = false;
  excelRpt::setOpenHandler([&](const std::string&) {
    // The opener takes 200 ms. A flush that does not wait for it would see handedOver still false.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    handedOver = true;
  });
  Made m = make();
  ASSERT_EQ(ExcelRpt_FlushAll(), 0);
  EXPECT_TRUE(handedOver) << "the flush returned while the opener still ran";
  // Clears the handler so that later flushes call no lambda that refers to this test's locals.
  excelRpt::setOpenHandler(nullptr);
  (void)m;
}

TEST_F(ExcelReport, NoWritableFolderFailsTheApplication) {
  // /proc takes no new file, not even from root.
  excelRpt::setFallbackFolders({"/proc", dir + "/missing"});
  ExcelRpt_SetReportFolder("/proc");
  int app = 77;
  // On failure, the output handle keeps its old value of 77.
  EXPECT_EQ(ExcelRpt_ApplicationNew(1, &app), excelErr::cannotWrite);
  EXPECT_EQ(app, 77);
  EXPECT_EQ(ExcelRpt_ApplicationNew(1, nullptr), excelErr::nullPointer);
}

TEST_F(ExcelReport, VisibleWorkbooksOpenOnceAfterTheirFirstWrite) {
  Made shown = make(1);
  Made hidden = make(0);
  // The first write of the visible workbook opens it. Its second write and every write of the
  // hidden workbook open nothing.
  written(shown.book);
  ExcelRpt_SetCellValue(shown.sheet, "A1", excelData::intT, 1);
  ExcelRpt_SetCellValue(hidden.sheet, "A1", excelData::intT, 1);
  written(shown.book);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], excelRpt::workbookPath(shown.book));
}

TEST_F(ExcelReport, AVanishedFolderLosesNoRows) {
  const std::string folder = dir + "/sub";
  fs::create_directory(folder);
  ExcelRpt_SetReportFolder(folder.c_str());
  Made m = make();
  ExcelRpt_SetCellValue(m.sheet, "A2", excelData::intT, 1);
  ASSERT_EQ(ExcelRpt_FlushAll(), 0);
  const std::string path = excelRpt::workbookPath(m.book);

  fs::remove_all(folder);
  ExcelRpt_SetCellValue(m.sheet, "A3", excelData::intT, 2);
  // The changes stay in memory while writes fail.
  EXPECT_EQ(ExcelRpt_FlushAll(), excelErr::writeFailed);
  ExcelRpt_SetCellValue(m.sheet, "A4", excelData::intT, 3);
  EXPECT_EQ(ExcelRpt_FlushAll(), excelErr::writeFailed);

  fs::create_directory(folder);
  ExcelRpt_SetCellValue(m.sheet, "A5", excelData::intT, 4);
  json j = written(m.book);
  // Once the folder is back, the rewrite goes to the same path and holds rows 2 to 5.
  EXPECT_EQ(excelRpt::workbookPath(m.book), path);
  for (int r = 2; r <= 5; ++r) EXPECT_EQ(xt::cellOf(j, "A" + std::to_string(r))["value"], r - 1);
}

TEST_F(ExcelReport, ChangesDuringRewritesAllArrive) {
  // Rows keep coming while the writer rewrites; the last file has every row whole.
  Made m = make();
  const int rows = 3000;
  for (int r = 2; r < rows + 2; ++r) {
    const std::string ref = std::to_string(r);
    ExcelRpt_SetCellValue(m.sheet, ("A" + ref).c_str(), excelData::intT, r - 1);
    ExcelRpt_SetCellValue(m.sheet, ("B" + ref).c_str(), excelData::cString, "2026-12-16");
    // Asking for writes in the middle makes the writer rewrite while rows keep arriving.
    if (r % 500 == 0) excelRpt::requestWrite();
  }
  ASSERT_EQ(ExcelRpt_FlushAll(), 0);
  // Only rows near the end are read back. maxRow is rows + 1 because the data starts at row 2.
  json j = xt::readXlsx(excelRpt::workbookPath(m.book), rows - 5, rows + 5);
  ASSERT_FALSE(j.is_null());
  EXPECT_EQ(j["maxRow"], rows + 1);
  EXPECT_EQ(xt::cellOf(j, "A" + std::to_string(rows + 1))["value"], rows);
}

TEST(ExcelWriteTiming, CoalescesWithinTheBound) {
  const excelRpt::WriteTiming t;
  struct Case {
    double first, last, writeEnd, duration, due;
  };
  // The due time is the later of last change + 0.3 and write end + gap, but never past first
  // change + 6.0. The gap is 1.0 for a 0.1 write and 1.5 for a 0.5 write, and it tops out at 6.0.
  // The last row would give 12.0 + 6.0 = 18.0, so the cap of 16.0 applies.
  const Case cases[] = {
      {10.0, 10.0, -1, 0, 10.3},    // never written: after a short pause
      {10.0, 12.0, -1, 0, 12.3},    // changes go on: after the pause
      {10.0, 30.0, -1, 0, 16.0},    // never later than the longest delay
      {10.0, 10.0, 9.9, 0.1, 10.9}, // just written: the shortest gap
      {10.0, 10.0, 9.9, 0.5, 11.4}, // gap grows with the write's duration
      {10.0, 10.0, 9.9, 5.0, 15.9}, // up to the longest gap
      {10.0, 10.0, 9.9, 9.0, 15.9},
      {10.0, 10.0, 12.0, 5.0, 16.0},  // a long write: still bounded by the first change
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    EXPECT_NEAR(excelRpt::nextWriteTime(t, c.first, c.last, c.writeEnd, c.duration), c.due, 1e-9);
  }
}

TEST(ExcelCellText, KeepsValidTextAndMendsTheRest) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"2026-12-16", "2026-12-16"},
      {"", ""},
      {"a\tb\nc", "a\tb\nc"},
      {std::string("a\x01\x1f\x7f" "b"), "ab"},
      {"\xc2\xb0" "C", "\xc2\xb0" "C"},             // valid UTF-8 kept
      {"\xb0" "C", "\xc2\xb0" "C"},                 // a lone Latin-1 byte
      {"\xe2\x82", "\xc3\xa2"},                     // a cut sequence: its lead byte as Latin-1, the rest dropped
      {"\xed\xa0\x80", "\xc3\xad\xc2\xa0"},         // a surrogate is not a character: bytes as Latin-1
      {"\xef\xbf\xbf" "x", "x"},                    // U+FFFF: XML does not take it
      {"\xc2\x85" "x", "x"},                        // a C1 control
      {"\xfc \xc3\xa4", "\xc3\xbc \xc3\x83\xc2\xa4"},   // not UTF-8 as a whole: every byte Latin-1
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(excelRpt::cellText(cases[i].in.c_str()), cases[i].out);
  }
  // A null text gives an empty cell text.
  EXPECT_EQ(excelRpt::cellText(nullptr), "");
  // The text is cut to 32767 characters, the most a spreadsheet cell holds.
  EXPECT_EQ(excelRpt::cellText(std::string(40000, 'x').c_str()).size(), 32767u);
}

}  // namespace
