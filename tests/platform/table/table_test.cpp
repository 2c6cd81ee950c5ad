// The table control's model through the userint.h calls: rows, cells, ranges, column
// attributes, the column count, number formats, and the refusals that keep every write
// inside the table.
#include "platform/ui/table.h"
#include "../../support/test_backend.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Panel 6 holds table control 2 with five columns (numeric with precision 0, two string columns,
// two numeric with precision 1) and control 3, a numeric control that is not a table.
const char* kResource = R"json({
  "panels": [{
    "id": 6, "title": "Data", "width": 800, "height": 600,
    "controls": [
      {"id": 2, "kind": "table", "label": "", "top": 0, "left": 0, "width": 700, "height": 500,
       "columns": [
         {"title": "No.", "width": 60, "type": "numeric", "precision": 0},
         {"title": "Date", "width": 90, "type": "string"},
         {"title": "Time", "width": 80, "type": "string"},
         {"title": "Temp.(oC)", "width": 80, "type": "numeric", "precision": 1},
         {"title": "RH(%)", "width": 80, "type": "numeric", "precision": 1}
       ]},
      {"id": 3, "kind": "numeric", "label": "N", "top": 520, "left": 0, "width": 60, "height": 20}
    ]
  }]
})json";

class Table : public ::testing::Test {
 protected:
  void SetUp() override {
    vt::installTestBackend();
    vt::writeResourceFixture(kResource);
    // The backend is installed and the resource written before the panel is loaded.
    panel = LoadPanel(0, "Vetra.uir", 6);
    ASSERT_GT(panel, 0);
    vp::Control* c = vp::findControl(panel, 2);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->table, nullptr);
    // t points into the control's own table model, so it is valid only until TearDown resets the
    // interface.
    t = c->table.get();
  }
  void TearDown() override { vp::resetUserInterface(); }
  int rows() {
    // n stays -1 if the call fails, and the EXPECT reports the failure.
    int n = -1;
    EXPECT_EQ(GetNumTableRows(panel, 2, &n), 0);
    return n;
  }
  std::string text(int col, int row) {
    char buf[64] = "?";
    // Points are (column, row) and start at 1. "?" shows up in the result if the call wrote
    // nothing.
    EXPECT_EQ(GetTableCellVal(panel, 2, MakePoint(col, row), buf, sizeof buf), 0);
    return buf;
  }
  // One live sample's row, as the program writes it.
  void appendSample(int r, double temp, double rh) {
    // Index -1 appends and type -1 takes each column's type. The new row is r, since rows are
    // appended in order.
    InsertTableRows(panel, 2, -1, 1, -1);
    SetTableCellVal(panel, 2, MakePoint(1, r), r);
    SetTableCellVal(panel, 2, MakePoint(2, r), "2024-06-15");
    SetTableCellVal(panel, 2, MakePoint(3, r), "08:30:00");
    SetTableCellVal(panel, 2, MakePoint(4, r), temp);
    SetTableCellVal(panel, 2, MakePoint(5, r), rh);
  }
  int panel = 0;
  TableModel* t = nullptr;
};

// Logs every listener notification as a short text, so tests can compare their order. Indexes in
// these calls start at 0.
struct Recorder : TableModel::Listener {
  std::vector<std::string> log;
  void rowsAboutToBeInserted(int f, int n) override { log.push_back("ins? " + std::to_string(f) + "," + std::to_string(n)); }
  void rowsInserted(int f, int n) override { log.push_back("ins " + std::to_string(f) + "," + std::to_string(n)); }
  void rowsAboutToBeRemoved(int f, int n) override { log.push_back("del? " + std::to_string(f) + "," + std::to_string(n)); }
  void rowsRemoved(int f, int n) override { log.push_back("del " + std::to_string(f) + "," + std::to_string(n)); }
  void columnsChanged(int a, int b) override { log.push_back("cols " + std::to_string(a) + "," + std::to_string(b)); }
  void cellsChanged(int t, int l, int b, int r) override {
    log.push_back("cells " + std::to_string(t) + "," + std::to_string(l) + "," + std::to_string(b) + "," + std::to_string(r));
  }
  void headerChanged(int f, int l) override { log.push_back("head " + std::to_string(f) + "," + std::to_string(l)); }
};

