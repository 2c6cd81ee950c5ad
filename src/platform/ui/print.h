// Printing of our run-time engine. The print calls themselves (PrintPanel, PrintTextBuffer,
// SetPrintAttributeEx, GetPrintAttribute) are declared in userint.h; this header says what
// the print attributes mean and gives tests their hooks.
//
// The print settings are one set for the whole process: a value set stays in force for
// every later print until it is set again. An attribute number without a meaning below is
// kept and read back unchanged (as an int or a text, as it was set).
//
// Where a print goes:
//   - PrintPanel / PrintTextBuffer with an output file name: that file, written as PDF,
//     without a dialog;
//   - else, when a print file is chosen for tests (setPrintOutputFile, or the environment
//     variable VETRA_PRINT_TO_PDF=<path>): that file as PDF, without a dialog;
//   - else the printer: PrintPanel shows the print dialog when asked to; a text document
//     goes to the default printer. With no printer installed the user is asked for a PDF
//     file name instead.
// A dialog the user cancels gives uiErr::printCancelled; nothing is printed.
//
// Text documents: PrintTextBuffer collects its texts into one document while attribute
// ejectAfter is 0; the document is started (printer chosen, file opened) by its first text,
// so a printer that cannot be had fails there, and it goes out when ejectAfter is set to 1.
// With ejectAfter at 1 every PrintTextBuffer is a document of its own. The settings of a
// document (font, size, orientation, output) are those in force at its first text. A text
// that fails ends the document: what was printed before it stays printed.
#pragma once

#include "platform/ui/userint.h"

#include <string>

namespace printAttr {
// Page orientation: 1 portrait, 2 landscape (any other value: portrait). Default 1.
constexpr int orientation = 1300;
// Eject after each text: 0 the texts that follow go into one document; 1 the open document
// ends and goes to the printer (setting it to 1 sends an open document out; the call's
// result is the printer's). Default 1.
constexpr int ejectAfter = 1310;
// Text lines wider than the page: 1 wrap onto the next row (after a word where one ends
// in the line), 0 cut at the right margin. Default 0.
constexpr int wrapText = 1313;
// Pictures scaled to the page: 1 keep the panel's proportions, 0 stretch to the page.
// Default 1.
constexpr int keepAspectRatio = 1316;
// Pictures: 1 centred on the page, 0 at the top left corner. Default 0.
constexpr int centrePicture = 1317;
// Name of the font of text documents (a text). A family that is not installed, or the
// empty name, gives the system's fixed-width font. Default "".
constexpr int fontName = 1318;
// Size of the text documents' font in points, 1 to 400. Default 10.
constexpr int fontSize = 1322;
// Read only: the number of printers installed (0: printing goes to a PDF file only). The
// read fails with uiErr::noPrinter when nothing can be printed at all.
constexpr int printerCount = 1325;
// Pictures scaled to the page: 1 a panel smaller than the page is enlarged to fill it,
// 0 it is only ever shrunk. Default 0.
constexpr int enlargeToPage = 1327;
}  // namespace printAttr

namespace vp {

// Tests and demonstrations: every print without an output file of its own goes to this
// PDF file, without any dialog (each job rewrites it). The empty path ends it; the
// environment variable VETRA_PRINT_TO_PDF is read when no path was set here.
void setPrintOutputFile(const std::string& path);
// The file prints go to when none is given: the path above, else the environment's, else "".
std::string printOutputFile();

// The text of the open document (empty when none is open), and whether one is open.
const std::string& printDocumentText();
bool printDocumentOpen();

// Tests: every print attribute back to its default, an open document ended (the printer's
// endText, so nothing stays half open), the print file of setPrintOutputFile forgotten.
void resetPrinting();

}  // namespace vp
