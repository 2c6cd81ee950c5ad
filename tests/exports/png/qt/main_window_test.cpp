// The real main window, laid out from resources/Vetra.uir and drawn by the Qt backend
// offscreen, saved with the save command's settings and read back by PIL.
#include "exports/png.h"
#include "platform/qt/qt_backend.h"
#include "platform/ui/backend.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/core.h"
#include "../png_reader.h"
#include "../../../support/qt_application.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

int noControl(int, int, int, void*, int, int) { return 0; }
int noPanel(int, int, void*, int, int) { return 0; }
void noMenu(int, int, void*, int) {}

// Every callback name the resource file uses, bound to a function that does nothing:
// this test is about the picture, not the program's behaviour.
void collect(const nlohmann::json& j, std::set<std::string>& names) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it.key() == "callback" && it.value().is_string()) names.insert(it.value().get<std::string>());
      collect(it.value(), names);
    }
  } else if (j.is_array()) {
    for (const auto& e : j) collect(e, names);
  }
}

}  // namespace

TEST(PngMainWindow, SavedOffscreenAndReadBack) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char arg0[] = "test";
  static char* argv[] = {arg0, nullptr};
  vp::resetUserInterface();
  ASSERT_TRUE(vt::ensureQtApplication());
  auto backend = vpqt::makeQtBackend(argc, argv);
  ASSERT_NE(backend, nullptr);
  vp::installBackend(std::move(backend));

  std::ifstream in(VETRA_SOURCE_DIR "/resources/Vetra.uir");
  const nlohmann::json uir = nlohmann::json::parse(in, nullptr, false, true);
  ASSERT_FALSE(uir.is_discarded());
  std::set<std::string> names;
  collect(uir, names);
  std::vector<ExternalFunction> table;
  for (const std::string& n : names) table.push_back({n.c_str(), noControl, noPanel, noMenu});
  RegisterExternalFunctions(table);
  vp::setProjectDir(VETRA_SOURCE_DIR "/resources");

  const int main = LoadPanel(0, "Vetra.uir", 1);
  ASSERT_GT(main, 0);
  ASSERT_GE(DisplayPanel(main), 0);
  const vp::Panel* p = vp::findPanel(main);
  ASSERT_NE(p, nullptr);

  resetPngModule();
  Png_SetTextTitle("LOGGER-0042", 0);
  Png_SetTextCreationTime("12-16-2026", 0);
  Png_SetParameters(1.0, 0, 96.0, 1, 0);
  const std::string path = pngtest::freshPath("main-window.png");
  ASSERT_EQ(Png_SavePanelControlToFile(main, 0, path.c_str()), 0);
  EXPECT_EQ(vp::bitmapCount(), 0);

  pngtest::Check c = pngtest::pngcheck(path);
  EXPECT_TRUE(c.ok) << c.text;
  nlohmann::json j = pngtest::decode(path, true);
  ASSERT_FALSE(j.is_null());
  EXPECT_EQ(j["width"], p->width);
  EXPECT_EQ(j["height"], p->height);
  EXPECT_EQ(j["mode"], "RGB");
  EXPECT_GT(j["distinct_colours"].get<int>(), 8) << "a drawn window, not a blank";
  EXPECT_EQ(j["texts"].size(), 2u);

  // Kept beside the test's working folder for a person to look at.
  std::filesystem::copy_file(path, std::filesystem::temp_directory_path() / "vetra-main-window.png",
                             std::filesystem::copy_options::overwrite_existing);
  resetPngModule();
  vp::resetUserInterface();
  vp::installBackend(nullptr);
}
