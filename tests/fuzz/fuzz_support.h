// Shared set-up of the fuzzers that go through the engine's core: the test backend (it shows
// nothing and answers dialogs from scripts), the program's own panels loaded from
// resources/Vetra.uir with their callback names taken out (no callback table is bound
// here), and a scratch folder for the files a fuzzer writes.
#pragma once

#include "platform/ui/core.h"
#include "platform/ui/userint.h"
#include "shell/vetra.h"
#include "support/test_backend.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace fuzzsupport {

// The resource file without callback names: every panel and control as the program has them.
inline std::string panelsWithoutCallbacks() {
  std::ifstream in(VETRA_SOURCE_DIR "/resources/Vetra.uir");
  nlohmann::json doc = nlohmann::json::parse(in);
  auto strip = [](nlohmann::json& controls, auto& self) -> void {
    for (auto& c : controls) {
      c.erase("callback");
      if (c.contains("pages"))
        for (auto& page : c["pages"])
          if (page.contains("controls")) self(page["controls"], self);
    }
  };
  for (auto& p : doc["panels"]) {
    p.erase("callback");
    if (p.contains("controls")) strip(p["controls"], strip);
  }
  if (doc.contains("menubars"))
    for (auto& bar : doc["menubars"]) {
      std::function<void(nlohmann::json&)> menus = [&](nlohmann::json& node) {
        if (node.is_object()) {
          node.erase("callback");
          for (auto& [k, v] : node.items()) menus(v);
        } else if (node.is_array()) {
          for (auto& v : node) menus(v);
        }
      };
      menus(bar);
    }
  return doc.dump();
}

inline void fail(const char* what) {
  std::fprintf(stderr, "fuzz set-up failed: %s\n", what);
  std::abort();
}

// A scratch folder of this process for the files a fuzzer writes (in memory when /dev/shm
// is there), removed at exit.
inline const std::string& scratchDir() {
  static const std::string dir = [] {
    std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path().string();
    std::string templ = base + "/vetra-fuzz-XXXXXX";
    if (!mkdtemp(templ.data())) fail("mkdtemp");
    return templ;
  }();
  static const struct Remover {
    ~Remover() {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  } remover;
  return dir;
}

// Installs the test backend, points the project folder at a scratch folder holding the
// stripped resource file and loads the main panel, the data-table panel, the
// communication panel and the logger set-up panel with its three tab pages. Returns the
// scratch folder (files the fuzzer writes go there too).
inline std::string loadProgramPanels() {
  vt::installTestBackend();
  const std::string& dir = scratchDir();
  {
    std::ofstream out(dir + "/Vetra.uir", std::ios::binary);
    out << panelsWithoutCallbacks();
    if (!out) fail("writing Vetra.uir");
  }
  vp::setProjectDir(dir);
  panels = PanelHandles{};
  panels.mainPanel = LoadPanel(0, "Vetra.uir", 1);
  panels.tablePanel = LoadPanel(0, "Vetra.uir", 6);
  panels.comPanel = LoadPanel(0, "Vetra.uir", 4);
  panels.loggerPanel = LoadPanel(0, "Vetra.uir", 3);
  if (panels.mainPanel <= 0 || panels.tablePanel <= 0 || panels.comPanel <= 0 || panels.loggerPanel <= 0)
    fail("LoadPanel");
  if (GetPanelHandleFromTabPage(panels.loggerPanel, 2, 0, &panels.clockPage) != 0 ||
      GetPanelHandleFromTabPage(panels.loggerPanel, 2, 1, &panels.alarmPage) != 0 ||
      GetPanelHandleFromTabPage(panels.loggerPanel, 2, 2, &panels.loggerPage) != 0)
    fail("GetPanelHandleFromTabPage");
  return dir;
}

// Writes bytes to a file, whole.
inline void writeFile(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) fail("fopen");
  if (size && std::fwrite(data, 1, size, f) != size) fail("fwrite");
  std::fclose(f);
}

}  // namespace fuzzsupport
