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
  // Popups (modal).
  virtual void messagePopup(const std::string& /*title*/, const std::string& /*text*/) {}
  virtual int confirmPopup(const std::string& /*title*/, const std::string& /*text*/) { return 0; }
  virtual int promptPopup(const std::string& /*title*/, const std::string& /*text*/, std::string& /*answer*/) { return 0; }
  virtual FileSelectAnswer fileSelectPopup(const FileSelectRequest&) { return {}; }
  // Rendering for bitmaps and printing; false when nothing can be rendered.
  virtual bool renderPanel(int /*panel*/, PanelImage&) { return false; }
  virtual bool renderControl(int /*panel*/, int /*control*/, bool /*includeLabel*/, PanelImage&) { return false; }
};

// The installed backend (a do-nothing one until a backend is installed). The core owns it.
Backend& backend();
void installBackend(std::unique_ptr<Backend> b);
bool backendInstalled();  // false until installBackend gave a backend

// Makes the desktop backend for InitRunTimeEngine; null when no desktop can be had.
using BackendFactory = std::unique_ptr<Backend> (*)(int& argc, char** argv);
void setBackendFactory(BackendFactory factory);

}  // namespace vp