TEST_F(Table, CallsRefuseWhatIsNotATable) {
  struct Case { int panel, control, expected; };
  // Panel 9999 does not exist, control 44 does not exist, and control 3 exists but is not a table.
  // The last two both give invalidControl.
  const Case cases[] = {{9999, 2, uiErr::invalidPanel}, {panel, 44, uiErr::invalidControl},
                        {panel, 3, uiErr::invalidControl}};
  const double d[1] = {1};
  const char* s[1] = {"x"};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const Case& k = cases[i];
    int n = 0;
    double v = 0;
    char buf[8];
    EXPECT_EQ(InsertTableRows(k.panel, k.control, -1, 1, -1), k.expected);
    EXPECT_EQ(DeleteTableRows(k.panel, k.control, 1, -1), k.expected);
    EXPECT_EQ(GetNumTableRows(k.panel, k.control, &n), k.expected);
    EXPECT_EQ(SetTableCellVal(k.panel, k.control, MakePoint(1, 1), 1.0), k.expected);
    EXPECT_EQ(SetTableCellVal(k.panel, k.control, MakePoint(1, 1), "x"), k.expected);
    EXPECT_EQ(GetTableCellVal(k.panel, k.control, MakePoint(1, 1), &v), k.expected);
    EXPECT_EQ(GetTableCellVal(k.panel, k.control, MakePoint(1, 1), buf, sizeof buf), k.expected);
    EXPECT_EQ(SetTableCellAttribute(k.panel, k.control, MakePoint(1, 1), attr::textColor, 0), k.expected);
    EXPECT_EQ(SetTableCellRangeVals(k.panel, k.control, MakeRect(1, 1, 1, 1), d, 0), k.expected);
    EXPECT_EQ(SetTableCellRangeVals(k.panel, k.control, MakeRect(1, 1, 1, 1), s, 0), k.expected);
    EXPECT_EQ(SetTableCellRangeAttribute(k.panel, k.control, MakeRect(1, 1, 1, 1), attr::cellPrecision, 1), k.expected);
    EXPECT_EQ(SetTableColumnAttribute(k.panel, k.control, 1, attr::labelText, "T"), k.expected);
  }
  // None of the refused calls inserted a row.
  EXPECT_EQ(rows(), 0);
}

TEST_F(Table, ResourceColumnsAndAppendedRows) {
  // column() counts from 0, so column(1) is the string column titled "Date".
  EXPECT_EQ(t->columnCount(), 5);
  EXPECT_EQ(t->column(0).title, "No.");
  EXPECT_EQ(t->column(0).width, 60);
  EXPECT_TRUE(t->column(1).isText);
  int n = 0;
  EXPECT_EQ(GetCtrlAttribute(panel, 2, attr::numColumns, &n), 0);
  EXPECT_EQ(n, 5);

  appendSample(1, 21.456, 55.0);
  appendSample(2, -3.0, 100.0);
  EXPECT_EQ(rows(), 2);
  EXPECT_EQ(text(1, 1), "1");
  EXPECT_EQ(text(2, 1), "2024-06-15");
  // The text is rounded to the column's precision, while the numeric get returns the stored 21.456
  // unchanged.
  EXPECT_EQ(text(4, 1), "21.5");   // the column's precision 1
  EXPECT_EQ(text(4, 2), "-3.0");
  double v = 0;
  EXPECT_EQ(GetTableCellVal(panel, 2, MakePoint(4, 1), &v), 0);
  EXPECT_EQ(v, 21.456);
  // Reading a text cell as a number is refused with typeMismatch.
  EXPECT_EQ(GetTableCellVal(panel, 2, MakePoint(2, 1), &v), uiErr::typeMismatch);
  // Cell type -1 takes the column's type; 0 and 1 force numeric or text.
  EXPECT_FALSE(t->cell(0, 0).isText);
  // cell(row, column) counts from 0, so cell(2, 0) is the third row's first column. The string row
  // type makes it text even in the numeric column.
  EXPECT_TRUE(t->cell(0, 1).isText);
  InsertTableRows(panel, 2, -1, 1, cellType::string);
  EXPECT_TRUE(t->cell(2, 0).isText);
}

