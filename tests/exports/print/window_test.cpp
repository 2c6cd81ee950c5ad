// The graph print and the window print of the main panel against the test printer, and the
// print title.
#include "base/local.h"
#include "exports/printwindow.h"
#include "link/reply.h"
#include "platform/ui/print.h"
#include "records/records.h"
#include "shell/callbacks.h"
#include "shell/vetra.h"
#include "../../support/test_backend.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// Fixture: each test resets printing, loads the main panel from Vetra.uir and sets the warning
// title, so every test sees the same printer attributes and panel.
class WindowPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    ui = &vt::installTestBackend();
    vp::resetPrinting();
    vt::useProjectResources();
    RegisterExternalFunctions(vetraCallbacks());
    panels.mainPanel = LoadPanel(0, "Vetra.uir", 1);
    ASSERT_GT(panels.mainPanel, 0);
    languageTexts.warn7 = "Printing Error";
  }
  // Resetting printing after each test as well keeps an attribute set by a print here, such as
  // enlargeToPage, from carrying into the next test.
  void TearDown() override { vp::resetPrinting(); }
  vt::TestBackend* ui = nullptr;
};

// A graph print sends the whole panel as one image, at the panel's own width and height, scaled to
// a landscape page, centred, enlarged and with its aspect kept, after the print dialog.
TEST_F(WindowPrint, GraphPrintFitsTheWholePanelToALandscapePage) {
  EXPECT_EQ(cPrintGraphCallBack(panels.mainPanel, 5, evt::commit, nullptr, 0, 0), 0);
  ASSERT_EQ(ui->prints.size(), 1u);
  const vt::PrintRecord& r = ui->prints[0];
  EXPECT_TRUE(r.image);
  EXPECT_EQ(r.panel, panels.mainPanel);
  const vp::Panel* p = vp::findPanel(panels.mainPanel);
  EXPECT_EQ(r.width, p->width);
  EXPECT_EQ(r.height, p->height);
  EXPECT_TRUE(r.settings.scaleToPage);
  EXPECT_FALSE(r.settings.visibleArea);
  EXPECT_TRUE(r.settings.dialog);
  EXPECT_TRUE(r.settings.landscape);
  EXPECT_TRUE(r.settings.keepAspect);
  EXPECT_TRUE(r.settings.centred);
  EXPECT_TRUE(r.settings.enlarge);
  EXPECT_TRUE(ui->popups.empty());
}

TEST_F(WindowPrint, WindowPrintKeepsWhatAnEarlierGraphPrintSet) {
  // As the first print of the run: enlargeToPage at its default.
  EXPECT_EQ(cPrintWindowCallBack(panels.mainPanel, 6, evt::commit, nullptr, 0, 0), 0);
  ASSERT_EQ(ui->prints.size(), 1u);
  EXPECT_FALSE(ui->prints[0].settings.scaleToPage);
  EXPECT_TRUE(ui->prints[0].settings.visibleArea);
  EXPECT_TRUE(ui->prints[0].settings.dialog);
  EXPECT_TRUE(ui->prints[0].settings.landscape);
  EXPECT_FALSE(ui->prints[0].settings.enlarge);
  // After a graph print it stays at 1.
  cPrintGraphCallBack(panels.mainPanel, 5, evt::commit, nullptr, 0, 0);
  // The graph print left enlargeToPage at 1, and the window print does not set it back, so the
  // third record and the printer attribute both read 1.
  cPrintWindowCallBack(panels.mainPanel, 6, evt::commit, nullptr, 0, 0);
  ASSERT_EQ(ui->prints.size(), 3u);
  EXPECT_TRUE(ui->prints[2].settings.enlarge);
  int v = 0;
  GetPrintAttribute(printAttr::enlargeToPage, &v);
  EXPECT_EQ(v, 1);
}

