// Reads a written workbook back with an independent reader (openpyxl under Debian's own
// python3) and gives what it saw as JSON: {"sheets": [...], "cells": {"A1": {"value",
// "type" ("n" or "s"), "bold", "font", "fill", "h", "v"}}, "widths", "heights", "maxRow"}.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

namespace xt {

// Null JSON when the reader failed (a broken file included).
inline nlohmann::json readXlsx(const std::string& path, int firstRow = 0, int lastRow = 0) {
  std::string cmd = std::string("'") + VETRA_SYSTEM_PYTHON + "' '" VETRA_SOURCE_DIR
                    "/tests/platform/excel/read_xlsx.py' '" + path + "'";
  if (firstRow > 0) cmd += " " + std::to_string(firstRow) + " " + std::to_string(lastRow);
  cmd += " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return nullptr;
  std::string out;
  char buf[65536];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  if (pclose(p) != 0) return nullptr;
  return nlohmann::json::parse(out, nullptr, false);
}

// A cell of the reader's answer, or an empty object when the cell holds nothing.
inline nlohmann::json cellOf(const nlohmann::json& book, const std::string& ref) {
  const auto& cells = book.at("cells");
  auto it = cells.find(ref);
  return it == cells.end() ? nlohmann::json::object() : *it;
}

}  // namespace xt