TEST_F(Table, InsertAndDeleteRowsAtPositions) {
  InsertTableRows(panel, 2, -1, 3, -1);
  for (int r = 1; r <= 3; ++r) SetTableCellVal(panel, 2, MakePoint(1, r), r * 10);
  // Trace: 10,20,30 becomes blank,10,20,30, then blank,10,20,30,blank after inserting at row 5
  // (rows + 1).
  EXPECT_EQ(InsertTableRows(panel, 2, 1, 1, -1), 0);   // before the first row
  EXPECT_EQ(InsertTableRows(panel, 2, 5, 1, -1), 0);   // after the last: rows + 1
  EXPECT_EQ(rows(), 5);
  EXPECT_EQ(text(1, 2), "10");
  EXPECT_EQ(text(1, 4), "30");
  EXPECT_EQ(DeleteTableRows(panel, 2, 2, 2), 0);       // rows 10 and 20
  EXPECT_EQ(rows(), 3);
  EXPECT_EQ(text(1, 2), "30");
  // With blank,30,blank, a count of -1 deletes from row 2 to the end.
  EXPECT_EQ(DeleteTableRows(panel, 2, 2, -1), 0);      // to the end
  EXPECT_EQ(rows(), 1);
  EXPECT_EQ(DeleteTableRows(panel, 2, 1, -1), 0);
  EXPECT_EQ(rows(), 0);
  // Emptying an empty table, inserting no rows: harmless, as a refill of an empty store does.
  EXPECT_EQ(DeleteTableRows(panel, 2, 1, -1), 0);
  EXPECT_EQ(InsertTableRows(panel, 2, -1, 0, -1), 0);
  EXPECT_EQ(rows(), 0);
}

TEST_F(Table, RowRefusalsChangeNothing) {
  InsertTableRows(panel, 2, -1, 3, -1);
  struct Ins { int index, count, type; };
  // With 3 rows, only -1 or 1 to 4 are valid insert indexes. A negative count, type 7 and an
  // INT_MAX count are refused too.
  for (Ins k : {Ins{0, 1, -1}, Ins{5, 1, -1}, Ins{-2, 1, -1}, Ins{INT_MIN, 1, -1}, Ins{1, -1, -1},
                Ins{1, 1, 7}, Ins{-1, INT_MAX, -1}})
    EXPECT_LT(InsertTableRows(panel, 2, k.index, k.count, k.type), 0) << k.index << " " << k.count;
  struct Del { int index, count; };
  // Deletes outside rows 1 to 3 are refused: those that run past row 3, a count of -2 (only -1
  // means to the end), and the INT_MIN and INT_MAX cases.
  for (Del k : {Del{0, 1}, Del{5, 1}, Del{2, 3}, Del{1, -2}, Del{INT_MIN, 1}, Del{2, INT_MAX}})
    EXPECT_LT(DeleteTableRows(panel, 2, k.index, k.count), 0) << k.index << " " << k.count;
  EXPECT_EQ(rows(), 3);
}

TEST_F(Table, CellRefusalsOutsideTheTable) {
  InsertTableRows(panel, 2, -1, 2, -1);
  // With 5 columns and 2 rows, each point falls outside columns 1 to 5 or rows 1 to 2, including
  // the integer extremes.
  const Point bad[] = {{0, 1}, {1, 0}, {6, 1}, {1, 3}, {-1, -1}, {INT_MIN, 1}, {1, INT_MIN}, {INT_MAX, INT_MAX}};
  for (Point p : bad) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    double v;
    char buf[8];
    EXPECT_LT(SetTableCellVal(panel, 2, p, 1.0), 0);
    EXPECT_LT(SetTableCellVal(panel, 2, p, "x"), 0);
    EXPECT_LT(GetTableCellVal(panel, 2, p, &v), 0);
    EXPECT_LT(GetTableCellVal(panel, 2, p, buf, sizeof buf), 0);
    EXPECT_LT(SetTableCellAttribute(panel, 2, p, attr::cellPrecision, 1), 0);
  }
}

