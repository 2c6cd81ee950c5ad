// The yardstick of the program's start-up: one bare Qt Widgets window of the main window's
// size, made, shown and drawn, and nothing else. It reports as the program's measuring child
// in bench/process.cpp does: "shown <resident kB> <CPU us>" once the window is drawn, then
// "idle <resident kB>" after the event loop has run idle for a while.
#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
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
  window.show();
  QApplication::processEvents();
  window.repaint();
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
