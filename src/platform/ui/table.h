// The table control's model, free of any toolkit: rows x columns of cells, each numeric (a
// double) or text, each with its precision, numeric format, text and background colours;
// columns with a title, a width, a cell type and the attributes new cells start with. A view
// (the Qt backend) listens to it; tests read it directly.
//
// Cells are kept by column in the types they hold (platform/ui/tablecells.h): a number is a
// double until a view formats it for the rows on screen, a text lives once in its column's
// pool, and attributes are runs of rows that share them. Filling a range allocates nothing
// per cell.
//
// The model's own methods count rows and columns from 0; the userint.h calls count from 1
// and are checked here: a row, column or range outside the table is refused with a negative
// result and nothing is written.
#pragma once

#include "platform/ui/core.h"
#include "platform/ui/tablecells.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TableModel : public std::enable_shared_from_this<TableModel> {
 public:
  // What a cell shows besides its value.
  struct CellStyle {
    int textColour = 0;
    int bgColour = 0xFFFFFF;
    int16_t precision = 2;
    int8_t format = 1;         // fmt::
    bool isText = false;
    bool operator==(const CellStyle&) const = default;
  };

  // A cell as read: a copy of its value and attributes.
  struct Cell {
    std::string text;          // text cells
    double number = 0.0;       // numeric cells
    int textColour = 0;
    int bgColour = 0xFFFFFF;
    int16_t precision = 2;
    int8_t format = 1;         // fmt::
    bool isText = false;
  };

  struct Column {
    std::string title;
    int width = 80;            // pixels
    bool isText = false;       // cell type of new cells (cellType -1)
    int precision = 2;
    int format = 1;            // fmt::
    int textColour = 0;
    int bgColour = 0xFFFFFF;
  };

  class Listener {
   public:
    virtual ~Listener() = default;
    // Rows [first, first + count) (0-based, in the new numbering) are about to come / came.
    virtual void rowsAboutToBeInserted(int /*first*/, int /*count*/) {}
    virtual void rowsInserted(int /*first*/, int /*count*/) {}
    virtual void rowsAboutToBeRemoved(int /*first*/, int /*count*/) {}
    virtual void rowsRemoved(int /*first*/, int /*count*/) {}
    virtual void columnsAboutToChange(int /*oldCount*/, int /*newCount*/) {}
    virtual void columnsChanged(int /*oldCount*/, int /*newCount*/) {}
    // Cells in rows [top, bottom] and columns [left, right] (0-based) changed.
    virtual void cellsChanged(int /*top*/, int /*left*/, int /*bottom*/, int /*right*/) {}
    virtual void headerChanged(int /*first*/, int /*last*/) {}  // titles, widths
  };

  // Most rows and columns a table holds (a larger request is refused, never allocated).
  static constexpr int maxRows = 4'000'000;
  static constexpr int maxColumns = 1024;

  TableModel();
  ~TableModel();
  TableModel(const TableModel&) = delete;
  TableModel& operator=(const TableModel&) = delete;

  // The control's "columns" member of the resource: [{title, width, type ("numeric" |
  // "string"), precision, format, textColor}], every field optional; and an optional
  // "rows" member (initial row count).
  static std::shared_ptr<TableModel> fromResource(const nlohmann::json& control);

  // The table's own control attribute (1522, the column count); any other number gives
  // uiErr::invalidAttribute and changes nothing.
  int setAttribute(int attr, const vp::Value& value);
  int getAttribute(int attr, vp::Value& value) const;

  // 0-based operations; each returns 0 or a negative uiErr code.
  int insertRows(int index, int count, int cellType);  // index == rowCount() appends
  int deleteRows(int index, int count);
  int setColumnCount(int count);
  int setNumber(int row, int col, double v);
  int setText(int row, int col, const std::string& v);
  int setCellAttribute(int row, int col, int attr, const vp::Value& v);
  int setRangeNumbers(int top, int left, int height, int width, const double* values, int order);
  int setRangeTexts(int top, int left, int height, int width, const char* const* values, int order);
  int setRangeAttribute(int top, int left, int height, int width, int attr, const vp::Value& v);
  // The range's rows turn like a ring: each moves `shift` rows up and the top `shift` come
  // in at the bottom, with their values and attributes. 0 <= shift <= height.
  int rotateRange(int top, int left, int height, int width, int shift);
  // Column attributes: 641 the title, 735, 739, 680, 690 (also on every cell of the column).
  int setColumnAttribute(int col, int attr, const vp::Value& v);

  // Reading: row and column inside the table.
  int rowCount() const { return rows_; }
  int columnCount() const { return static_cast<int>(columns_.size()); }
  Cell cell(int row, int col) const;
  CellStyle cellStyle(int row, int col) const { return cells_[static_cast<std::size_t>(col)].styles.at(row); }
  double cellNumber(int row, int col) const { return cells_[static_cast<std::size_t>(col)].numbers.at(row); }
  const Column& column(int col) const { return columns_[static_cast<std::size_t>(col)]; }
  // The text a cell shows: its text, or its number in its format and precision.
  std::string cellText(int row, int col) const;
  static std::string formatNumber(double v, int format, int precision);
  // The number that text shows, read back: the value at its format's precision (a
  // workbook copy of the table holds this, not digits the table never showed).
  static double shownNumber(double v, int format, int precision);

  void addListener(Listener* l);
  void removeListener(Listener* l);

 private:
  struct ColumnCells {
    vp::detail::NumberCells numbers;
    vp::detail::TextCells texts;
    vp::detail::RowRuns<CellStyle> styles;
  };

  bool rangeOk(int top, int left, int height, int width) const;
  CellStyle newStyle(int col, int cellType) const;
  ColumnCells newColumnCells(int col) const;
  static int applyCellAttribute(CellStyle& c, int attr, const vp::Value& v);
  // The checks and the walk of setRangeNumbers and setRangeTexts; `put` writes one value.
  template <class T, class Put>
  int setRange(int top, int left, int height, int width, const T* values, int order, Put put);
  template <class F>
  void notify(F&& f);

  std::vector<Column> columns_;
  std::vector<ColumnCells> cells_;  // one a column
  int rows_ = 0;
  std::vector<Listener*> listeners_;
};

namespace vp {
// The table model of a table control (created on first use when the loader gave it none);
// null with `err` set to uiErr::invalidPanel or uiErr::invalidControl otherwise.
TableModel* tableOf(int panel, int control, int& err);
}  // namespace vp