TEST_F(Table, NumberFormats) {
  struct Case { double v; int format, precision; const char* expected; };
  const Case cases[] = {
      {21.456, fmt::fixed, 1, "21.5"},     {21.456, fmt::fixedDecimal, 2, "21.46"},
      {400, fmt::fixed, 0, "400"},         {0.125, fmt::general, 0, "0.125"},
      {1234.5, fmt::scientific, 2, "1.23e+03"}, {-0.04, fmt::fixed, 1, "-0.0"},
      {NAN, fmt::fixed, 1, "NaN"},         {INFINITY, fmt::fixed, 1, "Inf"},
      {1e300, fmt::fixed, 15, nullptr},    // long, but bounded
      {2.5, fmt::fixed, 99, "2.500000000000000"},  // precision held to 15
  };
  for (const Case& k : cases) {
    // formatNumber is static, so it needs no cell.
    std::string s = TableModel::formatNumber(k.v, k.format, k.precision);
    if (k.expected) EXPECT_EQ(s, k.expected) << k.v;
    else EXPECT_GT(s.size(), 300u);
  }
}

TEST_F(Table, CellAttributes) {
  appendSample(1, 21.456, 55.04);
  EXPECT_EQ(SetTableCellAttribute(panel, 2, MakePoint(5, 1), attr::cellPrecision, 0), 0);
  EXPECT_EQ(text(5, 1), "55");
  EXPECT_EQ(SetTableCellAttribute(panel, 2, MakePoint(5, 1), attr::cellNumericFormat, fmt::scientific), 0);
  // Scientific format at the cell's precision 0 rounds 55.04 to 6 × 10^1.
  EXPECT_EQ(text(5, 1), "6e+01");
  EXPECT_EQ(SetTableCellAttribute(panel, 2, MakePoint(4, 1), attr::textColor, 0xFF0000), 0);
  // Point (4, 1) is cell(0, 3).
  EXPECT_EQ(t->cell(0, 3).textColour, 0xFF0000);
  EXPECT_EQ(SetTableCellAttribute(panel, 2, MakePoint(4, 1), attr::cellPrecision, -1), uiErr::invalidIndex);
  EXPECT_EQ(SetTableCellAttribute(panel, 2, MakePoint(4, 1), attr::cellNumericFormat, 9), uiErr::invalidIndex);
  // An attribute that is not a cell attribute gives invalidAttribute. The refusals above leave
  // cell (4, 1) as it was.
  EXPECT_EQ(SetTableCellAttribute(panel, 2, MakePoint(4, 1), attr::dimmed, 1), uiErr::invalidAttribute);
  EXPECT_EQ(text(4, 1), "21.5");
}

TEST_F(Table, RangeFillsOneColumnPerCall) {
  const int n = 1000;
  InsertTableRows(panel, 2, -1, n, -1);
  std::vector<double> no(n), temp(n);
  std::vector<std::string> dates(n);
  std::vector<const char*> datePtr(n);
  for (int i = 0; i < n; ++i) {
    no[i] = i + 1;
    temp[i] = 20 + i * 0.01;
    dates[i] = "2024-06-" + std::to_string(10 + i % 20);
    datePtr[i] = dates[i].c_str();
  }
  // MakeRect takes top row, left column, height and width, so (1, 1, n, 1) is column 1 across all
  // n rows. With one column, order 0 makes no difference.
  EXPECT_EQ(SetTableCellRangeVals(panel, 2, MakeRect(1, 1, n, 1), no.data(), 0), 0);
  EXPECT_EQ(SetTableCellRangeVals(panel, 2, MakeRect(1, 2, n, 1), datePtr.data(), 0), 0);
  EXPECT_EQ(SetTableCellRangeVals(panel, 2, MakeRect(1, 4, n, 1), temp.data(), 0), 0);
  EXPECT_EQ(SetTableCellRangeAttribute(panel, 2, MakeRect(1, 4, n, 1), attr::cellPrecision, 2), 0);
  EXPECT_EQ(text(1, n), "1000");
  // Row 3 is i = 2, so its day is 10 + 2.
  EXPECT_EQ(text(2, 3), "2024-06-12");
  // Row 101 is i = 100: 20 + 100 × 0.01 = 21, shown with precision 2.
  EXPECT_EQ(text(4, 101), "21.00");
}

