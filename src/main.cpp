// Entry point: hands the program's callbacks and the desktop backend to the engine, then
// runs the program. It owns the application object; the backend, its windows and the
// printer go before it, and it goes before Qt's own statics.
#include "platform/qt/qt_backend.h"
#include "platform/qt/serial_qt.h"
#include "platform/ui/backend.h"
#include "platform/ui/userint.h"
#include "shell/callbacks.h"
#include "shell/vetra.h"

#include <csignal>

namespace {
vpqt::Application* desktopApp = nullptr;

// The Qt windows, and real serial ports, on main's application object.
std::unique_ptr<vp::Backend> desktopBackend(int& argc, char** argv) {
  if (!desktopApp || !*desktopApp) return nullptr;  // no display: said when it was made
  auto backend = vpqt::makeQtBackend(argc, argv);
  if (backend) {
    vpqt::installQtSerial();
    vpqt::endLoopOnSignals();
  }
  return backend;
}
}  // namespace

int main(int argc, char* argv[]) {
  int code = 0;
  {
    vpqt::Application app(argc, argv);
    desktopApp = &app;
    vp::setBackendFactory(&desktopBackend);
    RegisterExternalFunctions(vetraCallbacks());
    code = vetra::main(argc, argv);
    desktopApp = nullptr;
  }  // the backend, then the application (the serial ports close with it)
  // Ended by a signal: the program has finished (its workbooks written); now end as the
  // signal would have, so whoever sent it sees that it did.
  if (const int ended = vpqt::endingSignal()) {
    std::signal(ended, SIG_DFL);
    std::raise(ended);
  }
  return code;
}
