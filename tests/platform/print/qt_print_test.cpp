// The Qt printer writing PDF files offscreen, read back with poppler's tools.
#include "platform/qt/print_qt.h"
#include "platform/ui/backend.h"
#include "platform/ui/print.h"
#include "../../support/test_backend.h"

#include "pdf_tools.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Thin wrappers over the pdftest helpers that read a written PDF back: its page count and its
// extracted text.
int pdfPages(const std::string& pdf) { return pdftest::pages(pdf); }
using pdftest::run;
std::string pdfText(const std::string& pdf) { return pdftest::text(pdf); }

// Each test gets an application, a new Qt printer and its own temporary directory for PDFs. toFile
// gives default settings with only the output file set, so each test sets just what it checks.
class QtPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    pdftest::ensureApplication();
    printer = vpqt::makeQtPrinter();
    dir = vt::makeTempDir();
  }
  std::string path(const char* name) const { return dir + "/" + name; }
  vp::PrintSettings toFile(const std::string& file) const {
    vp::PrintSettings s;
    s.outputFile = file;
    return s;
  }
  std::unique_ptr<vp::Printer> printer;
  std::string dir;
};

// With an application present the printer reports a non-negative status, which the core reads as
// the printer count.
TEST_F(QtPrint, StatusIsNotNegativeWithAnApplication) { EXPECT_GE(printer->status(), 0); }

// Covers one text document: a line sent in two pieces joins up, a font family that doesn't exist
// still prints, and bytes that aren't UTF-8 fail neither addText nor the words after them.
TEST_F(QtPrint, TextDocumentComesBackAsText) {
  const std::string pdf = path("text.pdf");
  vp::PrintSettings s = toFile(pdf);
  s.fontName = "NoSuchFontFamilyAnywhere";  // falls back to the fixed-width font
  s.fontSize = 12;
  ASSERT_EQ(printer->beginText(s), 0);
  EXPECT_EQ(printer->addText(" INDEX\tDATE\n"), 0);
  EXPECT_EQ(printer->addText("    1\t12-16-"), 0);  // a line in two pieces
  EXPECT_EQ(printer->addText("2026\t21.5\n"), 0);
  EXPECT_EQ(printer->addText("caf\xc3\xa9 \xff\x01 end"), 0);  // UTF-8, then bytes that are not
  ASSERT_EQ(printer->endText(), 0);
  const std::string text = pdfText(pdf);
  EXPECT_NE(text.find("INDEX"), std::string::npos) << text;
  EXPECT_NE(text.find("12-16-2026"), std::string::npos) << text;
  EXPECT_NE(text.find("21.5"), std::string::npos) << text;
  EXPECT_NE(text.find("end"), std::string::npos) << text;
  EXPECT_EQ(pdfPages(pdf), 1);
  // The tab stops line the columns up.
  const double date = pdftest::wordLeft(pdf, "DATE");
  EXPECT_GT(date, 0);
  EXPECT_NEAR(date, pdftest::wordLeft(pdf, "12-16-2026"), 0.5);
}

// A single 300-character word sits between "start" and "finish". When wrapped, "finish" reaches
// the page on a later line; when cut, everything past the right margin is dropped and "finish" is
// lost.
TEST_F(QtPrint, LongLinesWrapOrAreCut) {
  const std::string line = "start " + std::string(300, 'x') + " finish\n";
  for (bool wrap : {true, false}) {
    SCOPED_TRACE(wrap);
    const std::string pdf = path(wrap ? "wrap.pdf" : "cut.pdf");
    vp::PrintSettings s = toFile(pdf);
    s.wrapLines = wrap;
    ASSERT_EQ(printer->beginText(s), 0);
    ASSERT_EQ(printer->addText(line), 0);
    ASSERT_EQ(printer->endText(), 0);
    const std::string text = pdfText(pdf);
    EXPECT_NE(text.find("start"), std::string::npos);
    EXPECT_EQ(text.find("finish") != std::string::npos, wrap) << text;
  }
}