TEST_F(Table, RangeOrderAndEdges) {
  InsertTableRows(panel, 2, -1, 2, cellType::numeric);
  const double v[4] = {1, 2, 3, 4};
  // Row-major fills row 1 first: (0,3)=1, (0,4)=2, (1,3)=3.
  EXPECT_EQ(SetTableCellRangeVals(panel, 2, MakeRect(1, 4, 2, 2), v, arrayOrder::rowMajor), 0);
  EXPECT_EQ(t->cell(0, 3).number, 1);
  EXPECT_EQ(t->cell(0, 4).number, 2);
  EXPECT_EQ(t->cell(1, 3).number, 3);
  // Column-major fills column 4 first: (0,3)=1, (1,3)=2, (0,4)=3.
  EXPECT_EQ(SetTableCellRangeVals(panel, 2, MakeRect(1, 4, 2, 2), v, arrayOrder::columnMajor), 0);
  EXPECT_EQ(t->cell(1, 3).number, 2);
  EXPECT_EQ(t->cell(0, 4).number, 3);
  // To the edge: rows 1..2 of column 5.
  const double w[2] = {7, 8};
  // toEdge as height runs from row 1 to the last row, 2, so w[1] lands in row 2.
  EXPECT_EQ(SetTableCellRangeVals(panel, 2, MakeRect(1, 5, rectSize::toEdge, 1), w, 0), 0);
  EXPECT_EQ(t->cell(1, 4).number, 8);
  // An empty range writes nothing and is no error.
  EXPECT_EQ(SetTableCellRangeVals(panel, 2, MakeRect(1, 1, 0, 1), v, 0), 0);
}

TEST_F(Table, RangeRefusalsWriteNothing) {
  InsertTableRows(panel, 2, -1, 3, cellType::numeric);
  std::vector<double> big(64, 9.0);
  const char* texts[64] = {};
  // With 3 rows and 5 columns, each rectangle starts outside the table, runs past row 3 or column
  // 5, has a negative size, or reaches past the limits with INT_MAX and INT_MIN.
  const Rect bad[] = {
      {0, 1, 1, 1},        {1, 0, 1, 1},        {1, 1, 4, 1},  // one row past the end
      {3, 1, 2, 1},        {1, 5, 1, 2},        {1, 6, 1, 1},
      {1, 1, -3, 1},       {1, 1, 1, -1},       {INT_MAX, 1, INT_MAX, 1},
      {2, 1, INT_MAX, 1},  {INT_MIN, 1, 1, 1},
  };
  for (std::size_t i = 0; i < std::size(bad); ++i) {
    SCOPED_TRACE(i);
    EXPECT_LT(SetTableCellRangeVals(panel, 2, bad[i], big.data(), 0), 0);
    EXPECT_LT(SetTableCellRangeVals(panel, 2, bad[i], texts, 0), 0);
    EXPECT_LT(SetTableCellRangeAttribute(panel, 2, bad[i], attr::cellPrecision, 5), 0);
  }
  EXPECT_LT(SetTableCellRangeVals(panel, 2, MakeRect(1, 1, 1, 1), static_cast<const double*>(nullptr), 0), 0);
  // Array order 7 is refused.
  EXPECT_LT(SetTableCellRangeVals(panel, 2, MakeRect(1, 1, 1, 1), big.data(), 7), 0);
  // No cell holds 9 or precision 5, so none of the refused calls wrote anything.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 5; ++c) {
      EXPECT_EQ(t->cell(r, c).number, 0.0);
      EXPECT_NE(t->cell(r, c).precision, 5);
    }
  // A null entry of a text array is the empty text.
  EXPECT_EQ(SetTableCellRangeVals(panel, 2, MakeRect(1, 2, 3, 1), texts, 0), 0);
  EXPECT_EQ(text(2, 1), "");
}

