// Table control model and the userint.h table calls.
#include "platform/ui/table.h"

#include "common/numeric.h"
#include "platform/ui/core_state.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

using vp::detail::exactInt;

// This is the highest precision accepted from column resources, from cell attributes and by
// formatNumber.
constexpr int maxPrecision = 15;

// A 0-based cell of the table.
bool inTable(const TableModel& t, int row, int col) {
  // Row and column are 0-based here; the userint.h calls convert from 1-based first.
  return row >= 0 && row < t.rowCount() && col >= 0 && col < t.columnCount();
}

}  // namespace

TableModel::TableModel() = default;
TableModel::~TableModel() = default;

// A control that is not an object gives an empty table with no columns or rows.
std::shared_ptr<TableModel> TableModel::fromResource(const nlohmann::json& control) {
  auto t = std::make_shared<TableModel>();
  if (!control.is_object()) return t;
  auto cols = control.find("columns");
  if (cols != control.end() && cols->is_array()) {
    for (const auto& c : *cols) {
      // Columns past maxColumns are ignored. An entry that is not an object still adds a column
      // with default settings.
      if (static_cast<int>(t->columns_.size()) >= maxColumns) break;
      Column col;
      if (c.is_object()) {
        if (auto f = c.find("title"); f != c.end() && f->is_string()) col.title = f->get<std::string>();
        if (auto f = c.find("width"); f != c.end() && f->is_number()) {
          double w = f->get<double>();
          // Width is used only within 0..10000 and is truncated, so 80.7 becomes 80; a value out
          // of range keeps the default.
          if (w >= 0 && w <= 10000) col.width = static_cast<int>(w);
        }
        if (auto f = c.find("type"); f != c.end() && f->is_string())
          col.isText = f->get<std::string>() == "string" || f->get<std::string>() == "text";
        if (auto f = c.find("precision"); f != c.end() && f->is_number()) {
          double p = f->get<double>();
          if (p >= 0 && p <= maxPrecision) col.precision = static_cast<int>(p);
        }
        if (auto f = c.find("format"); f != c.end() && f->is_number_integer()) {
          long long v = f->get<long long>();
          // Format must be an integer between fmt::general and fmt::fixedDecimal; otherwise the
          // default stays.
          if (v >= fmt::general && v <= fmt::fixedDecimal) col.format = static_cast<int>(v);
        }
        if (auto f = c.find("textColor"); f != c.end() && f->is_number_integer())
          col.textColour = static_cast<int>(f->get<long long>() & 0x1FFFFFF);
      }
      t->columns_.push_back(std::move(col));
    }
  }
  // Cells are made for every column before any rows are added, so insertRows finds one ColumnCells
  // per column.
  for (int c = 0; c < t->columnCount(); ++c) t->cells_.push_back(t->newColumnCells(c));
  if (auto r = control.find("rows"); r != control.end() && r->is_number_integer()) {
    long long n = r->get<long long>();
    // A row count outside 1..maxRows gives no rows; rows that are added take each column's own
    // default cell type (-1).
    if (n > 0 && n <= maxRows) t->insertRows(0, static_cast<int>(n), -1);
  }
  return t;
}

template <class F>
void TableModel::notify(F&& f) {
  // Calls f once for every registered listener.
  vp::detail::notifyAll(listeners_, f);
}

void TableModel::addListener(Listener* l) { vp::detail::addListener(listeners_, l); }

void TableModel::removeListener(Listener* l) { vp::detail::removeListener(listeners_, l); }

int TableModel::setAttribute(int attr, const vp::Value& value) {
  // Only numColumns can be set here. The value must be an exact integer, and setColumnCount then
  // checks its range.
  if (attr != attr::numColumns) return uiErr::invalidAttribute;
  int n = 0;
  if (!exactInt(value, n)) return uiErr::typeMismatch;
  return setColumnCount(n);
}

int TableModel::getAttribute(int attr, vp::Value& value) const {
  if (attr != attr::numColumns) return uiErr::invalidAttribute;
  value = columnCount();
  return 0;
}

