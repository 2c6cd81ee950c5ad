// Turns a workbook snapshot into an .xlsx file with libxlsxwriter. Runs on the writer
// thread only, on data nobody else changes.
//
// Constant-memory mode: rows go out in order, so each sheet's widths are set first and
// each row's height before its cells, as that mode requires.
#include "platform/excel/excelmodel.h"

#include <xlsxwriter.h>

#include <cmath>
#include <vector>

namespace xr {
namespace {

lxw_color_t lxwColour(int32_t rgb) {
  // libxlsxwriter reads 0 as "no colour"; black has its own value.
  return rgb == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : static_cast<lxw_color_t>(rgb);
}

uint8_t horizontal(int32_t v) {
  switch (v) {
    case -4108: return LXW_ALIGN_CENTER;
    case -4131: return LXW_ALIGN_LEFT;
    case -4152: return LXW_ALIGN_RIGHT;
    case -4130: return LXW_ALIGN_JUSTIFY;
    default: return LXW_ALIGN_NONE;
  }
}

uint8_t vertical(int32_t v) {
  switch (v) {
    case -4108: return LXW_ALIGN_VERTICAL_CENTER;
    case -4160: return LXW_ALIGN_VERTICAL_TOP;
    case -4107: return LXW_ALIGN_VERTICAL_BOTTOM;
    case -4130: return LXW_ALIGN_VERTICAL_JUSTIFY;
    default: return LXW_ALIGN_NONE;
  }
}

lxw_format* makeFormat(lxw_workbook* wb, const Style& s) {
  lxw_format* f = workbook_add_format(wb);
  if (!f) return nullptr;
  if (uint8_t h = horizontal(s.hAlign)) format_set_align(f, h);
  if (uint8_t v = vertical(s.vAlign)) format_set_align(f, v);
  if (s.fill >= 0) format_set_bg_color(f, lxwColour(s.fill));
  if (s.font >= 0) format_set_font_color(f, lxwColour(s.font));
  if (s.bold) format_set_bold(f);
  return f;
}

}  // namespace

bool writeXlsx(const BookSnapshot& book, const std::string& path, std::string& error) {
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  lxw_workbook* wb = workbook_new_opt(path.c_str(), &options);
  if (!wb) {
    error = "cannot start the workbook";
    return false;
  }
  std::vector<lxw_format*> formats(book.styles.size(), nullptr);
  auto formatOf = [&](uint16_t index) -> lxw_format* {
    if (index == 0 || index >= formats.size()) return nullptr;
    if (!formats[index]) formats[index] = makeFormat(wb, book.styles[index]);
    return formats[index];
  };

  lxw_error failure = LXW_NO_ERROR;
  auto note = [&](lxw_error e) {
    if (e != LXW_NO_ERROR && failure == LXW_NO_ERROR) failure = e;
  };

  for (const SheetSnapshot& sheet : book.sheets) {
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheet.name.c_str());
    if (!ws) ws = workbook_add_worksheet(wb, nullptr);  // names are checked when set; be safe
    if (!ws) {
      failure = LXW_ERROR_MEMORY_MALLOC_FAILED;
      break;
    }
    for (const auto& [col, width] : sheet.widths)
      note(worksheet_set_column(ws, static_cast<lxw_col_t>(col), static_cast<lxw_col_t>(col), width, nullptr));
    for (std::size_t c = 0; c < sheet.chunks.size(); ++c) {
      const Chunk* chunk = sheet.chunks[c].get();
      if (!chunk) continue;
      for (int i = 0; i < chunkRows; ++i) {
        const Row& row = chunk->rows[static_cast<std::size_t>(i)];
        const auto r = static_cast<lxw_row_t>(c * chunkRows + static_cast<std::size_t>(i));
        if (row.height >= 0) note(worksheet_set_row(ws, r, row.height, nullptr));
        for (std::size_t j = 0; j < row.cells.size(); ++j) {
          const Cell& cell = row.cells[j];
          const auto col = static_cast<lxw_col_t>(j);
          lxw_format* f = formatOf(cell.style);
          switch (cell.kind) {
            case CellKind::number: note(worksheet_write_number(ws, r, col, cell.number, f)); break;
            case CellKind::text: note(worksheet_write_string(ws, r, col, cell.text.c_str(), f)); break;
            case CellKind::empty:
              if (f) note(worksheet_write_blank(ws, r, col, f));
              break;
          }
        }
      }
    }
  }

  const lxw_error closed = workbook_close(wb);  // frees the workbook in every case
  if (closed != LXW_NO_ERROR) {
    error = lxw_strerror(closed);
    return false;
  }
  if (failure != LXW_NO_ERROR) {
    error = lxw_strerror(failure);
    return false;
  }
  return true;
}

}  // namespace xr
