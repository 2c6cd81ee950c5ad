// The print calls of the UI core against the test printer: settings, where a job goes, the
// text document and its failures.
#include "platform/ui/print.h"
#include "platform/ui/backend.h"
#include "platform/ui/core.h"
#include "../../support/test_backend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Smallest resource the print tests need: panel 1, 200 by 100, with no controls;
// PanelPrintTakesTheSettingsInForce expects exactly this size in the print record.
const char* const kPanel = R"({"panels": [{"id": 1, "title": "P", "width": 200, "height": 100, "controls": []}]})";

// Every test starts and ends with the test backend installed, printing state reset and
// VETRA_PRINT_TO_PDF removed. Print settings, an open text document or an output path therefore
// never carry from one test to the next.
class PrintCore : public ::testing::Test {
 protected:
  void SetUp() override {
    ui = &vt::installTestBackend();
    vp::resetPrinting();
    unsetenv("VETRA_PRINT_TO_PDF");
  }
  void TearDown() override {
    vp::resetPrinting();
    unsetenv("VETRA_PRINT_TO_PDF");
  }
  // Writes kPanel as the resource fixture and loads its panel 1, returning the handle, which is
  // positive on success; the tests assert that before using it.
  int loadPanel() {
    vt::writeResourceFixture(kPanel);
    return LoadPanel(0, "Vetra.uir", 1);
  }
  vt::TestBackend* ui = nullptr;
};

// Each row is read for its default, then set and read back, so the table checks reading and
// writing together; the last row shows an unknown attribute number stores and returns any integer.
TEST_F(PrintCore, AttributesHaveDefaultsAndKeepWhatWasSet) {
  struct Row { int attribute, defaultValue, newValue; };
  const Row rows[] = {
      {printAttr::orientation, 1, 2},  {printAttr::ejectAfter, 1, 0},     {printAttr::wrapText, 0, 1},
      {printAttr::keepAspectRatio, 1, 0}, {printAttr::centrePicture, 0, 1}, {printAttr::fontSize, 10, 12},
      {printAttr::enlargeToPage, 0, 1}, {4711, 0, -5},  // a number without a meaning reads back unchanged
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.attribute);
    int v = -1;
    ASSERT_EQ(GetPrintAttribute(r.attribute, &v), 0);
    EXPECT_EQ(v, r.defaultValue);
    ASSERT_EQ(SetPrintAttributeEx(r.attribute, r.newValue), 0);
    ASSERT_EQ(GetPrintAttribute(r.attribute, &v), 0);
    EXPECT_EQ(v, r.newValue);
  }
  // The loop left orientation at 2, so reading 1 here shows resetPrinting restores defaults.
  vp::resetPrinting();
  int v = -1;
  GetPrintAttribute(printAttr::orientation, &v);
  EXPECT_EQ(v, 1);
}

// The type is checked before the value: a font name takes only text and a font size only an
// integer, where 0 and 401 both fall outside the accepted range. The printer count can't be set,
// and nulls are refused on both sides. An unknown number set as text answers a later integer read
// with typeMismatch, so it keeps the type it was first given.
TEST_F(PrintCore, WrongTypesAndValuesAreRefused) {
  EXPECT_EQ(SetPrintAttributeEx(printAttr::fontName, 3), uiErr::typeMismatch);
  EXPECT_EQ(SetPrintAttributeEx(printAttr::fontSize, "12"), uiErr::typeMismatch);
  EXPECT_EQ(SetPrintAttributeEx(printAttr::fontSize, 0), uiErr::invalidAttribute);
  EXPECT_EQ(SetPrintAttributeEx(printAttr::fontSize, 401), uiErr::invalidAttribute);
  EXPECT_EQ(SetPrintAttributeEx(printAttr::printerCount, 1), uiErr::invalidAttribute);
  EXPECT_EQ(SetPrintAttributeEx(printAttr::fontName, static_cast<const char*>(nullptr)), uiErr::nullPointer);
  EXPECT_EQ(GetPrintAttribute(printAttr::orientation, nullptr), uiErr::nullPointer);
  EXPECT_EQ(SetPrintAttributeEx(4712, "text"), 0);
  int v = 0;
  EXPECT_EQ(GetPrintAttribute(4712, &v), uiErr::typeMismatch);
}