// A cell type of cellType::string or cellType::numeric overrides the column's type, while -1
// follows it. Precision, format and colours always come from the column.
TableModel::CellStyle TableModel::newStyle(int col, int cellType) const {
  const Column& c = columns_[static_cast<std::size_t>(col)];
  CellStyle s;
  s.isText = cellType == cellType::string || (cellType == -1 && c.isText);
  s.precision = static_cast<int16_t>(c.precision);
  s.format = static_cast<int8_t>(c.format);
  s.textColour = c.textColour;
  s.bgColour = c.bgColour;
  return s;
}

TableModel::ColumnCells TableModel::newColumnCells(int col) const {
  ColumnCells cells;
  // Each store gets one entry per existing row, and every entry takes the column's default style.
  cells.numbers.insert(0, rows_);
  cells.texts.insert(0, rows_);
  cells.styles.insert(0, rows_, newStyle(col, -1));
  return cells;
}

int TableModel::insertRows(int index, int count, int cellType) {
  // index may equal rowCount(), which appends; cellType must be -1, numeric or string.
  if (index < 0 || index > rowCount() || count < 0) return uiErr::invalidIndex;
  if (cellType != -1 && cellType != cellType::numeric && cellType != cellType::string)
    return uiErr::invalidIndex;
  if (count == 0) return 0;
  // The check is written as a subtraction so that rowCount() + count cannot overflow; with 10
  // rows, at most maxRows - 10 more are accepted.
  if (count > maxRows - rowCount()) return uiErr::outOfMemory;
  // Listeners hear once before the change, while the table is still unchanged, and once after it;
  // inserting zero rows (above) sends neither call.
  notify([&](Listener& l) { l.rowsAboutToBeInserted(index, count); });
  for (int c = 0; c < columnCount(); ++c) {
    ColumnCells& cells = cells_[static_cast<std::size_t>(c)];
    // Every column gets the same rows at the same index, which keeps all stores of all columns
    // equal in length to rows_.
    cells.numbers.insert(index, count);
    cells.texts.insert(index, count);
    cells.styles.insert(index, count, newStyle(c, cellType));
  }
  rows_ += count;
  notify([&](Listener& l) { l.rowsInserted(index, count); });
  return 0;
}

int TableModel::deleteRows(int index, int count) {
  if (index < 0 || index > rowCount()) return uiErr::invalidIndex;
  // A count of -1 deletes to the end: with 10 rows and index 4, count becomes 6.
  if (count == -1) count = rowCount() - index;
  if (count < 0 || count > rowCount() - index) return uiErr::invalidIndex;
  // This is also reached when index equals rowCount() with a count of -1 or 0; nothing changes and
  // no listener is called.
  if (count == 0) return 0;
  notify([&](Listener& l) { l.rowsAboutToBeRemoved(index, count); });
  for (ColumnCells& cells : cells_) {
    cells.numbers.erase(index, count);
    cells.texts.erase(index, count);
    cells.styles.erase(index, count);
  }
  rows_ -= count;
  notify([&](Listener& l) { l.rowsRemoved(index, count); });
  return 0;
}

int TableModel::setColumnCount(int count) {
  if (count < 0 || count > maxColumns) return uiErr::invalidIndex;
  int old = columnCount();
  if (count == old) return 0;
  notify([&](Listener& l) { l.columnsAboutToChange(old, count); });
  // columns_ is resized first because newColumnCells reads columns_[c] for each new column's
  // default style; new columns have Column's default settings.
  columns_.resize(static_cast<std::size_t>(count));
  if (count < old) {
    // Shrinking drops the trailing columns with their cells; growing appends one ColumnCells per
    // new column.
    cells_.resize(static_cast<std::size_t>(count));
  } else {
    cells_.reserve(static_cast<std::size_t>(count));
    for (int c = old; c < count; ++c) cells_.push_back(newColumnCells(c));
  }
  notify([&](Listener& l) { l.columnsChanged(old, count); });
  return 0;
}

