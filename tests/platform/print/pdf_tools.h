// Reading printed PDF files back with poppler's tools (pdftotext, pdfinfo, pdftoppm), and
// the application object for printing offscreen.
#pragma once

#include "../../support/qt_application.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace pdftest {

// The test program's own, ended after its last test (support/qt_application.h).
inline void ensureApplication() { vt::ensureQtApplication(); }

inline std::string run(const std::string& command) {
  std::string out;
  FILE* f = popen(command.c_str(), "r");
  if (!f) return out;
  std::array<char, 4096> buf{};
  for (std::size_t n; (n = fread(buf.data(), 1, buf.size(), f)) > 0;) out.append(buf.data(), n);
  pclose(f);
  return out;
}

inline std::string quoted(const std::string& s) { return "'" + s + "'"; }

// The text of every page; -layout keeps the columns as blanks.
inline std::string text(const std::string& pdf) { return run("pdftotext -layout " + quoted(pdf) + " - 2>/dev/null"); }

// Left edge (points) of the first word equal to `word`, from pdftotext's word boxes; -1 when
// there is none.
inline double wordLeft(const std::string& pdf, const std::string& word) {
  const std::string html = run("pdftotext -bbox " + quoted(pdf) + " - 2>/dev/null");
  const std::string tail = "\">" + word + "</word>";
  auto at = html.find(tail);
  if (at == std::string::npos) return -1;
  auto x = html.rfind("xMin=\"", at);
  return x == std::string::npos ? -1 : std::atof(html.c_str() + x + 6);
}

inline int pages(const std::string& pdf) {
  const std::string info = run("pdfinfo " + quoted(pdf) + " 2>/dev/null");
  auto at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// Page size in points.
inline bool pageSize(const std::string& pdf, double& width, double& height) {
  const std::string info = run("pdfinfo " + quoted(pdf) + " 2>/dev/null");
  auto at = info.find("Page size:");
  return at != std::string::npos && std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &width, &height) == 2;
}

// The first page rendered at `dpi`: RGB bytes, row after row.
struct Raster {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  const unsigned char* at(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};
inline Raster render(const std::string& pdf, int dpi, const std::string& pngCopy = "") {
  Raster r;
  const std::string ppm = run("pdftoppm -r " + std::to_string(dpi) + " -f 1 -l 1 -singlefile " + quoted(pdf) + " 2>/dev/null");
  if (!pngCopy.empty())  // for a person to look at
    run("pdftoppm -png -r " + std::to_string(dpi) + " -f 1 -l 1 -singlefile " + quoted(pdf) + " " +
        quoted(pngCopy.substr(0, pngCopy.size() - 4)));
  int maxval = 0, used = 0;
  if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &r.width, &r.height, &maxval, &used) != 3 || maxval != 255) return {};
  const std::size_t start = static_cast<std::size_t>(used) + 1;
  const std::size_t bytes = static_cast<std::size_t>(r.width) * r.height * 3;
  if (ppm.size() < start + bytes) return {};
  r.rgb.assign(ppm.begin() + static_cast<std::ptrdiff_t>(start), ppm.begin() + static_cast<std::ptrdiff_t>(start + bytes));
  return r;
}

}  // namespace pdftest
