// The communication-settings dialog on the real resource file: opening it on the port in
// use, OK with and without a change of port, a port that does not exist, Cancel, the
// close box, two copies open, OK after a start-up that opened no port, and the devices
// shown beside the port numbers.
#include "../../support/vetra_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Control numbers on the settings panel (panel 4), and the number of the main panel's settings
// button.
constexpr int okButton = 9, cancelButton = 10, portControl = 5, settingsButton = 38;

class CommDialog : public vtest::ProgramTest {
 protected:
  // Loads the main panels from the real resource file and runs the local, localisation and
  // main-window set-up. It then drops any popups these raised, so each test sees only its own.
  void SetUp() override {
    vtest::ProgramTest::SetUp();
    loadMainPanels();
    localInit();
    localized();
    localMainWindow();
    ui->popups.clear();
  }
  // COM3 open as start-up leaves a port, the logger's identity and settings known.
  void startOnCom3() {
    ASSERT_GE(openMeterPort(3), 0);
    armMeterPort(3);
    // startOnCom3 sets these state bits; the tests that keep the port check afterwards that they
    // are unchanged.
    com = ComSettings{3, 0, 8, 1, 19200};
    stateFlags.bits = stateBit::idKnown | stateBit::settingsKnown | stateBit::downloadDone;
  }
  // Commits the main panel's settings button, as a click would. Afterwards panels.comPanel names
  // the newest dialog copy.
  static int open() { return vp::dispatchControlEvent(panels.mainPanel, settingsButton, evt::commit); }
  static void choose(int port) { ASSERT_GE(SetCtrlVal(panels.comPanel, portControl, port), 0); }
  // Presses OK on the newest copy only; tests with two copies dispatch to a saved handle instead.
  static void ok() { vp::dispatchControlEvent(panels.comPanel, okButton, evt::commit); }
  // The port number of state 1 of Vetra.ini, or -1 when there is none.
  static int savedPort() {
    // Loads a separate copy of panel 4, so reading the saved state leaves the dialog under test
    // untouched. The copy is discarded before returning.
    const int p = LoadPanel(0, "Vetra.UIR", 4);
    int port = -1;
    if (RecallPanelState(p, "Vetra.ini", 1) >= 0) GetCtrlVal(p, portControl, &port);
    DiscardPanel(p);
    return port;
  }
  bool delivers(int port) {
    // Clears the live reading first, so a count of exactly 1 comes from this line alone. Returns
    // true only if the port accepted the feed and one reading was received from it.
    resetLiveReading();
    return ports->feed(port, "ZAN41617 T 23.5c\r") && liveReading.readingReceived == 1;
  }
};

TEST_F(CommDialog, OpeningShowsAFreshCopyOnThePortInUse) {
  startOnCom3();
  liveSample.noReplyCount = 42;
  EXPECT_EQ(open(), 0);
  ASSERT_TRUE(panelLoaded(panels.comPanel));
  EXPECT_TRUE(vp::findPanel(panels.comPanel)->visible);
  // Opening the dialog resets the no-reply count to 0.
  EXPECT_EQ(liveSample.noReplyCount, 0);
  int port = 0;
  GetCtrlVal(panels.comPanel, portControl, &port);
  EXPECT_EQ(port, 3) << "the open port, not the resource file's 1";
  EXPECT_EQ(label(panels.comPanel, portControl), "Port (COM)");  // from the language file
  // Events other than commit on the settings button return 0.
  EXPECT_EQ(vp::dispatchControlEvent(panels.mainPanel, settingsButton, evt::gotFocus), 0);
}