// 150 lines at 12 points must spread over at least three pages, and both the first and the last
// line must survive the page breaks.
TEST_F(QtPrint, LongDocumentsGoOnNewPages) {
  const std::string pdf = path("long.pdf");
  vp::PrintSettings s = toFile(pdf);
  s.fontSize = 12;
  ASSERT_EQ(printer->beginText(s), 0);
  for (int i = 1; i <= 150; ++i) ASSERT_EQ(printer->addText("line " + std::to_string(i) + "\n"), 0);
  ASSERT_EQ(printer->endText(), 0);
  EXPECT_GE(pdfPages(pdf), 3);
  const std::string text = pdfText(pdf);
  EXPECT_NE(text.find("line 1\n"), std::string::npos);
  EXPECT_NE(text.find("line 150"), std::string::npos);
}

// A beginText that fails opens no document, so the later addText and endText find none and report
// printFailed. printImage checks the file and the pixel buffer separately.
TEST_F(QtPrint, UnwritableFileAndCallsOutOfOrderFail) {
  EXPECT_EQ(printer->beginText(toFile("/no/such/folder/x.pdf")), uiErr::fileIo);
  EXPECT_EQ(printer->addText("x\n"), uiErr::printFailed);
  EXPECT_EQ(printer->endText(), uiErr::printFailed);
  vp::PanelImage img;
  img.width = 4;
  img.height = 2;
  // Four bytes per pixel: 4 × 2 × 4 = 32 bytes, which the resize below cuts to 3.
  img.pixels.assign(4 * 2 * 4, 0x80);
  EXPECT_EQ(printer->printImage(0, img, toFile("/no/such/folder/x.pdf")), uiErr::fileIo);
  img.pixels.resize(3);  // fewer bytes than the size says
  EXPECT_EQ(printer->printImage(0, img, toFile(path("short.pdf"))), uiErr::printFailed);
}

// 320 by 200 is a 1.6 ratio, which the test expects to be wider than the landscape page. Enlarged
// with its proportions kept, the picture then fills the page's width but not its height.
TEST_F(QtPrint, PictureFillsTheLandscapePage) {
  vp::PanelImage img;
  img.width = 320;
  img.height = 200;
  img.pixels.resize(static_cast<std::size_t>(img.width) * img.height * 4);
  for (std::size_t i = 0; i < img.pixels.size(); i += 4) {  // pure red: blue, green, red, unused
    img.pixels[i] = 0;
    img.pixels[i + 1] = 0;
    img.pixels[i + 2] = 0xFF;
    img.pixels[i + 3] = 0xFF;
  }
  const std::string pdf = path("picture.pdf");
  vp::PrintSettings s = toFile(pdf);
  s.landscape = true;
  s.scaleToPage = true;
  s.enlarge = true;
  s.centred = true;
  ASSERT_EQ(printer->printImage(0, img, s), 0);
  EXPECT_EQ(pdfPages(pdf), 1);
  double w = 0, h = 0;
  ASSERT_TRUE(pdftest::pageSize(pdf, w, h));
  EXPECT_GT(w, h);  // landscape
  // Centred and enlarged with its proportions: red in the middle and at the left and right
  // edges' middle, white above and below the picture (320x200 is wider than the page).
  const pdftest::Raster r = pdftest::render(pdf, 20);
  ASSERT_GT(r.width, 0);
  auto red = [&](int x, int y) { const unsigned char* p = r.at(x, y); return p[0] > 200 && p[1] < 60 && p[2] < 60; };
  EXPECT_TRUE(red(r.width / 2, r.height / 2));
  EXPECT_TRUE(red(r.width / 10, r.height / 2));
  EXPECT_TRUE(red(r.width * 9 / 10, r.height / 2));
  // Rows 1 and height-2 fall in the strips above and below the picture, which must stay white.
  EXPECT_FALSE(red(r.width / 2, 1));
  EXPECT_FALSE(red(r.width / 2, r.height - 2));
}

}  // namespace
