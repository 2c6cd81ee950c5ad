// Start-up and shut-down: vetra::main run whole with the test backend (its event loop runs
// the test's actions, then returns), the in-memory serial ports and Vetra.ini in the test's
// working folder.
#include "shell/vetra.h"

#include "../../support/vetra_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <string>

namespace {

// Each helper works on the fixture's shared state (ui, ports, panels, com), which
// vtest::resetModules puts back to its start values between cases that run main more than once.
class Startup : public vtest::ProgramTest {
 protected:
  // Writes state 1 of Vetra.ini with `port` in control 5, as the dialog's OK would.
  static void saveComState(int port) {
    // The panel comes from the resource file, and its state is saved as state 1, so main can read
    // the port back from Vetra.ini when it starts.
    const int p = LoadPanel(0, "Vetra.UIR", 4);
    ASSERT_GT(p, 0);
    ASSERT_GE(SetCtrlVal(p, 5, port), 0);
    ASSERT_GE(SavePanelState(p, "Vetra.ini", 1), 0);
    DiscardPanel(p);
  }
  // Runs main; `inLoop` runs inside its event loop.
  int runMain(std::function<void()> inLoop = {}) {
    // An empty function is not queued, so the loop runs only the actions already there.
    if (inLoop) ui->runActions.push_back(std::move(inLoop));
    // main takes non-const char*, so the name sits in a writable array and argv ends with a null
    // entry.
    char name[] = "vetra";
    char* argv[] = {name, nullptr};
    return vetra::main(1, argv);
  }
  int openedPorts() const {
    int n = 0;
    // Sums openCount over COM1 to COM255, so a test can compare the total before and after a run
    // of main.
    for (int i = 1; i <= 255; ++i) n += (*ports)[i].openCount;
    return n;
  }
  void failPorts(int from, int to, vserial::OpenFailure why, const char* reason) {
    // Both bounds are included: failPorts(1, 2, ...) marks COM1 and COM2, and from > to marks
    // none.
    for (int i = from; i <= to; ++i) (*ports)[i].openFailure = {why, reason};
  }
  // A reading line reaches liveReading through the port's receive callback.
  void expectLinesArriveOn(int port) {
    // Resetting first means readingReceived of 1 counts exactly the line fed here.
    resetLiveReading();
    ASSERT_TRUE(ports->feed(port, "ZAN41617 T 23.5c R 45.6%\r"));
    EXPECT_EQ(liveReading.readingReceived, 1);
    EXPECT_DOUBLE_EQ(liveReading.liveTemperature, 23.5);
  }
};

TEST_F(Startup, FirstRunWithoutVetraIni) {
  bool ranLoop = false;
  const int code = runMain([&] {
    ranLoop = true;
    EXPECT_TRUE(vp::findPanel(panels.mainPanel)->visible);
    EXPECT_EQ(mainText(mainCtrl::dateDisplay), dateStr());
    EXPECT_NE(mainText(mainCtrl::dateDisplay).find("2024"), std::string::npos);
    EXPECT_EQ(mainText(mainCtrl::timeDisplay), "08:30:00");
    EXPECT_EQ(label(panels.mainPanel, mainCtrl::startButton), "Pause");
    // With no Vetra.ini, main gets past the port step without opening anything.
    EXPECT_FALSE(panelLoaded(panels.comPanel)) << "panel 4 is not kept";
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(ranLoop);
  // No saved state means no port is opened and comPort and comBaud stay 0, with no warning shown.
  EXPECT_EQ(openedPorts(), 0);
  EXPECT_EQ(com.comPort, 0);
  EXPECT_EQ(com.comBaud, 0);
  EXPECT_TRUE(ui->popups.empty());
  EXPECT_FALSE(panelLoaded(panels.mainPanel)) << "discarded after the loop";
  // The main panel is gone once main returns, but the data-table panel outlives it.
  EXPECT_TRUE(panelLoaded(panels.tablePanel));
}

TEST_F(Startup, StartValuesAtTheEventLoop) {
  runMain([&] {
    EXPECT_EQ(meterState.eSampleRate, 5);
    EXPECT_EQ(meterState.eUnit, 'M');
    EXPECT_EQ(loggerSetup.setSampleRate, 5);
    EXPECT_EQ(loggerSetup.setSamplePoints, 3);
    EXPECT_EQ(loggerSetup.setStartMode, 0);
    EXPECT_EQ(liveTick.acquiring, 1);
    ASSERT_TRUE(loggerStore.allocated());
    // The three arrays share one block: times at offset 0, temperatures at 128,000 bytes and
    // humidities at 256,000 bytes, so each region spans 128,000 bytes.
    const auto* base = reinterpret_cast<const unsigned char*>(loggerStore.loggerBuffer);
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(loggerStore.loggerTimes) - base, 0);
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(loggerStore.loggerTemperatures) - base, 128000);
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(loggerStore.loggerHumidities) - base, 256000);
    EXPECT_EQ(loggerView.viewLength, 8000);
  });
}