TEST_F(CommDialog, WithNoPortOpenItShowsTheSavedPort) {
  // Each case writes a port into state 1 of Vetra.ini, or leaves the file absent, and sets the
  // start-up port. With no port open, the dialog shows the saved port if there is one, and
  // otherwise the resource file's value of 1.
  const struct { const char* name; int saved; int comPort; int shown; } cases[] = {
      {"saved port that failed, scan found nothing", 7, 31, 7},
      {"no saved state", -1, 0, 1},  // the resource file's value
  };
  for (const auto& c : cases) {
    std::filesystem::remove("Vetra.ini");
    if (c.saved > 0) std::ofstream("Vetra.ini") << "[State1]\ncontrol5 = " << c.saved << "\n";
    com = ComSettings{c.comPort, 0, 8, 1, c.comPort ? 19200 : 0};
    open();
    int port = 0;
    GetCtrlVal(panels.comPanel, portControl, &port);
    EXPECT_EQ(port, c.shown) << c.name;
    // Cancel discards this copy, so the next case opens a fresh one.
    vp::dispatchControlEvent(panels.comPanel, cancelButton, evt::commit);
  }
}

TEST_F(CommDialog, OkWithoutAChangeKeepsThePortInUse) {
  startOnCom3();
  open();
  const int dialog = panels.comPanel;
  ok();
  // An openCount of 1 shows that COM3 was not closed and opened again.
  EXPECT_EQ((*ports)[3].openCount, 1) << "nothing reopened";
  EXPECT_FALSE(vserial::isOpen(1));
  EXPECT_EQ(com.comPort, 3);
  EXPECT_EQ(stateFlags.bits, stateBit::idKnown | stateBit::settingsKnown | stateBit::downloadDone);
  EXPECT_TRUE(delivers(3));
  EXPECT_EQ(savedPort(), 3) << "the next start opens it too";
  EXPECT_FALSE(panelLoaded(dialog));
  EXPECT_TRUE(ui->popups.empty());
}

TEST_F(CommDialog, TheOpenPortChosenReopensNothing) {
  startOnCom3();
  open();
  const int dialog = panels.comPanel;
  choose(3);
  ok();
  EXPECT_EQ((*ports)[3].openCount, 1);
  EXPECT_TRUE(delivers(3));
  EXPECT_EQ(stateFlags.bits, stateBit::idKnown | stateBit::settingsKnown | stateBit::downloadDone);
  EXPECT_EQ(savedPort(), 3);
  EXPECT_FALSE(panelLoaded(dialog));
}

TEST_F(CommDialog, APortThatDoesNotExist) {
  startOnCom3();
  (*ports)[9].present = false;
  open();
  const int dialog = panels.comPanel;
  choose(9);
  ok();
  ASSERT_EQ(ui->popups.size(), 1u);
  EXPECT_EQ(ui->popups[0].title, languageTexts.warn1.c_str());
  EXPECT_EQ(ui->popups[0].text, GetRS232ErrorString(rs232Err::noDevice));
  EXPECT_NE(ui->popups[0].text.find("COM9"), std::string::npos) << ui->popups[0].text;
  EXPECT_EQ(com.comPort, 3);
  EXPECT_TRUE(delivers(3));
  EXPECT_EQ(stateFlags.bits, stateBit::idKnown | stateBit::settingsKnown | stateBit::downloadDone);
  // The chosen port is saved for the next start even though opening it failed and COM3 stays in
  // use.
  EXPECT_EQ(savedPort(), 9);
  EXPECT_FALSE(panelLoaded(dialog));
}

TEST_F(CommDialog, CancelAfterAChange) {
  startOnCom3();
  open();
  const int dialog = panels.comPanel;
  choose(8);
  vp::dispatchControlEvent(dialog, cancelButton, evt::commit);
  EXPECT_FALSE(panelLoaded(dialog));
  // Cancel writes no state file at all.
  EXPECT_FALSE(std::filesystem::exists("Vetra.ini"));
  EXPECT_EQ(com.comPort, 3);
  EXPECT_EQ((*ports)[8].openCount, 0);
  EXPECT_TRUE(delivers(3));
}