// A non-negative printStatus from the backend comes back as the count. A negative one is returned
// as the error, and the output is left as it was, so n keeps its 7.
TEST_F(PrintCore, PrinterCountReadsTheBackendsPrinter) {
  int n = -1;
  ui->printStatus = 2;
  EXPECT_EQ(GetPrintAttribute(printAttr::printerCount, &n), 0);
  EXPECT_EQ(n, 2);
  ui->printStatus = uiErr::noPrinter;
  n = 7;
  EXPECT_EQ(GetPrintAttribute(printAttr::printerCount, &n), uiErr::noPrinter);
  EXPECT_EQ(n, 7);
}

// The base vp::Backend takes the place of the test backend, and both the count and a text print
// then report noPrinter.
TEST_F(PrintCore, ABackendWithoutPrinterFailsEveryPrint) {
  vp::installBackend(std::make_unique<vp::Backend>());
  int n = 0;
  EXPECT_EQ(GetPrintAttribute(printAttr::printerCount, &n), uiErr::noPrinter);
  EXPECT_EQ(PrintTextBuffer("x\n", ""), uiErr::noPrinter);
  EXPECT_STREQ(GetUILErrorString(uiErr::noPrinter), "No printer is available.");
}

// PrintPanel reads the settings at the moment it is called: orientation 2 gives landscape and
// enlargeToPage 1 gives enlarge. With the arguments 1, 1, 1 the record has scaleToPage and dialog
// on and visibleArea off, and with 0, 0, 0 each of these three flips.
TEST_F(PrintCore, PanelPrintTakesTheSettingsInForce) {
  const int p = loadPanel();
  ASSERT_GT(p, 0);
  SetPrintAttributeEx(printAttr::orientation, 2);
  SetPrintAttributeEx(printAttr::enlargeToPage, 1);
  ASSERT_EQ(PrintPanel(p, "", 1, 1, 1), 0);
  ASSERT_EQ(ui->prints.size(), 1u);
  const vt::PrintRecord& r = ui->prints[0];
  EXPECT_TRUE(r.image);
  EXPECT_EQ(r.panel, p);
  EXPECT_EQ(r.width, 200);
  EXPECT_EQ(r.height, 100);
  EXPECT_TRUE(r.settings.landscape);
  EXPECT_TRUE(r.settings.scaleToPage);
  EXPECT_FALSE(r.settings.visibleArea);
  EXPECT_TRUE(r.settings.enlarge);
  EXPECT_TRUE(r.settings.dialog);
  EXPECT_EQ(r.settings.outputFile, "");

  ASSERT_EQ(PrintPanel(p, "", 0, 0, 0), 0);
  EXPECT_FALSE(ui->prints[1].settings.scaleToPage);
  EXPECT_TRUE(ui->prints[1].settings.visibleArea);
  EXPECT_FALSE(ui->prints[1].settings.dialog);
}

// An unknown handle fails before any rendering. A render that fails becomes printFailed, while a
// result from the printer, here printCancelled, is passed back unchanged.
TEST_F(PrintCore, PanelPrintFailures) {
  EXPECT_EQ(PrintPanel(999, "", 1, 1, 1), uiErr::invalidPanel);
  const int p = loadPanel();
  ui->renderFails = true;
  EXPECT_EQ(PrintPanel(p, "", 1, 1, 1), uiErr::printFailed);
  ui->renderFails = false;
  ui->printResult = uiErr::printCancelled;
  EXPECT_EQ(PrintPanel(p, "", 1, 1, 1), uiErr::printCancelled);
}