int TableModel::setNumber(int row, int col, double v) {
  if (!inTable(*this, row, col)) return uiErr::invalidIndex;
  ColumnCells& cells = cells_[static_cast<std::size_t>(col)];
  // Storing a number makes the cell numeric and clears any text it held.
  cells.styles.update(row, 1, [](CellStyle& s) { s.isText = false; });
  cells.numbers.set(row, v);
  cells.texts.clearRows(row, 1);
  notify([&](Listener& l) { l.cellsChanged(row, col, row, col); });
  return 0;
}

int TableModel::setText(int row, int col, const std::string& v) {
  if (!inTable(*this, row, col)) return uiErr::invalidIndex;
  ColumnCells& cells = cells_[static_cast<std::size_t>(col)];
  // A text ends at its first NUL, as the C text it came from.
  if (!cells.texts.set(row, std::string_view(v).substr(0, v.find('\0')))) return uiErr::outOfMemory;
  cells.styles.update(row, 1, [](CellStyle& s) { s.isText = true; });
  notify([&](Listener& l) { l.cellsChanged(row, col, row, col); });
  return 0;
}

// The value must be an exact integer. Precision and format are range-checked and colours are
// masked; any other attribute gives invalidAttribute.
int TableModel::applyCellAttribute(CellStyle& c, int attr, const vp::Value& v) {
  int i = 0;
  if (!exactInt(v, i)) return uiErr::typeMismatch;
  switch (attr) {
    case attr::textColor: c.textColour = i & 0x1FFFFFF; return 0;
    case attr::textBgColor: c.bgColour = i & 0x1FFFFFF; return 0;
    case attr::cellPrecision:
      if (i < 0 || i > maxPrecision) return uiErr::invalidIndex;
      c.precision = static_cast<int16_t>(i);
      return 0;
    case attr::cellNumericFormat:
      if (i < fmt::general || i > fmt::fixedDecimal) return uiErr::invalidIndex;
      c.format = static_cast<int8_t>(i);
      return 0;
    default: return uiErr::invalidAttribute;
  }
}

int TableModel::setCellAttribute(int row, int col, int attr, const vp::Value& v) {
  if (!inTable(*this, row, col)) return uiErr::invalidIndex;
  CellStyle probe;
  // The attribute is first applied to a throwaway style, so a bad attribute or value fails before
  // any cell changes; applying it to the real style afterwards cannot fail.
  int r = applyCellAttribute(probe, attr, v);
  if (r < 0) return r;
  cells_[static_cast<std::size_t>(col)].styles.update(row, 1, [&](CellStyle& s) { applyCellAttribute(s, attr, v); });
  notify([&](Listener& l) { l.cellsChanged(row, col, row, col); });
  return 0;
}

bool TableModel::rangeOk(int top, int left, int height, int width) const {
  if (top < 0 || left < 0 || height < 0 || width < 0) return false;
  // The sums are taken in long long so top + height cannot overflow int. A zero-sized range at the
  // edge, such as top == rowCount() with height 0, is accepted.
  return static_cast<long long>(top) + height <= rowCount() &&
         static_cast<long long>(left) + width <= columnCount();
}

template <class T, class Put>
int TableModel::setRange(int top, int left, int height, int width, const T* values, int order, Put put) {
  if (!rangeOk(top, left, height, width)) return uiErr::invalidIndex;
  if (order != arrayOrder::rowMajor && order != arrayOrder::columnMajor) return uiErr::invalidIndex;
  // An empty range succeeds, even with null values, and no listener is called.
  if (height == 0 || width == 0) return 0;
  if (!values) return uiErr::invalidIndex;
  // A column at a time: each value's place in the caller's array by the order.
  const std::size_t rowStep = order == arrayOrder::rowMajor ? static_cast<std::size_t>(width) : 1;
  // For example, with height 2 and width 3, row-major gives rowStep 3 and columnStep 1, so the
  // cell at row i, column c reads values[c + 3*i]. Column-major gives rowStep 1 and columnStep 2,
  // so it reads values[2*c + i].
  const std::size_t columnStep = order == arrayOrder::rowMajor ? 1 : static_cast<std::size_t>(height);
  for (int c = 0; c < width; ++c) {
    const int r = put(cells_[static_cast<std::size_t>(left + c)], top, height, values + c * columnStep, rowStep);
    if (r < 0) {
      // Columns written before the failing one stay written and are reported to listeners; the
      // rest of the range is untouched.
      if (c > 0) notify([&](Listener& l) { l.cellsChanged(top, left, top + height - 1, left + c - 1); });
      return r;
    }
  }
  notify([&](Listener& l) { l.cellsChanged(top, left, top + height - 1, left + width - 1); });
  return 0;
}

