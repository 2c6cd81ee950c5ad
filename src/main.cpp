// Entry point: hands the program's callbacks and the desktop backend to the engine, then
// runs the program.
#include "platform/qt/qt_backend.h"
#include "platform/qt/serial_qt.h"
#include "platform/ui/backend.h"
#include "platform/ui/userint.h"
#include "shell/callbacks.h"
#include "shell/vetra.h"

#include <csignal>

namespace {
// The Qt windows, and real serial ports once the application object exists.
std::unique_ptr<vp::Backend> desktopBackend(int& argc, char** argv) {
  auto backend = vpqt::makeQtBackend(argc, argv);
  if (backend) {
    vpqt::installQtSerial();
    vpqt::endLoopOnSignals();
  }
  return backend;
}
}  // namespace

int main(int argc, char* argv[]) {
  vp::setBackendFactory(&desktopBackend);
  RegisterExternalFunctions(vetraCallbacks());
  const int code = vetra::main(argc, argv);
  // Ended by a signal: the program has finished (its workbooks written); now end as the
  // signal would have, so whoever sent it sees that it did.
  if (const int ended = vpqt::endingSignal()) {
    std::signal(ended, SIG_DFL);
    std::raise(ended);
  }
  return code;
}
