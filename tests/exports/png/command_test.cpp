// The save-as-PNG command: the file dialog it asks, and the file it writes.
#include "base/local.h"
#include "capture_fixture.h"
#include "exports/panelpng.h"
#include "exports/png.h"
#include "link/reply.h"
#include "platform/clock/utility.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/core.h"
#include "png_reader.h"
#include "../../support/test_backend.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <vector>

using namespace pngtest;
using Pixels = std::vector<std::vector<int>>;

// ---------------------------------------------------------------------------------------
// The save command.

class SavePanelPng : public PngCapture {
 protected:
  void SetUp() override {
    // The base setup runs first, so the panel exists before the reply, the dialog title and the
    // manual clock are set. The fixed clock makes the CreationTime text predictable.
    PngCapture::SetUp();
    resetReply();
    languageTexts.wSaveFile = "Save File";
    std::tm t{};
    t.tm_year = 2026 - 1900;
    // tm_mon counts from 0, so 11 is the twelfth month. The CreationTime strings expected below
    // are month-day-year.
    t.tm_mon = 11;
    t.tm_mday = 16;
    t.tm_hour = 9;
    vclock::setManual(t);
  }
  void TearDown() override {
    // The real clock is restored and the title text cleared before the base teardown, so later
    // tests see no leftover state.
    vclock::useRealClock();
    resetReply();
    languageTexts.wSaveFile = "";
    PngCapture::TearDown();
  }
  // This queues one answer, a result code and a path, which the backend hands to the next
  // file-select popup.
  void answer(int result, const std::string& path) { ui->fileAnswers.push_back({result, path}); }
};

TEST_F(SavePanelPng, AsksForAPngFile) {
  answer(fileSel::noFile, "");
  // With no file chosen, the only popup recorded is the dialog itself, whose request is checked
  // field by field.
  savePanelPng(panel);
  ASSERT_EQ(ui->popups.size(), 1u);
  const vp::FileSelectRequest& r = ui->popups[0].request;
  EXPECT_EQ(ui->popups[0].kind, vt::PopupKind::fileSelect);
  EXPECT_EQ(r.defaultDirectory, "");
  EXPECT_EQ(r.defaultFileSpec, "*.png");
  EXPECT_EQ(r.fileTypeList, "Png files(*.png)");
  EXPECT_EQ(r.title, "Save File");
  EXPECT_EQ(r.buttonLabel, 0);
  EXPECT_FALSE(r.restrictDirectory);
  EXPECT_FALSE(r.restrictExtension);
  EXPECT_TRUE(r.allowCancel);
  EXPECT_TRUE(r.allowMakeDirectory);
}

TEST_F(SavePanelPng, CancelOrDialogFailureChangesNothing) {
  Png_SetTextTitle("before", 1);
  Png_SetParameters(2.0, 1, 10.0, 7, 1);
  // -1 stands for a dialog failure. In both cases no file appears, and the slots and parameters
  // set just before remain as they were.
  for (int result : {fileSel::noFile, -1}) {
    const std::string path = freshPath("cancelled.png");
    answer(result, path);
    savePanelPng(panel);
    EXPECT_FALSE(exists(path));
  }
  EXPECT_STREQ(pngModule.pngTextSlots[0].key, "Title");
  EXPECT_STREQ(pngModule.pngTextSlots[0].text, "before");
  // Slot 4 is CreationTime in slot order. It stays disabled, so a cancelled command did not set
  // the date.
  EXPECT_EQ(pngModule.pngTextSlots[4].key, nullptr);
  EXPECT_DOUBLE_EQ(pngModule.pngGamma, 2.0);
  EXPECT_EQ(pngModule.pngCompressionLevel, 7);
  EXPECT_EQ(pngModule.pngKeepAlpha, 1);
}

TEST_F(SavePanelPng, NoTitleChunkWhileTheIdentifierIsEmpty) {
  Png_SetTextTitle("stale", 0);  // a leftover title must not survive the command
  const std::string path = freshPath("noid.png");
  answer(fileSel::newFile, path);
  savePanelPng(panel);
  nlohmann::json j = decode(path);
  ASSERT_FALSE(j.is_null());
  // With an empty identifier, only the date text is written and the stale title is gone.
  EXPECT_EQ(j["texts"], nlohmann::json({{"tEXt", "CreationTime", "12-16-2026"}}));
}

TEST_F(SavePanelPng, ScreenImageWithIdentifierAndDate) {
  meterState.eId = "LOGGER-0042";
  const std::string path = freshPath("withid.png");
  { std::ofstream(path) << "an older file"; }
  answer(fileSel::existingFile, path);
  savePanelPng(panel);
  // The only popup is the file dialog, even though the chosen file already exists.
  EXPECT_EQ(ui->popups.size(), 1u) << "no question before replacing the file";
  Check c = pngcheck(path);
  EXPECT_TRUE(c.ok) << c.text;
  EXPECT_NE(c.text.find("superfast compression"), std::string::npos) << c.text;
  nlohmann::json j = decode(path);
  ASSERT_FALSE(j.is_null());
  // The command's settings produce gAMA, sBIT, oFFs and pHYs, then the Title and CreationTime
  // texts, all before the image data.
  EXPECT_EQ(j["chunks"], nlohmann::json({"IHDR", "gAMA", "sBIT", "oFFs", "pHYs", "tEXt", "tEXt",
                                         "IDAT", "IEND"}));
  EXPECT_EQ(j["texts"], nlohmann::json({{"tEXt", "Title", "LOGGER-0042"},
                                        {"tEXt", "CreationTime", "12-16-2026"}}));
  EXPECT_EQ(j["bit_depth"], 8);
  EXPECT_EQ(j["colour_type"], 2);
  EXPECT_EQ(j["interlace"], 0);
  EXPECT_EQ(j["gamma"], 45455) << "sRGB: a colour-managed viewer shows the window's colours";
  EXPECT_EQ(j["sbit"], nlohmann::json({8, 8, 8}));
  EXPECT_EQ(j["phys"], nlohmann::json({3780, 3780, 1})) << "96 dots per inch: printed at its screen size";
  EXPECT_EQ(j["offs"], nlohmann::json({0, 0, 0}));
  EXPECT_EQ(pixels(j), platformPixels(0));
}

TEST_F(SavePanelPng, UnwritableFileIsSilent) {
  // The folder does not exist. The command fails without an error popup, so only the dialog is
  // recorded.
  answer(fileSel::newFile, (std::filesystem::current_path() / "nope" / "x.png").string());
  savePanelPng(panel);
  EXPECT_EQ(ui->popups.size(), 1u);  // the dialog only
}