TEST_F(CommDialog, CloseBoxAfterAChangeSavesForTheNextStart) {
  startOnCom3();
  open();
  const int dialog = panels.comPanel;
  choose(8);
  vp::dispatchPanelEvent(dialog, evt::close);
  EXPECT_EQ(savedPort(), 8);
  // The close box hides the copy and saves its port, but does not switch the port in use.
  ASSERT_TRUE(panelLoaded(dialog)) << "hidden, not discarded";
  EXPECT_FALSE(vp::findPanel(dialog)->visible);
  EXPECT_EQ(com.comPort, 3);
  EXPECT_EQ((*ports)[8].openCount, 0);
  EXPECT_TRUE(delivers(3));
}

// Two copies open: OK, Cancel and the close box of each act on that copy.
TEST_F(CommDialog, EachCopyActsOnItself) {
  startOnCom3();
  open();
  // Sets the first copy's value through its own handle, because choose always acts on the newest
  // copy.
  const int first = panels.comPanel;
  SetCtrlVal(first, portControl, 5);
  open();
  const int second = panels.comPanel;
  ASSERT_NE(second, first);
  choose(6);

  // OK on the older copy applies that copy's port 5 and discards only it; the second copy stays
  // open.
  vp::dispatchControlEvent(first, okButton, evt::commit);  // the older copy's OK
  EXPECT_EQ(com.comPort, 5);
  EXPECT_EQ(savedPort(), 5);
  EXPECT_FALSE(panelLoaded(first));
  EXPECT_TRUE(panelLoaded(second));

  vp::dispatchPanelEvent(second, evt::close);
  EXPECT_EQ(savedPort(), 6);
  EXPECT_FALSE(vp::findPanel(second)->visible);
  EXPECT_EQ(com.comPort, 5);

  open();
  const int third = panels.comPanel;
  open();
  // With a third and a fourth copy open, Cancel on the third discards only the third;
  // panels.comPanel still names the fourth.
  vp::dispatchControlEvent(third, cancelButton, evt::commit);
  EXPECT_FALSE(panelLoaded(third));
  EXPECT_TRUE(panelLoaded(panels.comPanel));
}

TEST_F(CommDialog, OtherEventsDoNothing) {
  startOnCom3();
  open();
  choose(6);
  // Value changes, clicks and focus events on OK, Cancel and the panel, and commits on the setting
  // fields 2 to 6, must not close, hide, apply or save anything.
  for (int e : {evt::valueChanged, evt::leftClick, evt::gotFocus}) {
    vp::dispatchControlEvent(panels.comPanel, okButton, e);
    vp::dispatchControlEvent(panels.comPanel, cancelButton, e);
    vp::dispatchPanelEvent(panels.comPanel, e);
  }
  for (int c : {2, 3, 4, 5, 6}) vp::dispatchControlEvent(panels.comPanel, c, evt::commit);
  EXPECT_TRUE(panelLoaded(panels.comPanel));
  EXPECT_TRUE(vp::findPanel(panels.comPanel)->visible);
  EXPECT_EQ(com.comPort, 3);
  EXPECT_FALSE(std::filesystem::exists("Vetra.ini"));
}

TEST_F(CommDialog, OkAfterAStartUpThatOpenedNoPort) {
  const struct { const char* name; int startPort; int startBaud; int chosen; } cases[] = {
      {"no saved state", 0, 0, 4},
      {"scan found nothing, another port", 31, 19200, 5},
      {"scan found nothing, port 31", 31, 19200, 31},
  };
  for (const auto& c : cases) {
    // Resets the serial layer, points its scan and config at the work directory and clears the
    // fake ports, so no port is open when the dialog opens.
    vserial::reset();
    vserial::setScanRoots(workDir + "/dev", workDir + "/sys");
    vserial::setConfigFile(workDir + "/comports.ini");
    ports->clear();
    com = ComSettings{c.startPort, 0, 8, 1, c.startBaud};
    open();
    choose(c.chosen);
    ok();
    EXPECT_TRUE(vserial::isOpen(c.chosen)) << c.name;
    EXPECT_EQ(com.comPort, c.chosen) << c.name;
    // The baud rate is 19200 after OK even when start-up left it at 0.
    EXPECT_EQ(com.comBaud, 19200) << c.name;
    EXPECT_TRUE(delivers(c.chosen)) << c.name;
    EXPECT_TRUE(ui->popups.empty()) << c.name;
  }
}

