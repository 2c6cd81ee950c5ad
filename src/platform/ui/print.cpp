// Printing: the print settings, the text document being collected, and the hand-over of
// each job to the backend's printer.
#include "platform/ui/print.h"

#include "platform/ui/backend.h"
#include "platform/ui/core.h"

#include <cstdlib>
#include <map>
#include <string>
#include <variant>

namespace {

struct PrintState {
  int orientation = 1;
  int ejectAfter = 1;
  int wrapText = 0;
  int keepAspectRatio = 1;
  int centrePicture = 0;
  std::string fontName;
  int fontSize = 10;
  int enlargeToPage = 0;
  std::map<int, vp::Value> others;  // numbers without a meaning here, read back unchanged
  std::string outputFile;           // setPrintOutputFile
  bool documentOpen = false;
  std::string documentText;
};
PrintState printState;

int* intAttribute(int attribute) {
  switch (attribute) {
    case printAttr::orientation: return &printState.orientation;
    case printAttr::ejectAfter: return &printState.ejectAfter;
    case printAttr::wrapText: return &printState.wrapText;
    case printAttr::keepAspectRatio: return &printState.keepAspectRatio;
    case printAttr::centrePicture: return &printState.centrePicture;
    case printAttr::fontSize: return &printState.fontSize;
    case printAttr::enlargeToPage: return &printState.enlargeToPage;
    default: return nullptr;
  }
}

// The settings in force, and where the job goes.
vp::PrintSettings currentSettings(const char* outputFile, bool dialog) {
  vp::PrintSettings s;
  s.outputFile = outputFile && *outputFile ? std::string(outputFile) : vp::printOutputFile();
  s.dialog = s.outputFile.empty() && dialog;
  s.landscape = printState.orientation == 2;
  s.keepAspect = printState.keepAspectRatio != 0;
  s.centred = printState.centrePicture != 0;
  s.enlarge = printState.enlargeToPage != 0;
  s.fontName = printState.fontName;
  s.fontSize = printState.fontSize;
  s.wrapLines = printState.wrapText != 0;
  return s;
}

// Ends the open document; the printer's result.
int endDocument() {
  if (!printState.documentOpen) return 0;
  printState.documentOpen = false;
  printState.documentText.clear();
  vp::Printer* printer = vp::backend().printer();
  return printer ? printer->endText() : uiErr::noPrinter;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// PrintPanel: the panel's picture as the backend draws it, on one page.
//   scaling 1 fits it to the page, 0 prints it at its size on the screen; area 0 prints the
//   part of the window on the screen, 1 the whole panel; printDialog non-zero shows the
//   print dialog (printer only). 0 on success, negative on failure: invalidPanel, noPrinter,
//   printFailed (nothing to draw), printCancelled, fileIo.
int PrintPanel(int panel, const char* outputFile, int scaling, int area, int printDialog) {
  if (!vp::findPanel(panel)) return uiErr::invalidPanel;
  vp::Printer* printer = vp::backend().printer();
  if (!printer) return uiErr::noPrinter;
  vp::PanelImage image;
  if (!vp::backend().renderPanel(panel, image) || image.width <= 0 || image.height <= 0 ||
      image.pixels.size() < static_cast<std::size_t>(image.width) * image.height * 4)
    return uiErr::printFailed;
  vp::PrintSettings s = currentSettings(outputFile, printDialog != 0);
  s.scaleToPage = scaling != 0;
  s.visibleArea = area == 0;
  return printer->printImage(panel, image, s);
}

// PrintTextBuffer: text (line ends and tabs) into the open document, or a new one; see
// print.h. 0 on success, negative on failure: nullPointer, noPrinter, printCancelled,
// printFailed, fileIo.
int PrintTextBuffer(const char* text, const char* outputFile) {
  if (!text) return uiErr::nullPointer;
  vp::Printer* printer = vp::backend().printer();
  if (!printer) return uiErr::noPrinter;
  if (!printState.documentOpen) {
    int r = printer->beginText(currentSettings(outputFile, false));
    if (r < 0) return r;
    printState.documentOpen = true;
    printState.documentText.clear();
  }
  const std::string piece(text);
  int r = printer->addText(piece);
  if (r < 0) {
    endDocument();  // what went before stays printed
    return r;
  }
  printState.documentText += piece;
  if (printState.ejectAfter != 0) return endDocument();
  return 0;
}

// SetPrintAttributeEx: an int setting. Out-of-range values of a meaningful attribute are
// refused with invalidAttribute; a text attribute refuses a number with typeMismatch.
int SetPrintAttributeEx(int attribute, int value) {
  if (attribute == printAttr::fontName) return uiErr::typeMismatch;
  if (attribute == printAttr::printerCount) return uiErr::invalidAttribute;  // read only
  if (attribute == printAttr::fontSize && (value < 1 || value > 400)) return uiErr::invalidAttribute;
  if (int* slot = intAttribute(attribute)) {
    *slot = value;
    if (attribute == printAttr::ejectAfter && value != 0) return endDocument();
    return 0;
  }
  printState.others[attribute] = value;
  return 0;
}

int SetPrintAttributeEx(int attribute, const char* value) {
  if (!value) return uiErr::nullPointer;
  if (attribute == printAttr::fontName) {
    printState.fontName = value;
    return 0;
  }
  if (intAttribute(attribute) || attribute == printAttr::printerCount) return uiErr::typeMismatch;
  printState.others[attribute] = std::string(value);
  return 0;
}

// GetPrintAttribute: an int setting, or the printer count (which fails with noPrinter when
// nothing can print). An attribute never set reads 0.
int GetPrintAttribute(int attribute, int* value) {
  if (!value) return uiErr::nullPointer;
  if (attribute == printAttr::printerCount) {
    vp::Printer* printer = vp::backend().printer();
    const int n = printer ? printer->status() : uiErr::noPrinter;
    if (n < 0) return n;
    *value = n;
    return 0;
  }
  if (attribute == printAttr::fontName) return uiErr::typeMismatch;
  if (const int* slot = intAttribute(attribute)) {
    *value = *slot;
    return 0;
  }
  auto it = printState.others.find(attribute);
  if (it == printState.others.end()) {
    *value = 0;
    return 0;
  }
  if (const int* i = std::get_if<int>(&it->second)) {
    *value = *i;
    return 0;
  }
  return uiErr::typeMismatch;
}

namespace vp {

void setPrintOutputFile(const std::string& path) { printState.outputFile = path; }

std::string printOutputFile() {
  if (!printState.outputFile.empty()) return printState.outputFile;
  const char* env = std::getenv("VETRA_PRINT_TO_PDF");
  return env ? std::string(env) : std::string();
}

const std::string& printDocumentText() { return printState.documentText; }
bool printDocumentOpen() { return printState.documentOpen; }

void resetPrinting() {
  endDocument();
  printState = PrintState{};
}

}  // namespace vp
