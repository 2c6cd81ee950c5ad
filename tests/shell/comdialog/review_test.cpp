// The communication-settings dialog opened twice: OK, Cancel and the close box all act on
// the copy opened last, whichever copy raised the event.
#include "../../support/vetra_fixture.h"

#include <gtest/gtest.h>

namespace {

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
    com = ComSettings{3, 0, 8, 1, 19200};
  }
  static int open() { return vp::dispatchControlEvent(panels.mainPanel, settingsButton, evt::commit); }
  static int savedPort() {
    const int p = LoadPanel(0, "Vetra.UIR", 4);
    int port = -1;
    if (RecallPanelState(p, "Vetra.ini", 1) >= 0) GetCtrlVal(p, portControl, &port);
    DiscardPanel(p);
    return port;
  }
};

TEST_F(CommDialogNewestCopy, CloseBoxOfAnOlderCopySavesAndHidesTheNewest) {
  open();
  const int first = panels.comPanel;
  ASSERT_GE(SetCtrlVal(first, portControl, 5), 0);
  open();
  const int second = panels.comPanel;
  ASSERT_NE(second, first);
  ASSERT_GE(SetCtrlVal(second, portControl, 6), 0);

  vp::dispatchPanelEvent(first, evt::close);

  EXPECT_EQ(savedPort(), 6) << "the newest copy's values are saved";
  ASSERT_TRUE(panelLoaded(second));
  EXPECT_FALSE(vp::findPanel(second)->visible) << "the newest copy is hidden";
  ASSERT_TRUE(panelLoaded(first));
  EXPECT_TRUE(vp::findPanel(first)->visible);
  EXPECT_EQ(com.comPort, 3) << "the close box never changes the port";
}

}  // namespace