TEST_F(Startup, SavedPortOpensAtOnce) {
  saveComState(7);
  runMain();
  EXPECT_EQ(com.comPort, 7);
  // The saved port opens as 19200 baud, 8 data bits, no parity and 1 stop bit.
  EXPECT_EQ(com.comBaud, 19200);
  EXPECT_EQ(openedPorts(), 1);
  EXPECT_EQ((*ports)[7].settings.baudRate, 19200);
  EXPECT_EQ((*ports)[7].settings.dataBits, 8);
  EXPECT_EQ((*ports)[7].settings.parity, 0);
  EXPECT_EQ((*ports)[7].settings.stopBits, 1);
  EXPECT_TRUE(ui->popups.empty());
  expectLinesArriveOn(7);
}

// 42 lies above the COM1 to COM30 range of the scan, yet a saved port that opens is kept as it is.
TEST_F(Startup, SavedPortAbove30ThatOpensIsUsed) {
  saveComState(42);
  runMain();
  EXPECT_EQ(com.comPort, 42);
  EXPECT_EQ(openedPorts(), 1);
  EXPECT_TRUE(ui->popups.empty());
}

TEST_F(Startup, SavedPortFailsAndTheScanOpensCom3) {
  saveComState(7);
  // COM7 is busy and COM1 and COM2 are absent, so the scan fails twice and then opens COM3, and
  // COM4 is never tried.
  failPorts(7, 7, vserial::OpenFailure::busy, "Device or resource busy");
  failPorts(1, 2, vserial::OpenFailure::notFound, "No such device");
  runMain();
  EXPECT_EQ(com.comPort, 3);
  EXPECT_TRUE(vserial::isOpen(3));
  EXPECT_FALSE(vserial::isOpen(7));
  EXPECT_EQ((*ports)[4].openCount, 0) << "the scan stops at its first success";
  EXPECT_TRUE(ui->popups.empty());
  expectLinesArriveOn(3);
}

TEST_F(Startup, EveryPortFails) {
  saveComState(7);
  // Every port the scan tries fails, so comPort ends at 31, one past the range, and exactly one
  // warning is shown.
  failPorts(1, 29, vserial::OpenFailure::notFound, "No such device");
  failPorts(30, 30, vserial::OpenFailure::permission, "Permission denied");
  runMain();
  EXPECT_EQ(com.comPort, 31);
  ASSERT_EQ(ui->popups.size(), 1u);
  EXPECT_FALSE(languageTexts.warn1.empty());
  EXPECT_EQ(ui->popups[0].title, languageTexts.warn1.c_str());
  const std::string errorText = GetRS232ErrorString(rs232Err::cannotOpenPort);  // the COM30 attempt
  EXPECT_NE(errorText.find("COM30"), std::string::npos) << errorText;
  EXPECT_NE(errorText.find("Permission denied"), std::string::npos) << errorText;
  // The head "COM1 ~ COM30" is followed by two spaces and then the error string of the last
  // attempt.
  EXPECT_EQ(ui->popups[0].text, "COM1 ~ COM30  " + errorText);
  for (int i = 1; i <= 31; ++i) EXPECT_FALSE(vserial::isOpen(i)) << i;
  EXPECT_EQ((*ports)[31].openCount, 0);
}

