// The graph print and the window print of the real main window, drawn by the Qt backend
// offscreen and printed into PDF files; the pages are rendered back to look at.
#include "base/local.h"
#include "platform/qt/qt_backend.h"
#include "platform/ui/backend.h"
#include "platform/ui/print.h"
#include "shell/callbacks.h"
#include "shell/vetra.h"
#include "../../../platform/print/pdf_tools.h"
#include "../../../support/qt_application.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// The box of the page's printed (not white) pixels.
struct Box {
  int left = 0, top = 0, right = -1, bottom = -1;
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};
Box inked(const pdftest::Raster& r) {
  // Starts the box inside out (left at the raster width, right at -1) so the first inked pixel
  // sets all four sides; a page with no ink keeps right below left, and width() comes out zero or
  // negative, which the tests' ASSERT_GT on width catches.
  Box b{r.width, r.height, -1, -1};
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) {
      const unsigned char* p = r.at(x, y);
      // A pixel counts as printed when any of its three channels is below 245, so pixels at 245 or
      // above in every channel are taken as white.
      if (p[0] < 245 || p[1] < 245 || p[2] < 245) {
        b.left = std::min(b.left, x);
        b.top = std::min(b.top, y);
        b.right = std::max(b.right, x);
        b.bottom = std::max(b.bottom, y);
      }
    }
  return b;
}

class WindowPdf : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The last argument 0 keeps a platform already chosen in the environment; only an unset
    // variable becomes offscreen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Kept static so the argc and argv handed to the backend stay valid after this function
    // returns.
    static int argc = 1;
    static char arg0[] = "test";
    static char* argv[] = {arg0, nullptr};
    vp::resetUserInterface();
    ASSERT_TRUE(vt::ensureQtApplication());
    auto backend = vpqt::makeQtBackend(argc, argv);
    ASSERT_NE(backend, nullptr);
    vp::installBackend(std::move(backend));
    vp::setProjectDir(VETRA_SOURCE_DIR "/resources");
    RegisterExternalFunctions(vetraCallbacks());
    // The main panel is loaded and shown once for the whole suite; both tests print this same
    // panel through panels.mainPanel.
    panels.mainPanel = LoadPanel(0, "Vetra.uir", 1);
    ASSERT_GT(panels.mainPanel, 0);
    ASSERT_GE(DisplayPanel(panels.mainPanel), 0);
    // Lets the pending show and layout events run before any test prints the window.
    QCoreApplication::processEvents();
  }
  void SetUp() override {
    // Reset before and after each test so one test's output file and print settings never reach
    // the next.
    vp::resetPrinting();
    dir = VETRA_BINARY_DIR "/testrun/print-pages";
    std::system(("mkdir -p '" + dir + "'").c_str());
  }
  void TearDown() override { vp::resetPrinting(); }
  std::string dir;
};

TEST_F(WindowPdf, GraphPrintPutsTheWholeWindowOnTheLandscapePage) {
  const std::string pdf = dir + "/graph-print.pdf";
  // The old PDF is deleted first, so the page count and the rendering can only come from this run.
  std::remove(pdf.c_str());
  vp::setPrintOutputFile(pdf);
  cPrintGraphCallBack(0, 0, evt::commit, nullptr, 0, 0);
  ASSERT_EQ(pdftest::pages(pdf), 1);
  double w = 0, h = 0;
  ASSERT_TRUE(pdftest::pageSize(pdf, w, h));
  EXPECT_GT(w, h);
  const pdftest::Raster r = pdftest::render(pdf, 40, dir + "/graph-print.png");
  ASSERT_GT(r.width, 0);
  const Box b = inked(r);
  ASSERT_GT(b.width(), 0);
  // Scaled to the page with the window's proportions, and centred.
  const vp::Panel* p = vp::findPanel(panels.mainPanel);
  const double ratio = static_cast<double>(p->width) / p->height;
  EXPECT_NEAR(static_cast<double>(b.width()) / b.height(), ratio, 0.05);
  // The larger of the two fill fractions must exceed 0.85: the image fills the page along its
  // limiting side.
  EXPECT_GT(std::max(b.width() / static_cast<double>(r.width), b.height() / static_cast<double>(r.height)), 0.85);
  EXPECT_NEAR(b.left + b.width() / 2.0, r.width / 2.0, r.width * 0.03);
}

TEST_F(WindowPdf, WindowPrintIsAtScreenSizeAndShowsTheVisibleArea) {
  const std::string pdf = dir + "/window-print.pdf";
  std::remove(pdf.c_str());
  vp::setPrintOutputFile(pdf);
  cPrintWindowCallBack(0, 0, evt::commit, nullptr, 0, 0);
  ASSERT_EQ(pdftest::pages(pdf), 1);
  const int dpi = 48;
  const pdftest::Raster r = pdftest::render(pdf, dpi, dir + "/window-print.png");
  ASSERT_GT(r.width, 0);
  const Box b = inked(r);
  ASSERT_GT(b.width(), 0);
  // Full size: a screen pixel is 1/dpi of an inch; the part on the (offscreen) screen only.
  const vp::Panel* p = vp::findPanel(panels.mainPanel);
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  // Converts screen pixels to raster pixels: at a logical 96 dpi the scale is 48 / 96 = 0.5, so
  // 800 shown pixels should render about 400 wide, within 4 + 8 = 12.
  const double scale = dpi / screen->logicalDotsPerInch();
  // Only the part of the window inside the screen is printed: a 1000 wide window at left 100 on a
  // 1024 wide screen shows 924.
  const int shownWidth = std::min(p->width, screen->geometry().width() - p->left);
  EXPECT_NEAR(b.width(), shownWidth * scale, 4 + shownWidth * scale * 0.02);
  EXPECT_LE(b.width(), r.width);
}

}  // namespace