TEST_F(Table, ColumnAttributesReachEveryCellAndNewRows) {
  appendSample(1, 21.456, 55.04);
  EXPECT_EQ(SetTableColumnAttribute(panel, 2, 4, attr::labelText, "Temp.(oF)"), 0);
  EXPECT_EQ(t->column(3).title, "Temp.(oF)");
  EXPECT_EQ(SetTableColumnAttribute(panel, 2, 5, attr::cellPrecision, 3), 0);
  // The column's precision reaches the existing row 1 as well as row 2, appended afterwards.
  EXPECT_EQ(text(5, 1), "55.040");
  appendSample(2, 0, 1);
  EXPECT_EQ(text(5, 2), "1.000");
  EXPECT_EQ(SetTableColumnAttribute(panel, 2, 5, attr::textColor, 0x0000FF), 0);
  EXPECT_EQ(t->cell(1, 4).textColour, 0x0000FF);
  EXPECT_EQ(SetTableColumnAttribute(panel, 2, 0, attr::labelText, "x"), uiErr::invalidIndex);
  EXPECT_EQ(SetTableColumnAttribute(panel, 2, 6, attr::labelText, "x"), uiErr::invalidIndex);
  EXPECT_EQ(SetTableColumnAttribute(panel, 2, INT_MIN, attr::labelText, "x"), uiErr::invalidIndex);
  // labelText needs a text value, so an integer gives typeMismatch.
  EXPECT_EQ(SetTableColumnAttribute(panel, 2, 1, attr::labelText, 5), uiErr::typeMismatch);
}

TEST_F(Table, ColumnCountGrowsAndShrinksEveryRow) {
  appendSample(1, 21.4, 55);
  EXPECT_EQ(SetCtrlAttribute(panel, 2, attr::numColumns, 6), 0);
  EXPECT_EQ(t->columnCount(), 6);
  EXPECT_EQ(SetTableCellVal(panel, 2, MakePoint(6, 1), 400.0), 0);
  EXPECT_EQ(SetTableColumnAttribute(panel, 2, 6, attr::labelText, "CO2(ppm)"), 0);
  // Shrinking back to 5 removes column 6 from every row. The other cells keep their values.
  EXPECT_EQ(SetCtrlAttribute(panel, 2, attr::numColumns, 5), 0);
  EXPECT_LT(SetTableCellVal(panel, 2, MakePoint(6, 1), 1.0), 0);
  EXPECT_EQ(text(5, 1), "55.0");
  // -1 and 1 << 30 are refused, and the count stays 5.
  EXPECT_LT(SetCtrlAttribute(panel, 2, attr::numColumns, -1), 0);
  EXPECT_LT(SetCtrlAttribute(panel, 2, attr::numColumns, 1 << 30), 0);
  EXPECT_EQ(t->columnCount(), 5);
  // Unknown attributes are the control's, not the table's.
  EXPECT_EQ(t->setAttribute(attr::dimmed, 1), uiErr::invalidAttribute);
}

TEST_F(Table, ListenerSeesAppendsAndWrites) {
  Recorder rec;
  t->addListener(&rec);
  appendSample(1, 1, 2);
  DeleteTableRows(panel, 2, 1, -1);
  SetCtrlAttribute(panel, 2, attr::numColumns, 6);
  SetTableColumnAttribute(panel, 2, 6, attr::labelText, "X");
  t->removeListener(&rec);
  // The log holds: the insert of row 0 before and after, five single-cell changes given as top,
  // left, bottom, right, the delete before and after, the column count going from 5 to 6, and the
  // header change of column index 5.
  const std::vector<std::string> expected = {
      "ins? 0,1", "ins 0,1", "cells 0,0,0,0", "cells 0,1,0,1", "cells 0,2,0,2", "cells 0,3,0,3",
      "cells 0,4,0,4", "del? 0,1", "del 0,1", "cols 5,6", "head 5,5"};
  EXPECT_EQ(rec.log, expected);
}