// The saved port is held by another program and the scan finds no other: the warning
// names that port as busy, not the scan's last number that names no device.
TEST_F(Startup, APortHeldByAnotherProgramIsReportedAsBusy) {
  saveComState(7);
  failPorts(7, 7, vserial::OpenFailure::busy, "Device or resource busy");
  // Only COM7 is left present, and it is busy.
  for (int i = 1; i <= 30; ++i)
    if (i != 7) (*ports)[i].present = false;
  runMain();
  EXPECT_EQ(com.comPort, 31);
  ASSERT_EQ(ui->popups.size(), 1u);
  const std::string& text = ui->popups[0].text;
  EXPECT_EQ(text.rfind("COM1 ~ COM30  ", 0), 0u) << text;
  EXPECT_NE(text.find("COM7"), std::string::npos) << text;
  EXPECT_NE(text.find("busy"), std::string::npos) << text;
  // The first "COM30" in the text must be the one followed by two spaces, which is the head's.
  EXPECT_EQ(text.find("COM30"), text.find("COM30  ")) << "only in the head: " << text;
}

// Resources lacking one of what main loads: main ends with -1 before anything else.
const char* panel1 = R"({ "id": 1, "title": "Main", "controls": [
    { "id": 3, "kind": "textmsg", "label": "", "value": "" } ] })";
const char* panel4 = R"({ "id": 4, "title": "Comm", "controls": [
    { "id": 5, "kind": "numeric", "label": "Port", "dataType": "int", "value": 1 } ] })";
const char* panel6 = R"({ "id": 6, "title": "Table", "controls": [
    { "id": 2, "kind": "table", "label": "Data" } ] })";
const char* menu1 = R"({ "id": 1, "menus": [] })";

// Joins the given panels with commas and adds menu bar 1 when asked; resource({panel1}, false)
// gives a panels array holding panel1 and an empty menubars array.
std::string resource(std::initializer_list<const char*> panelList, bool withMenu) {
  std::string json = R"({ "panels": [)";
  bool first = true;
  for (const char* p : panelList) {
    json += first ? "" : ",";
    json += p;
    first = false;
  }
  json += R"(], "menubars": [)";
  if (withMenu) json += menu1;
  return json + "] }";
}

TEST_F(Startup, MissingPanelOrMenuBarEndsWithMinusOne) {
  const struct { const char* name; std::string json; } cases[] = {
      {"no panel 1", resource({panel4, panel6}, true)},
      {"no panel 6", resource({panel1, panel4}, true)},
      {"no menu bar 1", resource({panel1, panel4, panel6}, false)},
  };
  // Each case writes Vetra.ini and the resource file again and resets modules and popups; ports
  // keep their counts across cases, hence the before total.
  for (const auto& c : cases) {
    saveComState(7);
    vt::writeResourceFixture(c.json);
    vtest::resetModules();
    ui->popups.clear();
    const int before = openedPorts();
    EXPECT_EQ(runMain(), -1) << c.name;
    EXPECT_TRUE(ui->popups.empty()) << c.name;
    // An empty localIniPath shows that main stopped before it read any settings.
    EXPECT_TRUE(localState.localIniPath.empty()) << c.name << ": settings were read";
    EXPECT_EQ(openedPorts(), before) << c.name;
    // A runCount of 0 means the event loop never started.
    EXPECT_EQ(ui->runCount, 0) << c.name;
    // Project resources come back so the next case starts from the fixture's own rewrite.
    vt::useProjectResources();
  }
}

