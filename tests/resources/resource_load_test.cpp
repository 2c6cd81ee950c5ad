// The resource file through the engine's own loader: every panel and the menu bar load
// with the program's callback names bound, and the controls come out as the program
// expects them.
#include "platform/ui/core.h"
#include "platform/ui/userint.h"
#include "../support/test_backend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stubs with the engine's control, panel and menu callback signatures. They do nothing; only the
// slot each one fills at registration matters.
int anyControl(int, int, int, void*, int, int) { return 0; }
int anyPanel(int, int, void*, int, int) { return 0; }
void anyMenu(int, int, void*, int) {}

const char* const panelCallbacks[] = {"pMonitorCallBack", "pSetLoggerCallBack", "pSettingCallBack",
                                      "pTableCallBack"};
const char* const menuCallbacks[] = {
    "MMenuOpenCallBack", "MMenuSaveCallBack", "MMenuDataTableExcelCallBack", "MMenuPrintPngCallBack",
    "MMenuPrintGraphCallBack", "MMenuPrintWindowCallBack", "MMenuPrintTableCallBack",
    "MMenuExitCallBack", "MMenuDownloadCallBack", "MMenuLogCallBack", "MMenuCommPortCallBack",
    "MMenuDataTableCallBack", "aboutcb"};
const char* const controlCallbacks[] = {
    "cStartCallBack", "cEndCallBack", "mDataChartCallBack", "sChartOffsetCallBack",
    "sChartGainCallBack", "call_back_initial_chart", "tTitle1CallBack", "cSaveFileCallBack",
    "cOpenFileCallBack", "cPrintGraphCallBack", "cPrintWindowCallBack", "cDataTableExcelCallBack",
    "cDataTableCallBack", "cSetLoggerCallBack", "cSettingCallBack", "cExitCallBack",
    "timeTickCallBack", "sIdCallBack", "cCancelIdCallBack", "cOkIdCallBack", "sRealTimeCallBack",
    "sRealDateCallBack", "cCancelClockCallBack", "cOkClockCallBack", "cSleepModeCallBack",
    "sAlarmLimitCallBack", "sSamplePointsCallBack", "sSampleRateCallBack", "sStartTimeCallBack",
    "sUnitCallBack", "sStartDateCallBack", "cCancelLogCallBack", "sStartModeCallBack",
    "cOkLogCallBack", "sStopBitsCallBack", "sParityCallBack", "sDataBitsCallBack",
    "sPortNoCallBack", "sBaudRateCallBack", "cOkCallBack", "cCancelCallBack",
    "cTablePrintCallBack", "cTableExitCallBack", "cTableProcessCallBack"};

class ResourceLoad : public ::testing::Test {
 protected:
  // Installs the test backend and project resources before the callback table is registered. Each
  // entry fills exactly one function slot: the second for control callbacks, the third for panel
  // callbacks and the fourth for menu callbacks. The size check keeps the three lists in step with
  // the 61 names the resource file binds.
  void SetUp() override {
    vt::installTestBackend();
    vt::useProjectResources();
    std::vector<ExternalFunction> table;
    for (const char* n : panelCallbacks) table.push_back({n, nullptr, anyPanel, nullptr});
    for (const char* n : menuCallbacks) table.push_back({n, nullptr, nullptr, anyMenu});
    for (const char* n : controlCallbacks) table.push_back({n, anyControl, nullptr, nullptr});
    ASSERT_EQ(table.size(), 61u);
    RegisterExternalFunctions(table);
  }
  // Resets the UI engine so that panels loaded by one test do not carry over into the next.
  void TearDown() override { vp::resetUserInterface(); }
};

TEST_F(ResourceLoad, EveryPanelAndTheMenuBarLoad) {
  // Each load must return a positive handle. Panel 1 is loaded again below to get a handle to
  // attach menu bar 1 to.
  for (int id : {1, 3, 4, 6}) EXPECT_GT(LoadPanel(0, "Vetra.UIR", id), 0) << "panel " << id;
  const int main = LoadPanel(0, "Vetra.UIR", 1);
  ASSERT_GT(main, 0);
  EXPECT_GT(LoadMenuBar(main, "Vetra.UIR", 1), 0);
  // The resource file has no panel 2, so a negative result is expected.
  EXPECT_LT(LoadPanel(0, "Vetra.UIR", 2), 0);  // no such panel
}

TEST_F(ResourceLoad, LoggerPanelHasThreeTabPages) {
  const int logger = LoadPanel(0, "Vetra.UIR", 3);
  ASSERT_GT(logger, 0);
  for (int page = 0; page < 3; ++page) {
    int handle = 0;
    // Tab control 2 of the logger panel must yield a positive panel handle for each page from 0 to
    // 2.
    EXPECT_GE(GetPanelHandleFromTabPage(logger, 2, page, &handle), 0) << page;
    EXPECT_GT(handle, 0) << page;
  }
  int clockPage = 0;
  GetPanelHandleFromTabPage(logger, 2, 0, &clockPage);
  const vp::Control* sleep = vp::findControl(clockPage, 14);
  ASSERT_NE(sleep, nullptr);
  EXPECT_EQ(sleep->kind, vp::CtrlKind::BinarySwitch);
}

TEST_F(ResourceLoad, MainPanelControlsComeOutAsTheProgramUsesThem) {
  const int main = LoadPanel(0, "Vetra.UIR", 1);
  ASSERT_GT(main, 0);
  const vp::Control* timer = vp::findControl(main, 40);
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->kind, vp::CtrlKind::Timer);
  EXPECT_DOUBLE_EQ(timer->interval, 1.0);
  EXPECT_EQ(timer->callbackName, "timeTickCallBack");
  ASSERT_NE(vp::findControl(main, 10), nullptr);
  EXPECT_EQ(vp::findControl(main, 10)->kind, vp::CtrlKind::Graph);
  // Text displays take texts.
  for (int display : {2, 3, 16, 18, 20, 30, 32, 33, 34, 35, 36}) {
    // Each text display must accept a string value; a negative status means the control refuses
    // text.
    EXPECT_GE(SetCtrlVal(main, display, "12.3c"), 0) << display;
  }
  char label[32] = "";
  // Reads the button's label into the 32-byte buffer; the buffer size is passed so the copy stays
  // inside it.
  GetCtrlAttribute(main, 21, attr::labelText, label, sizeof label);
  EXPECT_STREQ(label, "Pause");
}

}  // namespace
