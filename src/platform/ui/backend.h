// What the core asks of whatever shows it: the Qt desktop backend, or a test backend.
// Every entry has a harmless default, so a backend overrides only what it shows.
#pragma once

#include "platform/ui/core.h"

#include <string>

namespace vp {

struct FileSelectRequest {
  std::string defaultDirectory, defaultFileSpec, fileTypeList, title;
  int buttonLabel = 0;
  bool restrictDirectory = false, restrictExtension = false, allowCancel = true, allowMakeDirectory = false;
};
struct FileSelectAnswer {
  int result = 0;  // fileSel::noFile, existingFile, newFile, or negative
  std::string path;
};

struct PanelImage {  // a rendered panel or control: 32-bit blue, green, red, unused
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;  // width * 4 bytes a row
};

// How one print job goes out; the core fills it from the print attributes (print.h).
struct PrintSettings {
  std::string outputFile;        // a PDF file to write, no dialog; empty: the printer
  bool dialog = false;           // printer only: show the print dialog first
  bool landscape = false;        // page orientation
  // pictures (PrintPanel)
  bool scaleToPage = false;      // fit the page; false: the panel's size on the screen
  bool visibleArea = false;      // only the part of the window on the screen
  bool keepAspect = true;        // scaling keeps the panel's proportions
  bool centred = false;          // the picture in the middle of the page, else top left
  bool enlarge = false;          // scaling may also enlarge a picture smaller than the page
  // text documents (PrintTextBuffer)
  std::string fontName;          // empty or missing: a fixed-width system font
  int fontSize = 10;             // points
  bool wrapLines = false;        // a line wider than the page goes on below, else it is cut
};

// The printer a backend offers. Results: 0 done, else uiErr::printCancelled (the user
// cancelled a dialog), printFailed, fileIo (the output file cannot be written) or noPrinter.
// A text document is beginText, any number of addText (text with line ends and tabs), then
// endText, which sends it out; an addText or endText without an open document fails.
class Printer {
 public:
  virtual ~Printer() = default;
  // 0 or more: how many printers are installed (0: only a PDF file can be written);
  // negative when nothing can be printed at all.
  virtual int status() = 0;
  virtual int printImage(int panel, const PanelImage& image, const PrintSettings& settings) = 0;
  virtual int beginText(const PrintSettings& settings) = 0;
  virtual int addText(const std::string& text) = 0;
  virtual int endText() = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Panels and controls: the core changed something the user sees.
  virtual void panelLoaded(int /*panel*/) {}
  virtual void panelDiscarded(int /*panel*/) {}
  virtual void panelShown(int /*panel*/, bool /*visible*/) {}
  virtual void panelChanged(int /*panel*/) {}                  // title, size
  virtual void controlChanged(int /*panel*/, int /*control*/) {}  // value, label, attribute
  virtual void menuBarLoaded(int /*menuBar*/) {}
  virtual void timerChanged(int /*panel*/, int /*control*/) {}
  // The event loop: RunUserInterface runs it until quit(code) is called.
  virtual int run() { return 0; }
  virtual void quit(int /*code*/) {}
  // Popups (modal, except showMessage).
  virtual void messagePopup(const std::string& /*title*/, const std::string& /*text*/) {}
  // A message that does not wait (ShowMessagePopup): returns an id > 0 while it stays open,
  // 0 when it is already closed. A backend that cannot leave one open shows it modally.
  virtual int showMessage(const std::string& title, const std::string& text) {
    messagePopup(title, text);
    return 0;
  }
  virtual bool messageOpen(int /*id*/) { return false; }
  virtual int confirmPopup(const std::string& /*title*/, const std::string& /*text*/) { return 0; }
  virtual int promptPopup(const std::string& /*title*/, const std::string& /*text*/, std::string& /*answer*/) { return 0; }
  virtual FileSelectAnswer fileSelectPopup(const FileSelectRequest&) { return {}; }
  // Rendering for bitmaps and printing; false when nothing can be rendered.
  virtual bool renderPanel(int /*panel*/, PanelImage&) { return false; }
  virtual bool renderControl(int /*panel*/, int /*control*/, bool /*includeLabel*/, PanelImage&) { return false; }
  // Printing: null when this backend cannot print (every print call then fails with
  // uiErr::noPrinter). The backend owns the printer.
  virtual Printer* printer() { return nullptr; }
};

// The installed backend (a do-nothing one until a backend is installed). The core owns it.
Backend& backend();
void installBackend(std::unique_ptr<Backend> b);
bool backendInstalled();  // false until installBackend gave a backend

// Makes the desktop backend for InitRunTimeEngine; null when no desktop can be had.
using BackendFactory = std::unique_ptr<Backend> (*)(int& argc, char** argv);
void setBackendFactory(BackendFactory factory);

}  // namespace vp
