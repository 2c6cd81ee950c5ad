// The communication-settings dialog opened twice: the close box of the older copy acts on
// that copy, so it can be closed; the newest stays as it is.
#include "../../support/vetra_fixture.h"

#include <gtest/gtest.h>

namespace {

// Control 5 of the settings panel holds the port the test writes into each copy and reads back;
// control 38 is the main-panel button whose commit event opens a new copy of the dialog.
constexpr int portControl = 5, settingsButton = 38;

class CommDialogNewestCopy : public vtest::ProgramTest {
 protected:
  void SetUp() override {
    vtest::ProgramTest::SetUp();
    loadMainPanels();
    localInit();
    localized();
    localMainWindow();
    ui->popups.clear();
    ASSERT_GE(openMeterPort(3), 0);
    armMeterPort(3);
    // Port 3 is set here so the last check can show that closing a copy leaves com.comPort as it
    // was.
    com = ComSettings{3, 0, 8, 1, 19200};
  }
  static int open() { return vp::dispatchControlEvent(panels.mainPanel, settingsButton, evt::commit); }
  static int savedPort() {
    // A fresh copy of panel 4 is loaded only to recall state 1 from Vetra.ini; -1 comes back when
    // the recall fails, and the copy is discarded either way.
    const int p = LoadPanel(0, "Vetra.UIR", 4);
    int port = -1;
    if (RecallPanelState(p, "Vetra.ini", 1) >= 0) GetCtrlVal(p, portControl, &port);
    DiscardPanel(p);
    return port;
  }
};

TEST_F(CommDialogNewestCopy, CloseBoxOfAnOlderCopySavesAndHidesThatCopy) {
  open();
  const int first = panels.comPanel;
  ASSERT_GE(SetCtrlVal(first, portControl, 5), 0);
  open();
  const int second = panels.comPanel;
  // Two distinct handles are needed, or both writes and the close would hit the same copy.
  ASSERT_NE(second, first);
  ASSERT_GE(SetCtrlVal(second, portControl, 6), 0);

  vp::dispatchPanelEvent(first, evt::close);

  EXPECT_EQ(savedPort(), 5) << "the closed copy's values are saved";
  ASSERT_TRUE(panelLoaded(first));
  EXPECT_FALSE(vp::findPanel(first)->visible) << "the older copy is hidden";
  ASSERT_TRUE(panelLoaded(second));
  EXPECT_TRUE(vp::findPanel(second)->visible);
  EXPECT_EQ(com.comPort, 3) << "the close box never changes the port";
}

}  // namespace