// Each output source is added on top of the last, so each print shows which source wins. The
// argument beats setPrintOutputFile, which beats the environment variable; the environment
// variable is used only when neither of the others is given.
TEST_F(PrintCore, OutputFileArgumentThenTestFileThenEnvironment) {
  const int p = loadPanel();
  setenv("VETRA_PRINT_TO_PDF", "/tmp/env.pdf", 1);
  PrintPanel(p, "", 1, 1, 1);
  vp::setPrintOutputFile("/tmp/hook.pdf");
  PrintPanel(p, "", 1, 1, 1);
  PrintPanel(p, "/tmp/arg.pdf", 1, 1, 1);
  ASSERT_EQ(ui->prints.size(), 3u);
  EXPECT_EQ(ui->prints[0].settings.outputFile, "/tmp/env.pdf");
  EXPECT_EQ(ui->prints[1].settings.outputFile, "/tmp/hook.pdf");
  EXPECT_EQ(ui->prints[2].settings.outputFile, "/tmp/arg.pdf");
  for (const auto& r : ui->prints) EXPECT_FALSE(r.settings.dialog);  // a file needs no dialog
}

// With ejectAfter 0, texts gather into one open document and only one print record is made. The
// font is fixed when that document begins, so size 12 holds and the later 20 is ignored. The tab
// is kept in the text as written.
TEST_F(PrintCore, EjectAfterZeroCollectsOneDocument) {
  SetPrintAttributeEx(printAttr::ejectAfter, 0);
  SetPrintAttributeEx(printAttr::fontName, "SomeFont");
  SetPrintAttributeEx(printAttr::fontSize, 12);
  ASSERT_EQ(PrintTextBuffer("head\n", ""), 0);
  SetPrintAttributeEx(printAttr::fontSize, 20);  // too late for the open document
  ASSERT_EQ(PrintTextBuffer("a\tb\n", ""), 0);
  EXPECT_TRUE(vp::printDocumentOpen());
  EXPECT_EQ(vp::printDocumentText(), "head\na\tb\n");
  ASSERT_EQ(ui->prints.size(), 1u);
  EXPECT_FALSE(ui->prints[0].ended);
  EXPECT_EQ(ui->prints[0].settings.fontName, "SomeFont");
  EXPECT_EQ(ui->prints[0].settings.fontSize, 12);

  // Setting ejectAfter back to 1 ends the open document, and the whole collected text is handed to
  // the printer at that moment.
  EXPECT_EQ(SetPrintAttributeEx(printAttr::ejectAfter, 1), 0);
  EXPECT_FALSE(vp::printDocumentOpen());
  EXPECT_TRUE(ui->prints[0].ended);
  EXPECT_EQ(ui->prints[0].text, "head\na\tb\n");

  // With eject on, each text is a document of its own.
  PrintTextBuffer("one\n", "");
  PrintTextBuffer("two\n", "");
  ASSERT_EQ(ui->prints.size(), 3u);
  EXPECT_TRUE(ui->prints[1].ended && ui->prints[2].ended);
  EXPECT_EQ(ui->prints[2].text, "two\n");
}

// With textFailsAt set to 1, the first text is accepted and the second fails. The failure ends the
// document at once, and the record holds only the text that came before.
TEST_F(PrintCore, AFailingTextEndsTheDocumentKeepingWhatWentBefore) {
  SetPrintAttributeEx(printAttr::ejectAfter, 0);
  ui->textFailsAt = 1;
  EXPECT_EQ(PrintTextBuffer("first\n", ""), 0);
  EXPECT_EQ(PrintTextBuffer("second\n", ""), uiErr::printFailed);
  EXPECT_FALSE(vp::printDocumentOpen());
  ASSERT_EQ(ui->prints.size(), 1u);
  EXPECT_TRUE(ui->prints[0].ended);
  EXPECT_EQ(ui->prints[0].text, "first\n");
}

// printResult makes the start of the document fail with fileIo, so nothing is left open. A null
// text is refused with nullPointer as its own error.
TEST_F(PrintCore, APrinterThatCannotStartPrintsNothing) {
  SetPrintAttributeEx(printAttr::ejectAfter, 0);
  ui->printResult = uiErr::fileIo;
  EXPECT_EQ(PrintTextBuffer("x\n", "/no/such/folder/x.pdf"), uiErr::fileIo);
  EXPECT_FALSE(vp::printDocumentOpen());
  EXPECT_EQ(PrintTextBuffer(nullptr, ""), uiErr::nullPointer);
  EXPECT_STREQ(GetUILErrorString(uiErr::fileIo), "The file could not be read or written.");
}

}  // namespace