int TableModel::setRangeNumbers(int top, int left, int height, int width, const double* values,
                                int order) {
  return setRange(top, left, height, width, values, order,
                  [](ColumnCells& cells, int first, int count, const double* v, std::size_t step) {
                    // Numbers are written straight into the column's number store; each row loses
                    // any text it held and becomes numeric.
                    double* out = cells.numbers.writable() + first;
                    for (int i = 0; i < count; ++i) out[i] = v[static_cast<std::size_t>(i) * step];
                    cells.texts.clearRows(first, count);
                    cells.styles.update(first, count, [](CellStyle& s) { s.isText = false; });
                    return 0;
                  });
}

int TableModel::setRangeTexts(int top, int left, int height, int width, const char* const* values,
                              int order) {
  return setRange(top, left, height, width, values, order,
                  [](ColumnCells& cells, int first, int count, const char* const* v, std::size_t step) {
                    // The room the new texts take, a text repeated from the row before none.
                    std::size_t bytes = 0;
                    // Adds the length plus 2 for each text that differs from the text in the row
                    // before; a null pointer counts as an empty text.
                    const char* previous = "";
                    for (int i = 0; i < count; ++i) {
                      const char* text = v[static_cast<std::size_t>(i) * step];
                      if (!text) text = "";
                      if (std::strcmp(text, previous) != 0) bytes += std::strlen(text) + 2;
                      previous = text;
                    }
                    // That room is reserved in the text store before any text is set.
                    cells.texts.reserve(bytes);
                    for (int i = 0; i < count; ++i) {
                      const char* text = v[static_cast<std::size_t>(i) * step];
                      if (!cells.texts.set(first + i, text ? std::string_view(text) : std::string_view())) {
                        // Rows set before the failure are marked as text; the failing row and the
                        // rows after it keep their old contents and styles.
                        cells.styles.update(first, i, [](CellStyle& s) { s.isText = true; });
                        return uiErr::outOfMemory;
                      }
                    }
                    cells.styles.update(first, count, [](CellStyle& s) { s.isText = true; });
                    return 0;
                  });
}

int TableModel::setRangeAttribute(int top, int left, int height, int width, int attr,
                                  const vp::Value& v) {
  if (!rangeOk(top, left, height, width)) return uiErr::invalidIndex;
  CellStyle probe;
  int r = applyCellAttribute(probe, attr, v);
  if (r < 0) return r;
  // The attribute is checked even for an empty range, so a bad attribute fails there too.
  if (height == 0 || width == 0) return 0;
  for (int c = 0; c < width; ++c)
    cells_[static_cast<std::size_t>(left + c)].styles.update(top, height,
                                                            [&](CellStyle& s) { applyCellAttribute(s, attr, v); });
  notify([&](Listener& l) { l.cellsChanged(top, left, top + height - 1, left + width - 1); });
  return 0;
}

int TableModel::rotateRange(int top, int left, int height, int width, int shift) {
  // shift must lie in 0..height; a shift of 0 or of height leaves the range as it was and returns
  // without notifying.
  if (!rangeOk(top, left, height, width) || shift < 0 || shift > height) return uiErr::invalidIndex;
  if (width == 0 || shift == 0 || shift == height) return 0;
  for (int c = 0; c < width; ++c) {
    ColumnCells& cells = cells_[static_cast<std::size_t>(left + c)];
    // Numbers, texts and styles move by the same shift, so each cell keeps its value together with
    // its style.
    cells.numbers.rotate(top, height, shift);
    cells.texts.rotate(top, height, shift);
    cells.styles.rotate(top, height, shift);
  }
  notify([&](Listener& l) { l.cellsChanged(top, left, top + height - 1, left + width - 1); });
  return 0;
}