// Without its windows the program says on stderr, in one line, which file and what is
// wrong with it, and ends with -1.
TEST_F(Startup, AResourceFileThatFailsIsNamedOnStderr) {
  // The lambdas capture this by reference; it is set to the case's path before make runs.
  std::string file;  // the fixture's resource file of the case
  const struct {
    const char* name;
    std::function<void()> make;
    const char* what;
  } cases[] = {
      {"missing", [&] { std::remove(file.c_str()); }, "the resource file is missing"},
      {"a folder", [&] { std::remove(file.c_str()); ::mkdir(file.c_str(), 0700); }, "the resource file is missing"},
      {"not JSON", [&] { std::ofstream(file) << "{ panels: [ oops"; }, "not a valid resource file (at panel 1)"},
      {"no panel 6", [] { vt::writeResourceFixture(resource({panel1, panel4}, true)); },
       "panel 6 is missing from the resource file"},
      {"no menu bar", [] { vt::writeResourceFixture(resource({panel1, panel4, panel6}, false)); },
       "menu bar 1 is missing from the resource file"},
  };
  for (const auto& c : cases) {
    vt::writeResourceFixture(resource({panel1, panel4, panel6}, true));
    file = ResourceFilePath("Vetra.UIR");
    c.make();
    // Read again after make, because this is the path the message on stderr must name.
    const std::string named = ResourceFilePath("Vetra.UIR");
    vtest::resetModules();
    testing::internal::CaptureStderr();
    EXPECT_EQ(runMain(), -1) << c.name;
    // The expected line is "Vetra: ", the path, ": ", the reason, and a newline.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Vetra: " + named + ": " + c.what + "\n") << c.name;
    ::rmdir(file.c_str());
  }
  vt::useProjectResources();
}

TEST_F(Startup, NoPanel4OpensNoPortAndSaysNothingOfIt) {
  saveComState(7);
  // Without panel 4 main still returns 0, opens no port and shows no scan warning.
  vt::writeResourceFixture(resource({panel1, panel6}, true));
  EXPECT_EQ(runMain(), 0);
  EXPECT_EQ(openedPorts(), 0);
  EXPECT_EQ(com.comPort, 0);
  for (const auto& p : ui->popups) EXPECT_EQ(p.text.find("COM1 ~"), std::string::npos);
}

TEST_F(Startup, ShutDownPathsEndWithZero) {
  // The three ways to quit, each run inside the loop.
  const struct { const char* name; std::function<void()> act; } cases[] = {
      {"close box", [] { vp::dispatchPanelEvent(panels.mainPanel, evt::close); }},
      {"Exit button", [] { vp::dispatchControlEvent(panels.mainPanel, 39, evt::commit); }},
      {"Exit menu item", [] { vp::dispatchMenuEvent(panels.mainMenuBar, 10); }},
  };
  for (const auto& c : cases) {
    vtest::resetModules();
    bool after = false;
    // The empty action keeps the quit action from being the first one the loop runs.
    ui->runActions.push_back([] {});
    ui->runActions.push_back(c.act);
    ui->runActions.push_back([&] { after = true; });  // the loop has ended before this
    EXPECT_EQ(runMain(), 0) << c.name;
    EXPECT_TRUE(ui->quitCalled) << c.name;
    EXPECT_EQ(ui->quitCode, 0) << c.name;
    // after stays false because the loop ends at the quit and skips the third action.
    EXPECT_FALSE(after) << c.name;
    EXPECT_FALSE(panelLoaded(panels.mainPanel)) << c.name;
    // Clears the unrun third action so it cannot carry into the next case.
    ui->runActions.clear();
  }
}

TEST_F(Startup, ShutDownDiscardsOpenDialogs) {
  int comPanel = 0;
  runMain([&] {
    // Control 38 opens the communication dialog, which is still loaded when the close arrives.
    vp::dispatchControlEvent(panels.mainPanel, 38, evt::commit);  // port settings
    comPanel = panels.comPanel;
    ASSERT_TRUE(panelLoaded(comPanel));
    vp::dispatchPanelEvent(panels.mainPanel, evt::close);
  });
  EXPECT_TRUE(ui->quitCalled);
  // Shut-down discards the dialog that was open, while the table panel stays.
  EXPECT_FALSE(panelLoaded(comPanel));
  EXPECT_TRUE(panelLoaded(panels.tablePanel)) << "the data-table panel is never discarded";
}

}  // namespace