// No event but commit reaches the printer, whichever of the two commands gets it.
TEST_F(WindowPrint, OnlyTheCommitEventPrints) {
  for (int event : {evt::valueChanged, evt::leftClick, evt::gotFocus, evt::close}) {
    cPrintGraphCallBack(panels.mainPanel, 5, event, nullptr, 0, 0);
    cPrintWindowCallBack(panels.mainPanel, 6, event, nullptr, 0, 0);
  }
  EXPECT_TRUE(ui->prints.empty());
  // The menu's commands press the buttons with panel 0, control 0.
  MMenuPrintGraphCallBack(0, 0, nullptr, panels.mainPanel);
  MMenuPrintWindowCallBack(0, 0, nullptr, panels.mainPanel);
  // The graph print comes first, so record 0 is scaled to the page and record 1, the window print,
  // is not.
  ASSERT_EQ(ui->prints.size(), 2u);
  EXPECT_TRUE(ui->prints[0].settings.scaleToPage);
  EXPECT_FALSE(ui->prints[1].settings.scaleToPage);
}

TEST_F(WindowPrint, FailuresGiveTheWarningCancellingDoesNot) {
  struct Row {
    int result;
    bool popup;
  };
  // Each print result paired with whether a warning popup must follow; only a cancel stays silent.
  const Row rows[] = {{uiErr::printFailed, true}, {uiErr::noPrinter, true}, {uiErr::fileIo, true}, {uiErr::printCancelled, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.result);
    // Both commands share the same failure handling, so each row is run on both, each time from a
    // cleared popup list.
    for (auto* command : {&cPrintGraphCallBack, &cPrintWindowCallBack}) {
      ui->popups.clear();
      ui->printResult = r.result;
      EXPECT_EQ(command(panels.mainPanel, 5, evt::commit, nullptr, 0, 0), 0);
      ASSERT_EQ(ui->popups.size(), r.popup ? 1u : 0u);
      if (r.popup) {
        EXPECT_EQ(ui->popups[0].title, "Printing Error");
        EXPECT_EQ(ui->popups[0].text, GetUILErrorString(r.result));
      }
    }
  }
  // The panel cannot be drawn.
  ui->printResult = 0;
  ui->popups.clear();
  // Printing itself would succeed here, but the panel cannot be drawn; the graph print still
  // warns, with the text for printFailed.
  ui->renderFails = true;
  cPrintGraphCallBack(panels.mainPanel, 5, evt::commit, nullptr, 0, 0);
  ASSERT_EQ(ui->popups.size(), 1u);
  EXPECT_EQ(ui->popups[0].text, GetUILErrorString(uiErr::printFailed));
}

TEST_F(WindowPrint, PrintTitleNamesTheLoggerOrTheFile) {
  resetReply();
  resetRecordFiles();
  languageTexts.wStatistic = "";
  meterState.eId = "LOGGER42";
  FixedString<79> title;
  formatPrintTitle(title);
  // With an empty statistic word, the title starts straight with ": ID1=" and the logger id.
  EXPECT_EQ(title.view(), ": ID1=LOGGER42 ");
  languageTexts.wStatistic = "Statistic";
  formatPrintTitle(title);
  EXPECT_EQ(title.view(), "Statistic: ID1=LOGGER42 ");
  meterState.eId = "";
  recordFiles.filePath = std::string(250, 'p');
  formatPrintTitle(title);  // cut to the buffer
  // "Statistic: FILE= " takes 17 characters, so a 250-character path keeps 79 - 17 = 62 of its
  // 'p's.
  EXPECT_EQ(title.view(), "Statistic: FILE= " + std::string(79 - 17, 'p'));
  std::array<char, 4> small{};
  // A 4-byte buffer holds three characters and the NUL, so "Statistic" is cut to "Sta".
  formatPrintTitle(small.data(), small.size());
  EXPECT_STREQ(small.data(), "Sta");
  formatPrintTitle(nullptr, 10);  // nothing to write into
}

}  // namespace
