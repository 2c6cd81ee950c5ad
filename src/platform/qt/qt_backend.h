// The Qt desktop backend: every loaded panel a real window built from the UI core, user
// actions written into the core and delivered to the bound callbacks, Qt dialogs for the
// popups, QApplication's event loop for RunUserInterface.
#pragma once

#include "platform/ui/backend.h"

#include <memory>

class QApplication;
class QWidget;

namespace vpqt {

// The desktop's application object, owned by whoever runs the program: the entry point
// holds it on its stack; test programs and benchmarks, which run no entry point of ours,
// hold one for their whole run. It goes before Qt's own statics and takes the backend down
// before it. Made only when there is a display to show windows on (false otherwise, said
// on stderr) and no application object exists yet; the C library's number format stays
// the C locale's. argc and argv must outlive it.
class Application {
 public:
  Application(int& argc, char** argv);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  explicit operator bool() const { return app_ != nullptr; }

 private:
  std::unique_ptr<QApplication> app_;
};

// Makes the desktop backend on the application object its owner made first (the backend
// must go before it). Null when there is none, or when it is not a GUI one. argc and argv
// are the backend factory's; the application object took them already.
std::unique_ptr<vp::Backend> makeQtBackend(int& argc, char** argv);

// SIGTERM, SIGINT and SIGHUP (the session's end) end the event loop as the program's own
// Exit does, instead of killing the process, so the program finishes its ending. The
// signal is handed to the loop through a pipe, the one thing done inside the handler.
// Call once the application object exists. endingSignal() gives the first signal that came
// (0: none), for ending the process the way that signal would once the program is done.
void endLoopOnSignals();
int endingSignal();

// For tests and the other Qt views: the window of a top-level panel (a tab page: its page
// widget), and the widget that shows a control; null when the Qt backend is not the
// installed one or the handle names nothing.
QWidget* panelWindow(int panel);
QWidget* controlWidget(int panel, int control);

}  // namespace vpqt