TEST_F(CommDialog, PanelThatCannotBeLoaded) {
  // With no panel 4 in the resource file, the settings callback cannot load the dialog and returns
  // -1.
  vt::writeResourceFixture(R"({ "panels": [], "menubars": [] })");
  EXPECT_EQ(cSettingCallBack(0, 0, evt::commit, nullptr, 0, 0), -1);
}

// A panel 4 whose port control is a list of COM1 to COM30 (plus one beyond the scan).
std::string listLayout() {
  // Builds items 1 to 31, all labelled "x" and joined by commas; the dialog relabels the items it
  // knows and leaves the rest as they are.
  std::string items;
  for (int i = 1; i <= 31; ++i)
    items += (i > 1 ? "," : "") + std::string(R"({"label": "x", "value": )") + std::to_string(i) + "}";
  return R"({ "panels": [ { "id": 4, "title": "Comm", "callback": "pSettingCallBack", "controls": [
      { "id": 5, "kind": "ring", "label": "Port", "dataType": "int", "value": 1, "items": [)" +
         items + R"(] },
      { "id": 9, "kind": "button", "label": "OK", "callback": "cOkCallBack" },
      { "id": 10, "kind": "button", "label": "Cancel", "callback": "cCancelCallBack" } ] } ],
    "menubars": [] })";
}

TEST_F(CommDialog, PortListShowsTheDeviceOfEachNumber) {
  // Only COM1 and COM3 are given device paths, so the other numbers show no device.
  std::ofstream(workDir + "/comports.ini") << "[Ports]\nCOM1 = /dev/ttyUSB0\nCOM3 = /dev/pts/7\nScanDevices = 0\n";
  vserial::setConfigFile(workDir + "/comports.ini");
  vt::writeResourceFixture(listLayout());
  ASSERT_EQ(cSettingCallBack(0, 0, evt::commit, nullptr, 0, 0), 0);
  const auto& items = ctrl(panels.comPanel, portControl).items;
  ASSERT_EQ(items.size(), 31u);
  // A port with a device shows its path after two spaces; a port without one shows only its name.
  EXPECT_EQ(items[0].label, "COM1  /dev/ttyUSB0");
  EXPECT_EQ(items[1].label, "COM2");
  EXPECT_EQ(items[2].label, "COM3  /dev/pts/7");
  EXPECT_EQ(items[29].label, "COM30");
  EXPECT_EQ(items[30].label, "x") << "only the scanned ports are listed";
  for (int i = 0; i < 30; ++i) EXPECT_EQ(items[i].value, vp::Value{i + 1}) << i;

  // Choosing an item opens its port.
  ASSERT_GE(SetCtrlAttribute(panels.comPanel, portControl, attr::ctrlIndex, 2), 0);
  ok();
  EXPECT_EQ(com.comPort, 3);
  EXPECT_EQ(vserial::openDevicePath(3), "/dev/pts/7");
}

TEST_F(CommDialog, NumberFieldLayoutIsLeftAsItIs) {
  // On the real resource file the port control is a numeric field. Opening the dialog keeps it
  // numeric with its value of 1 instead of turning it into a list.
  open();
  const auto& c = ctrl(panels.comPanel, portControl);
  EXPECT_EQ(c.kind, vp::CtrlKind::Numeric);
  EXPECT_EQ(c.value, vp::Value{1});
}

}  // namespace
