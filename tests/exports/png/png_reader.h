// Independent readers for the files the writer makes: pngcheck -v for validity and the
// compression it sees, and decode_png.py (Debian's python3 with PIL) for everything else.
#pragma once

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace pngtest {

struct CommandResult {
  int status = -1;
  std::string output;
};

inline CommandResult runCommand(const std::string& cmd) {
  CommandResult r;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  r.status = pclose(p);
  return r;
}

inline std::string quoted(const std::string& s) { return "'" + s + "'"; }

// pngcheck -v output; `ok` when it found no error.
struct Check {
  bool ok = false;
  std::string text;
};
inline Check pngcheck(const std::string& path) {
  CommandResult r = runCommand("pngcheck -v " + quoted(path));
  return {r.status == 0 && r.output.find("No errors detected") != std::string::npos, r.output};
}

// decode_png.py's view of a file; null on failure (the test then fails with its output).
// summary: the number of distinct colours instead of every pixel (for large images).
inline nlohmann::json decode(const std::string& path, bool summary = false) {
  CommandResult r = runCommand(std::string(VETRA_SYSTEM_PYTHON) + " " +
                               quoted(VETRA_SOURCE_DIR "/tests/exports/png/decode_png.py") + " " +
                               quoted(path) + (summary ? " --summary" : ""));
  nlohmann::json j = nlohmann::json::parse(r.output, nullptr, false);
  if (r.status != 0 || j.is_discarded() || j.contains("error")) {
    ADD_FAILURE() << "decoding " << path << " failed: " << r.output;
    return nullptr;
  }
  return j;
}

// A fresh file path in the test's working folder.
inline std::string freshPath(const std::string& name) {
  std::filesystem::path p = std::filesystem::current_path() / name;
  std::filesystem::remove(p);
  return p.string();
}

inline bool exists(const std::string& path) { return std::filesystem::exists(path); }
inline std::uintmax_t fileSize(const std::string& path) { return std::filesystem::file_size(path); }

inline std::vector<std::string> textKeys(const nlohmann::json& j) {
  std::vector<std::string> keys;
  for (const auto& t : j["texts"]) keys.push_back(t[1].get<std::string>());
  return keys;
}

inline std::vector<std::vector<int>> pixels(const nlohmann::json& j) {
  return j["pixels"].get<std::vector<std::vector<int>>>();
}

}  // namespace pngtest
