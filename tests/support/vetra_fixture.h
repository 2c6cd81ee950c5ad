// Shared set-up of the tests that drive the program's own modules through the UI core:
// every module back to its start values, a fresh working folder (Vetra.ini and
// comports.ini land there), in-memory serial ports, a manual clock, the real resource file
// with the program's callbacks bound, and short readers of what the core holds.
#pragma once

#include "platform/clock/utility.h"
#include "platform/serial/device.h"
#include "platform/serial/memory_device.h"
#include "platform/serial/rs232.h"
#include "platform/ui/core.h"
#include "platform/ui/graph.h"
#include "platform/ui/table.h"
#include "platform/ui/userint.h"
#include "program_state.h"
#include "shell/callbacks.h"
#include "test_backend.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <variant>

namespace vtest {

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui = &vt::installTestBackend();
    vt::useProjectResources();
    RegisterExternalFunctions(vetraCallbacks());
    oldDir = std::filesystem::current_path();
    workDir = vt::makeTempDir();
    std::filesystem::current_path(workDir);
    ports = &vserial::useMemoryPorts();
    vserial::reset();
    // No real device of this machine takes part; comports.ini is the test's own.
    vserial::setScanRoots(workDir + "/dev", workDir + "/sys");
    vserial::setConfigFile(workDir + "/comports.ini");
    vclock::setManual(clockAt(2024, 6, 15, 8, 30, 0));
    resetModules();
  }

  void TearDown() override {
    vserial::reset();
    vclock::useRealClock();
    std::filesystem::current_path(oldDir);
  }

  // Panels 1 and 6 of the real resource file into the panel handles, with the start values
  // the sampling reads (as start-up leaves them), without running start-up.
  void loadMainPanels() {
    panels.mainPanel = LoadPanel(0, "Vetra.UIR", 1);
    ASSERT_GT(panels.mainPanel, 0);
    panels.tablePanel = LoadPanel(0, "Vetra.UIR", 6);
    ASSERT_GT(panels.tablePanel, 0);
    loggerSetup.setSampleRate = 5;
    meterState.eSampleRate = 5;
  }

  static vp::Control& ctrl(int panel, int control) {
    vp::Control* c = vp::findControl(panel, control);
    if (!c) throw std::logic_error("no such control");
    return *c;
  }
  static std::string text(int panel, int control) {
    const vp::Value& v = ctrl(panel, control).value;
    return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : vp::valueText(v);
  }
  static std::string mainText(int control) { return text(panels.mainPanel, control); }
  static std::string label(int panel, int control) { return ctrl(panel, control).label; }
  static bool dimmed(int control) { return ctrl(panels.mainPanel, control).dimmed; }
  static GraphModel& chart() {
    int err = 0;
    GraphModel* g = vp::graphOf(panels.mainPanel, mainCtrl::chart, err);
    if (!g) throw std::logic_error("no chart");
    return *g;
  }
  static TableModel& table() {
    int err = 0;
    TableModel* t = vp::tableOf(panels.tablePanel, tableCtrl::table, err);
    if (!t) throw std::logic_error("no table");
    return *t;
  }
  static bool panelLoaded(int panel) { return panel > 0 && vp::findPanel(panel) != nullptr; }

  vt::TestBackend* ui = nullptr;
  vserial::MemoryPorts* ports = nullptr;
  std::string workDir;

 private:
  std::filesystem::path oldDir;
};

}  // namespace vtest
