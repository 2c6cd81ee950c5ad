// The yardstick of the program's start-up: one bare Qt Widgets window of the main window's
// size, made, shown and drawn, and nothing else. It reports as the program's measuring child
// in bench/process.cpp does: "shown <resident kB> <CPU us>" once the window is drawn, then
// "idle <resident kB>" after the event loop has run idle for a while.
// Usage: bare_qt_window [idle ms] [text]  -- with "text" the window holds one line of text,
// which makes Qt load the desktop's font configuration as any window with a text must.
#include "first_frame.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

namespace {

long residentKb() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long cpuMicroseconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000000L + u.ru_utime.tv_usec + u.ru_stime.tv_usec;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  QWidget window;
  window.resize(1240, 700);
  if (argc > 2 && std::strcmp(argv[2], "text") == 0) (new QLabel(QStringLiteral("Vetra"), &window))->move(10, 10);
  window.show();
  drawFirstFrame(&window);
  std::printf("shown %ld %ld\n", residentKb(), cpuMicroseconds());
  std::fflush(stdout);
  const int idleMs = argc > 1 ? std::atoi(argv[1]) : 0;
  if (idleMs > 0) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < idleMs) QApplication::processEvents(QEventLoop::AllEvents, 10);
    std::printf("idle %ld\n", residentKb());
  }
  return 0;
}