int TableModel::setColumnAttribute(int col, int attr, const vp::Value& v) {
  if (col < 0 || col >= columnCount()) return uiErr::invalidIndex;
  Column& column = columns_[static_cast<std::size_t>(col)];
  // labelText takes only a text, and listeners hear of a header change only when the title
  // actually differs.
  if (attr == attr::labelText) {
    auto s = std::get_if<std::string>(&v);
    if (!s) return uiErr::typeMismatch;
    if (column.title != *s) {
      column.title = *s;
      notify([&](Listener& l) { l.headerChanged(col, col); });
    }
    return 0;
  }
  CellStyle probe;
  int r = applyCellAttribute(probe, attr, v);
  if (r < 0) return r;
  // The checked value is kept on the column, so rows inserted later take it through newStyle.
  switch (attr) {
    case attr::textColor: column.textColour = probe.textColour; break;
    case attr::textBgColor: column.bgColour = probe.bgColour; break;
    case attr::cellPrecision: column.precision = probe.precision; break;
    case attr::cellNumericFormat: column.format = probe.format; break;
    default: break;
  }
  // Existing cells of the column get the value too, replacing any value set on a single cell; a
  // column with no rows notifies no one.
  cells_[static_cast<std::size_t>(col)].styles.update(0, rowCount(), [&](CellStyle& s) { applyCellAttribute(s, attr, v); });
  if (rowCount() > 0) notify([&](Listener& l) { l.cellsChanged(0, col, rowCount() - 1, col); });
  return 0;
}

// There is no bounds check here, so row and col must be valid 0-based indices.
TableModel::Cell TableModel::cell(int row, int col) const {
  const ColumnCells& cells = cells_[static_cast<std::size_t>(col)];
  const CellStyle s = cells.styles.at(row);
  Cell c;
  c.isText = s.isText;
  c.textColour = s.textColour;
  c.bgColour = s.bgColour;
  c.precision = s.precision;
  c.format = s.format;
  c.number = cells.numbers.at(row);
  c.text = cells.texts.at(row);
  return c;
}

std::string TableModel::formatNumber(double v, int format, int precision) {
  // NaN and infinities are written as "NaN", "Inf" and "-Inf" in every format.
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Inf" : "-Inf";
  precision = std::clamp(precision, 0, maxPrecision);
  char buf[400];  // "%.15f" of 1e308 fits
  int n = 0;
  switch (format) {
    case fmt::general: {
      // The general format uses to_chars' shortest text that reads back as the same double and
      // ignores precision.
      auto res = std::to_chars(buf, buf + sizeof buf, v);
      n = res.ec == std::errc() ? static_cast<int>(res.ptr - buf) : 0;
      break;
    }
    case fmt::scientific: n = std::snprintf(buf, sizeof buf, "%.*e", precision, v); break;
    // Any format other than general and scientific is fixed-point with `precision` decimals; for
    // example, 2.5 at precision 2 gives "2.50".
    default: n = std::snprintf(buf, sizeof buf, "%.*f", precision, v); break;
  }
  if (n < 0) n = 0;
  // snprintf returns the full length even when it truncated, so n is capped at what the buffer
  // holds.
  if (n >= static_cast<int>(sizeof buf)) n = sizeof buf - 1;
  return std::string(buf, static_cast<std::size_t>(n));
}

// The general format returns v unchanged; scientific goes through roundedAsWritten and every other
// format through roundedToDecimals, both with the clamped precision.
double TableModel::shownNumber(double v, int format, int precision) {
  precision = std::clamp(precision, 0, maxPrecision);
  switch (format) {
    case fmt::general: return v;  // the shortest form that reads back exactly
    case fmt::scientific: return roundedAsWritten(v, std::chars_format::scientific, precision);
    default: return roundedToDecimals(v, precision);
  }
}

