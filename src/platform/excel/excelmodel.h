// The in-memory workbook of the Excel Report library, private to it: cells, styles, rows
// in copy-on-write chunks, and the immutable snapshot the writer thread turns into a file.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace xr {

constexpr int maxRows = 1'048'576;    // the .xlsx limits
constexpr int maxColumns = 16'384;
constexpr long long maxCellsPerCall = 4'194'304;

// One cell format. Alignments hold the spreadsheet constants (0: not set); colours are
// 0xRRGGBB or -1 for none.
struct Style {
  int32_t hAlign = 0;
  int32_t vAlign = 0;
  int32_t fill = -1;
  int32_t font = -1;
  bool bold = false;
  bool operator==(const Style&) const = default;
};

enum class CellKind : uint8_t { empty, number, text };

struct Cell {
  double number = 0.0;
  std::string text;
  uint16_t style = 0;  // index into the workbook's styles; 0 is the default format
  CellKind kind = CellKind::empty;
};

struct Row {
  std::vector<Cell> cells;
  double height = -1.0;  // points; negative: the default height
};

// Rows are kept in chunks; a chunk a snapshot holds is shared and copied before the next
// change, so a snapshot never sees a change and taking one copies only pointers.
constexpr int chunkRows = 256;
struct Chunk {
  std::array<Row, chunkRows> rows;
};

struct SheetSnapshot {
  std::string name;
  std::map<int, double> widths;  // column (0-based) -> width in characters
  std::vector<std::shared_ptr<const Chunk>> chunks;  // null: no row there
};

struct BookSnapshot {
  std::vector<Style> styles;
  std::vector<SheetSnapshot> sheets;
};

// Writes the snapshot as an .xlsx file at `path`. False (and `error` set) on failure.
bool writeXlsx(const BookSnapshot& book, const std::string& path, std::string& error);

}  // namespace xr