// A rotation moves the rows of its range with their attributes and leaves the other
// columns; a range outside the table or a shift beyond its height is refused.
TEST_F(Table, RotatedRangeMovesRowsUpAndRefusesWhatItCannotTurn) {
  // Rows 1 to 4 get temperatures 10, 20, 30 and 40 in column 4. Row 1's temperature is then
  // coloured red.
  for (int r = 1; r <= 4; ++r) appendSample(r, r * 10.0, r);
  SetTableCellAttribute(panel, 2, MakePoint(4, 1), attr::textColor, 0xFF0000);
  SetTableCellVal(panel, 2, MakePoint(3, 2), "later");
  // The refused cases are: a shift of -1, a shift of 5 (beyond a height of 4), top row 0, rows 2
  // to 5, width 5 from column 2 (reaching column 6), height -1, and top INT_MAX.
  const struct { Rect range; int shift; } bad[] = {
      {{1, 2, 4, 4}, -1}, {{1, 2, 4, 4}, 5}, {{0, 2, 4, 4}, 1}, {{2, 2, 4, 4}, 1}, {{1, 2, 4, 5}, 1},
      {{1, 2, -1, 4}, 0}, {{INT_MAX, 1, 2, 1}, 1},
  };
  for (std::size_t i = 0; i < std::size(bad); ++i)
    EXPECT_LT(RotateTableCellRange(panel, 2, bad[i].range, bad[i].shift), 0) << i;
  EXPECT_EQ(text(4, 1), "10.0");

  // Columns 2 to the edge over every row turn up by one. Row 1 takes row 2's cells and row 4 gets
  // old row 1's, red colour included.
  EXPECT_EQ(RotateTableCellRange(panel, 2, MakeRect(1, 2, rectSize::toEdge, rectSize::toEdge), 1), 0);
  const char* temps[] = {"20.0", "30.0", "40.0", "10.0"};
  for (int r = 1; r <= 4; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(text(1, r), std::to_string(r));  // the first column stays
    EXPECT_EQ(text(4, r), temps[r - 1]);
    EXPECT_EQ(t->cell(r - 1, 3).textColour, r == 4 ? 0xFF0000 : 0);
  }
  // "later" was in row 2, column 3, so the turn moves it to row 1.
  EXPECT_EQ(text(3, 1), "later");
  // Turning by 0 or by the whole height changes nothing.
  EXPECT_EQ(RotateTableCellRange(panel, 2, MakeRect(1, 2, 4, 4), 0), 0);
  EXPECT_EQ(RotateTableCellRange(panel, 2, MakeRect(1, 2, 4, 4), 4), 0);
  // Row 1 still shows 20.0, so turns of 0 and 4 moved nothing.
  EXPECT_EQ(text(4, 1), "20.0");
}

TEST_F(Table, SixtyFourThousandRows) {
  for (int r = 1; r <= 64000; ++r) appendSample(r, r * 0.1, 50);
  EXPECT_EQ(rows(), 64000);
  EXPECT_EQ(text(1, 64000), "64000");
  EXPECT_EQ(text(4, 64000), "6400.0");
}

TEST_F(Table, GetTextCutsToCapacity) {
  appendSample(1, 1, 2);
  char small[5] = "zzzz";
  EXPECT_EQ(GetTableCellVal(panel, 2, MakePoint(2, 1), small, sizeof small), 0);
  // A 5-byte buffer keeps four characters and the terminator, so the text is cut to its first four
  // characters.
  EXPECT_STREQ(small, "2024");
}

TEST(TableResource, ReadsColumnsLeniently) {
  // The columns are an object, a bare number and an object with a negative width and precision 99.
  // All three become columns: the bad width falls back to 80 and the precision to 2. "rows"
  // creates 4 rows.
  auto t = TableModel::fromResource(nlohmann::json::parse(R"({"columns": [
      {"title": "A", "precision": 3, "type": "string"}, 5, {"width": -9, "precision": 99}],
      "rows": 4})"));
  ASSERT_EQ(t->columnCount(), 3);
  EXPECT_EQ(t->column(0).precision, 3);
  EXPECT_TRUE(t->column(0).isText);
  EXPECT_EQ(t->column(2).width, 80);
  EXPECT_EQ(t->column(2).precision, 2);
  EXPECT_EQ(t->rowCount(), 4);
  // A "columns" value that is not an array gives a table with no columns rather than a failure.
  auto none = TableModel::fromResource(nlohmann::json::parse(R"({"columns": "x"})"));
  EXPECT_EQ(none->columnCount(), 0);
}

}  // namespace
