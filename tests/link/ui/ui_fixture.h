// Shared set-up of the logger window and dialog tests: the real resource file and language
// texts, the callbacks bound by name, the main panel and the data-table window loaded as at
// start-up, every link and logger state back to its start, and a manual clock.
#pragma once

#include "base/clock.h"
#include "base/local.h"
#include "core/store.h"
#include "link/link.h"
#include "link/logger.h"
#include "link/loggersetup.h"
#include "link/reply.h"
#include "link/setupdialog.h"
#include "live/chart.h"
#include "live/display.h"
#include "live/reading.h"
#include "live/tick.h"
#include "logview/loggerview.h"
#include "platform/clock/utility.h"
#include "platform/serial/memory_device.h"
#include "platform/serial/rs232.h"
#include "platform/ui/core.h"
#include "platform/ui/graph.h"
#include "platform/ui/table.h"
#include "platform/ui/userint.h"
#include "shell/callbacks.h"
#include "shell/vetra.h"
#include "../../support/test_backend.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace uitest {

constexpr int kGraph = 10, kEndButton = 22, kDataTableButton = 31, kLoggerButton = 37;
constexpr int kTable = 2, kTablePrint = 3, kTableExit = 4;
constexpr int kPort = 3;

class LoggerUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui = &vt::installTestBackend();
    vt::useProjectResources();
    RegisterExternalFunctions(vetraCallbacks());
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 4;  // May
    t.tm_mday = 17;
    t.tm_hour = 9;
    t.tm_min = 30;
    t.tm_sec = 5;
    vclock::setManual(t);

    vetra::resetShell();
    resetLocal();
    resetClock();
    resetLink();
    resetReply();
    resetLoggerSetup();
    ASSERT_TRUE(allocateLoggerStore());
    resetLogger();
    resetLoggerView();
    resetLiveStore();
    resetLiveTick();
    resetLiveSample();
    resetLiveChart();
    resetLiveDisplay();
    resetLiveReading();

    localInit();
    localized();
    localMainWindow();
    panels.mainPanel = LoadPanel(0, "Vetra.uir", 1);
    panels.tablePanel = LoadPanel(0, "Vetra.uir", 6);
    ASSERT_GT(panels.mainPanel, 0);
    ASSERT_GT(panels.tablePanel, 0);
    linkInit();
    meterState.eSampleRate = 5;
    ui->popups.clear();  // start-up texts are not the tests' business

    ports = &vserial::useMemoryPorts();
    ASSERT_GE(OpenComConfig(kPort, "", 19200, 0, 8, 1, 512, 512), 0);
    com.comPort = kPort;
  }
  void TearDown() override {
    CloseCom(kPort);
    vserial::reset();
    vclock::useRealClock();
    vetra::resetShell();
  }

  // One line through the reply parser, as the receive callback hands it over.
  static void receive(const std::string& text) {
    std::vector<char> line(text.begin(), text.end());
    line.push_back('\0');
    linkProcessLine(line);
  }
  // Identity, settings and n records of a logger of the given model number; both channels
  // unless `sensors` says otherwise. Record k carries temperature 200 + k, humidity 500 + k
  // (tenths). Start time is cRtc `start` (hex high and low words).
  static void download(const std::string& model, int n, int sensors = 3, int rate = 60,
                       unsigned start = 0) {
    receive("i ROOM1 " + model);
    int perRecord = (sensors & 1) + ((sensors >> 1) & 1);
    char m[96];
    std::snprintf(m, sizeof m, "m %d %d M %X %X %d", n * perRecord, rate, start >> 16,
                  start & 0xFFFF, sensors);
    receive(m);
    for (int k = 0; k < n; ++k) {
      std::string d = "d";
      if (sensors & 1) d += " " + std::to_string(200 + k);
      if (sensors & 2) d += " " + std::to_string(500 + k);
      receive(d);
    }
  }

  static int commit(int panel, int control) {
    return vp::dispatchControlEvent(panel, control, evt::commit);
  }
  static GraphModel& graph() {
    int err = 0;
    GraphModel* g = vp::graphOf(panels.mainPanel, kGraph, err);
    EXPECT_NE(g, nullptr);
    return *g;
  }
  static TableModel& table() {
    int err = 0;
    TableModel* t = vp::tableOf(panels.tablePanel, kTable, err);
    EXPECT_NE(t, nullptr);
    return *t;
  }
  std::string sent() { return ports->takeWritten(kPort); }

  vt::TestBackend* ui = nullptr;
  vserial::MemoryPorts* ports = nullptr;
};

}  // namespace uitest
