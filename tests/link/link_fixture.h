// Shared set-up of the link tests: every module state of the link back to its start, the
// logger block allocated, and a small main panel with the controls the logger view writes
// for the handlers.
#pragma once

#include "base/local.h"
#include "link/link.h"
#include "link/logger.h"
#include "link/loggersetup.h"
#include "link/reply.h"
#include "logview/loggerview.h"
#include "platform/ui/graph.h"
#include "platform/ui/userint.h"
#include "shell/vetra.h"
#include "../support/test_backend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace linktest {

// The controls the handlers write: 10 is the chart, 16 the identity shown after "ID1=", 20 the
// settings line, 23 the real-time LED, and 33 to 36 the date, humidity, time and temperature of a
// real-time value.
inline const char* mainPanelFixture = R"({
  "panels": [ { "id": 1, "title": "Main", "width": 800, "height": 600, "controls": [
    { "id": 10, "kind": "graph", "label": "Chart", "top": 0, "left": 0, "width": 400, "height": 300 },
    { "id": 16, "kind": "textmsg", "label": "", "top": 310, "left": 0, "width": 200, "height": 20, "value": "ID1=" },
    { "id": 20, "kind": "textmsg", "label": "", "top": 330, "left": 0, "width": 600, "height": 20, "value": "" },
    { "id": 23, "kind": "led", "label": "Real time", "top": 350, "left": 0, "width": 20, "height": 20, "dataType": "int", "value": 0 },
    { "id": 33, "kind": "textmsg", "label": "", "top": 370, "left": 0, "width": 100, "height": 20, "value": "" },
    { "id": 34, "kind": "textmsg", "label": "", "top": 370, "left": 100, "width": 100, "height": 20, "value": "" },
    { "id": 35, "kind": "textmsg", "label": "", "top": 370, "left": 200, "width": 100, "height": 20, "value": "" },
    { "id": 36, "kind": "textmsg", "label": "", "top": 370, "left": 300, "width": 100, "height": 20, "value": "" }
  ] } ],
  "menubars": []
})";

class LinkTest : public ::testing::Test {
 protected:
  // The backend comes first and the resource file is written before LoadPanel reads it; the module
  // resets then return the link, the reply parser, the setup and the logger to their start.
  void SetUp() override {
    vt::installTestBackend();
    vt::writeResourceFixture(mainPanelFixture);
    panels = PanelHandles{};
    panels.mainPanel = LoadPanel(0, "Vetra.uir", 1);
    ASSERT_GT(panels.mainPanel, 0);
    resetLink();
    resetReply();
    resetLoggerSetup();
    ASSERT_TRUE(allocateLoggerStore());
    resetLogger();
    loggerView = LoggerView{};
    languageTexts = LanguageTexts{};
    // These words build the settings line, such as "1000 Records ... , Rate = 10 sec., Unit =
    // Metric(oC)".
    languageTexts.wRecords = "Records";
    languageTexts.wRate = "Rate";
    languageTexts.wUnit = "Unit";
    linkInit();
    // Set after linkInit, 5 differs from the 90 that the tests use, so copying the setup rate is
    // visible.
    meterState.eSampleRate = 5;
  }

  // Hands one line to the reply parser the way the receive callback does.
  static void receive(const std::string& text) {
    std::vector<char> line(text.begin(), text.end());
    // Ends the line with a zero byte, as the receive callback's lines are.
    line.push_back('\0');
    linkProcessLine(line);
  }

  static std::string ctrlText(int control) {
    // A buffer of 600 bytes with its size passed, so GetCtrlVal stops within it.
    char text[600] = "";
    GetCtrlVal(panels.mainPanel, control, text, sizeof text);
    return text;
  }
  static GraphModel& graph() {
    int err = 0;
    GraphModel* g = vp::graphOf(panels.mainPanel, 10, err);
    EXPECT_NE(g, nullptr);
    return *g;
  }
};

}  // namespace linktest
