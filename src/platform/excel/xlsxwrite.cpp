// Turns a workbook snapshot into an .xlsx file with libxlsxwriter. Runs on the writer
// thread only, on data nobody else changes.
//
// The library is loaded when the first workbook is written, not at start-up: it brings a
// compression and a crypto library with it, whose loading and relocation every start of
// the program would pay for a command most sessions never use.
//
// Constant-memory mode: rows go out in order, so each sheet's widths are set first and
// each row's height before its cells, as that mode requires.
#include "platform/excel/excelmodel.h"

#include <xlsxwriter.h>

#include <dlfcn.h>

#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#ifndef VETRA_XLSX_LIBRARY
#define VETRA_XLSX_LIBRARY "libxlsxwriter.so"
#endif

namespace xr {
namespace {

// The library's functions this writer calls, bound by name at the first use.
struct XlsxLibrary {
  decltype(&::workbook_new_opt) workbook_new_opt = nullptr;
  decltype(&::workbook_add_format) workbook_add_format = nullptr;
  decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
  decltype(&::workbook_close) workbook_close = nullptr;
  decltype(&::format_set_align) format_set_align = nullptr;
  decltype(&::format_set_bg_color) format_set_bg_color = nullptr;
  decltype(&::format_set_font_color) format_set_font_color = nullptr;
  decltype(&::format_set_bold) format_set_bold = nullptr;
  decltype(&::worksheet_set_column) worksheet_set_column = nullptr;
  decltype(&::worksheet_set_row) worksheet_set_row = nullptr;
  decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
  decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
  decltype(&::worksheet_write_blank) worksheet_write_blank = nullptr;
  decltype(&::lxw_strerror) lxw_strerror = nullptr;
  std::string failure;  // why it could not be loaded; empty when every function is bound
};

// Loaded once, by whichever thread writes first, and kept for the program's life.
const XlsxLibrary& xlsx() {
  static const XlsxLibrary lib = [] {
    XlsxLibrary l;
    void* handle = dlopen(VETRA_XLSX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = dlerror();
      l.failure = std::string("cannot load the workbook library: ") + (why ? why : VETRA_XLSX_LIBRARY);
      return l;
    }
    auto bind = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle, name));
      if (!fn && l.failure.empty()) l.failure = std::string("the workbook library lacks ") + name;
    };
    bind(l.workbook_new_opt, "workbook_new_opt");
    bind(l.workbook_add_format, "workbook_add_format");
    bind(l.workbook_add_worksheet, "workbook_add_worksheet");
    bind(l.workbook_close, "workbook_close");
    bind(l.format_set_align, "format_set_align");
    bind(l.format_set_bg_color, "format_set_bg_color");
    bind(l.format_set_font_color, "format_set_font_color");
    bind(l.format_set_bold, "format_set_bold");
    bind(l.worksheet_set_column, "worksheet_set_column");
    bind(l.worksheet_set_row, "worksheet_set_row");
    bind(l.worksheet_write_number, "worksheet_write_number");
    bind(l.worksheet_write_string, "worksheet_write_string");
    bind(l.worksheet_write_blank, "worksheet_write_blank");
    bind(l.lxw_strerror, "lxw_strerror");
    return l;
  }();
  return lib;
}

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

lxw_format* makeFormat(const XlsxLibrary& x, lxw_workbook* wb, const Style& s) {
  lxw_format* f = x.workbook_add_format(wb);
  if (!f) return nullptr;
  if (uint8_t h = horizontal(s.hAlign)) x.format_set_align(f, h);
  if (uint8_t v = vertical(s.vAlign)) x.format_set_align(f, v);
  if (s.fill >= 0) x.format_set_bg_color(f, lxwColour(s.fill));
  if (s.font >= 0) x.format_set_font_color(f, lxwColour(s.font));
  if (s.bold) x.format_set_bold(f);
  return f;
}

}  // namespace

bool writeXlsx(const BookSnapshot& book, const std::string& path, std::string& error) {
  const XlsxLibrary& x = xlsx();
  if (!x.failure.empty()) {
    error = x.failure;
    return false;
  }
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  lxw_workbook* wb = x.workbook_new_opt(path.c_str(), &options);
  if (!wb) {
    error = "cannot start the workbook";
    return false;
  }
  std::vector<lxw_format*> formats(book.styles.size(), nullptr);
  auto formatOf = [&](uint16_t index) -> lxw_format* {
    if (index == 0 || index >= formats.size()) return nullptr;
    if (!formats[index]) formats[index] = makeFormat(x, wb, book.styles[index]);
    return formats[index];
  };

  lxw_error failure = LXW_NO_ERROR;
  auto note = [&](lxw_error e) {
    if (e != LXW_NO_ERROR && failure == LXW_NO_ERROR) failure = e;
  };

  for (const SheetSnapshot& sheet : book.sheets) {
    lxw_worksheet* ws = x.workbook_add_worksheet(wb, sheet.name.c_str());
    if (!ws) ws = x.workbook_add_worksheet(wb, nullptr);  // names are checked when set; be safe
    if (!ws) {
      failure = LXW_ERROR_MEMORY_MALLOC_FAILED;
      break;
    }
    for (const auto& [col, width] : sheet.widths)
      note(x.worksheet_set_column(ws, static_cast<lxw_col_t>(col), static_cast<lxw_col_t>(col), width, nullptr));
    for (std::size_t c = 0; c < sheet.chunks.size(); ++c) {
      const Chunk* chunk = sheet.chunks[c].get();
      if (!chunk) continue;
      for (int i = 0; i < chunkRows; ++i) {
        const Row& row = chunk->rows[static_cast<std::size_t>(i)];
        const auto r = static_cast<lxw_row_t>(c * chunkRows + static_cast<std::size_t>(i));
        if (row.height >= 0) note(x.worksheet_set_row(ws, r, row.height, nullptr));
        for (std::size_t j = 0; j < row.cells.size(); ++j) {
          const Cell& cell = row.cells[j];
          const auto col = static_cast<lxw_col_t>(j);
          lxw_format* f = formatOf(cell.style);
          switch (cell.kind) {
            case CellKind::number: note(x.worksheet_write_number(ws, r, col, cell.number, f)); break;
            case CellKind::text: note(x.worksheet_write_string(ws, r, col, cell.text.c_str(), f)); break;
            case CellKind::empty:
              if (f) note(x.worksheet_write_blank(ws, r, col, f));
              break;
          }
        }
      }
    }
  }

  const lxw_error closed = x.workbook_close(wb);  // frees the workbook in every case
  if (closed != LXW_NO_ERROR) {
    error = x.lxw_strerror(closed);
    return false;
  }
  if (failure != LXW_NO_ERROR) {
    error = x.lxw_strerror(failure);
    return false;
  }
  return true;
}

}  // namespace xr