std::string TableModel::cellText(int row, int col) const {
  const ColumnCells& cells = cells_[static_cast<std::size_t>(col)];
  const CellStyle s = cells.styles.at(row);
  // A text cell gives its stored text, and a numeric cell gives its number formatted with the
  // cell's own format and precision.
  if (s.isText) return std::string(cells.texts.at(row));
  return formatNumber(cells.numbers.at(row), s.format, s.precision);
}

// ---------------------------------------------------------------------------------------
// The userint.h calls (rows and columns from 1).

namespace vp {
// lookupControl must find a Table control on the panel. A control with no model yet gets an empty
// one, so success always yields a table.
TableModel* tableOf(int panel, int control, int& err) {
  Control* c = nullptr;
  err = detail::lookupControl(panel, control, CtrlKind::Table, c);
  if (err) return nullptr;
  if (!c->table) c->table = std::make_shared<TableModel>();
  return c->table.get();
}
}  // namespace vp

namespace {
// Runs `f` on the table of the control, or gives why there is none.
template <class F>
int onTable(int panel, int control, F&& f) {
  int err = 0;
  TableModel* t = vp::tableOf(panel, control, err);
  // Gives f's result when there is a table, and the lookup's error otherwise.
  return t ? f(*t) : err;
}

// A 1-based cell made 0-based; out-of-table numbers become -1 (refused by the model).
int zeroBased(int oneBased) { return oneBased >= 1 ? oneBased - 1 : -1; }

// A 1-based range with rectSize::toEdge sizes made 0-based and explicit; false when it
// cannot name cells of the table.
bool resolveRange(const TableModel& t, Rect r, int& top, int& left, int& height, int& width) {
  if (r.top < 1 || r.left < 1) return false;
  top = r.top - 1;
  left = r.left - 1;
  // toEdge reaches to the last row or column: with 10 rows and top 4, top becomes 3 and height
  // becomes 7.
  height = r.height == rectSize::toEdge ? t.rowCount() - top : r.height;
  width = r.width == rectSize::toEdge ? t.columnCount() - left : r.width;
  // A range starting past the table gets a negative toEdge size and is refused here; explicit
  // sizes are left to the model to check.
  return height >= 0 && width >= 0;
}
}  // namespace

Point MakePoint(int x, int y) { return Point{x, y}; }
Rect MakeRect(int top, int left, int height, int width) { return Rect{top, left, height, width}; }

int InsertTableRows(int panel, int control, int index, int numberOfRows, int cellType) {
  return onTable(panel, control, [&](TableModel& t) -> int {
    // An index of -1 appends after the last row; otherwise index 1 inserts before the first row.
    if (index != -1 && index < 1) return uiErr::invalidIndex;
    int at = index == -1 ? t.rowCount() : index - 1;
    return t.insertRows(at, numberOfRows, cellType);
  });
}

int DeleteTableRows(int panel, int control, int index, int numberOfRows) {
  return onTable(panel, control, [&](TableModel& t) -> int {
    if (index < 1) return uiErr::invalidIndex;
    // numberOfRows is passed on unchanged, so -1 deletes from index to the last row.
    return t.deleteRows(index - 1, numberOfRows);
  });
}

int GetNumTableRows(int panel, int control, int* rows) {
  return onTable(panel, control, [&](TableModel& t) -> int {
    // A null rows pointer is allowed, and the call then only checks the control.
    if (rows) *rows = t.rowCount();
    return 0;
  });
}

int SetTableCellVal(int panel, int control, Point cell, int value) {
  // An int is stored as a double, so the cell becomes numeric.
  return SetTableCellVal(panel, control, cell, static_cast<double>(value));
}

