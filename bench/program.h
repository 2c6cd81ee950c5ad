// Shared by the benchmarks that run the program's own sampling: the program's panels from
// the real resource file with its callbacks bound, every module at its start values, a
// manual clock, and an in-memory serial port on which a CO2 meter sends one reading line
// per tick. The desktop backend (Qt, offscreen) or none at all (the bare core).
#pragma once

#include "../tests/support/program_state.h"
#include "platform/clock/utility.h"
#include "platform/qt/qt_backend.h"
#include "platform/serial/device.h"
#include "platform/serial/memory_device.h"
#include "platform/ui/backend.h"
#include "platform/ui/core.h"
#include "platform/ui/userint.h"
#include "shell/callbacks.h"
#include "application.h"

#include <QApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace benchprog {

constexpr int meterPort = 3;

using vtest::resetModules;
using vtest::residentKb;

// The desktop backend, offscreen unless a platform is set, on the application object that
// main owns (application.h).
inline std::unique_ptr<vp::Backend> qtBackend() {
  static int argc = 1;
  static char arg0[] = "vetra-bench";
  static char* argv[] = {arg0, nullptr};
  if (!benchapp::gui()) return nullptr;
  return vpqt::makeQtBackend(argc, argv);
}

// Main panel, data-table panel, the meter's port open and armed, sampling every tick.
// With `qt` both windows are shown. False when something failed.
inline bool startSampling(bool qt) {
  vp::resetUserInterface();
  if (qt) {
    auto b = qtBackend();
    if (!b) return false;
    vp::installBackend(std::move(b));
  } else {
    vp::installBackend(std::make_unique<vp::Backend>());  // shows nothing, answers nothing
  }
  vp::setProjectDir(VETRA_SOURCE_DIR "/resources");
  RegisterExternalFunctions(vetraCallbacks());
  static const std::string dir = [] {
    auto d = std::filesystem::temp_directory_path() / "vetra-bench-program";
    std::filesystem::create_directories(d);
    return d.string();
  }();
  vserial::useMemoryPorts();
  vserial::reset();
  vserial::setScanRoots(dir + "/dev", dir + "/sys");  // no device of this machine takes part
  vserial::setConfigFile(dir + "/comports.ini");
  vclock::setManual(vtest::clockAt(2024, 6, 15, 8, 30, 0));
  resetModules();
  panels.mainPanel = LoadPanel(0, "Vetra.UIR", 1);
  panels.tablePanel = LoadPanel(0, "Vetra.UIR", 6);
  if (panels.mainPanel <= 0 || panels.tablePanel <= 0) return false;
  if (!allocateLoggerStore()) return false;
  if (openMeterPort(meterPort) < 0) return false;
  armMeterPort(meterPort);
  com.comPort = meterPort;
  loggerSetup.setSampleRate = 1;
  meterState.eSampleRate = 1;
  if (qt) {
    DisplayPanel(panels.mainPanel);
    DisplayPanel(panels.tablePanel);
    QApplication::processEvents();
  }
  return true;
}

inline void stopSampling() {
  vp::resetUserInterface();
  vserial::reset();
  vclock::useRealClock();
}

// One reading line arrives, then one timer tick: one sample. The readings drift slowly, as
// a room's do (readings that jump at every sample cost the chart about 7 times more).
inline void sampleOnce(long k) {
  auto wave = [k](double mid, double amp, int period) {
    return static_cast<long>(std::lround(mid + amp * std::sin(k * 6.283185307179586 / period)));
  };
  const long t = wave(220, 30, 5000), rh = wave(500, 100, 7000), co2 = wave(800, 300, 9000);
  char line[80];
  std::snprintf(line, sizeof line, "ZAN41693 T %ld.%ldc R %ld.%ld%% C %ld.0ppm\r", t / 10, t % 10, rh / 10,
                rh % 10, co2);
  vserial::memoryPorts().feed(meterPort, line);
  vp::tickTimers();
  vclock::advanceManual(1);
}

// What opening a file or the first sample after start-up does: the next sample starts a
// new series on an empty chart and an empty table.
inline void restartSeries() {
  liveTick.firstSample = 1;
  liveStore.plotIndex = -1;
  liveStore.recWriteIndex = 0;
  liveStore.recCount = 0;
}

}  // namespace benchprog