int SetTableCellVal(int panel, int control, Point cell, double value) {
  return onTable(panel, control, [&](TableModel& t) -> int {
    // Point x is the column and y is the row, both 1-based.
    return t.setNumber(zeroBased(cell.y), zeroBased(cell.x), value);
  });
}

int SetTableCellVal(int panel, int control, Point cell, const char* value) {
  return onTable(panel, control, [&](TableModel& t) -> int {
    // A null text stores an empty text.
    return t.setText(zeroBased(cell.y), zeroBased(cell.x), value ? value : "");
  });
}

int GetTableCellVal(int panel, int control, Point cell, double* value) {
  return onTable(panel, control, [&](TableModel& t) -> int {
    int r = zeroBased(cell.y), c = zeroBased(cell.x);
    if (!inTable(t, r, c)) return uiErr::invalidIndex;
    // Only numeric cells can be read as numbers; a text cell gives typeMismatch and leaves *value
    // unchanged.
    if (t.cellStyle(r, c).isText) return uiErr::typeMismatch;
    if (value) *value = t.cellNumber(r, c);
    return 0;
  });
}

int GetTableCellVal(int panel, int control, Point cell, char* value, std::size_t capacity) {
  return onTable(panel, control, [&](TableModel& t) -> int {
    int r = zeroBased(cell.y), c = zeroBased(cell.x);
    if (!inTable(t, r, c)) return uiErr::invalidIndex;
    if (value && capacity > 0) {
      // Any cell can be read as text, with numbers formatted as cellText formats them. The copy is
      // cut to capacity - 1 characters and always ends with NUL; with no buffer or a capacity of 0
      // nothing is written, but the call still succeeds.
      std::string s = t.cellText(r, c);
      std::size_t n = std::min(s.size(), capacity - 1);
      s.copy(value, n);
      value[n] = '\0';
    }
    return 0;
  });
}

int SetTableCellAttribute(int panel, int control, Point cell, int attribute, int value) {
  return onTable(panel, control, [&](TableModel& t) -> int {
    return t.setCellAttribute(zeroBased(cell.y), zeroBased(cell.x), attribute, vp::Value{value});
  });
}

int SetTableCellRangeVals(int panel, int control, Rect range, const double* values, int order) {
  return onTable(panel, control, [&](TableModel& t) -> int {
    int top, left, height, width;
    if (!resolveRange(t, range, top, left, height, width)) return uiErr::invalidIndex;
    return t.setRangeNumbers(top, left, height, width, values, order);
  });
}

int SetTableCellRangeVals(int panel, int control, Rect range, const char* const* values, int order) {
  return onTable(panel, control, [&](TableModel& t) -> int {
    int top, left, height, width;
    if (!resolveRange(t, range, top, left, height, width)) return uiErr::invalidIndex;
    return t.setRangeTexts(top, left, height, width, values, order);
  });
}

int SetTableCellRangeAttribute(int panel, int control, Rect range, int attribute, int value) {
  return onTable(panel, control, [&](TableModel& t) -> int {
    int top, left, height, width;
    if (!resolveRange(t, range, top, left, height, width)) return uiErr::invalidIndex;
    return t.setRangeAttribute(top, left, height, width, attribute, vp::Value{value});
  });
}

int RotateTableCellRange(int panel, int control, Rect range, int shift) {
  return onTable(panel, control, [&](TableModel& t) -> int {
    int top, left, height, width;
    if (!resolveRange(t, range, top, left, height, width)) return uiErr::invalidIndex;
    return t.rotateRange(top, left, height, width, shift);
  });
}

int SetTableColumnAttribute(int panel, int control, int column, int attribute, int value) {
  return onTable(panel, control, [&](TableModel& t) -> int {
    return t.setColumnAttribute(zeroBased(column), attribute, vp::Value{value});
  });
}

int SetTableColumnAttribute(int panel, int control, int column, int attribute, const char* value) {
  return onTable(panel, control, [&](TableModel& t) -> int {
    // A null text sets an empty title or value.
    return t.setColumnAttribute(zeroBased(column), attribute, vp::Value{std::string(value ? value : "")});
  });
}
