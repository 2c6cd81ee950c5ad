// The menu bar: each forwarding item does exactly what its button does, Exit ends the
// program with 0, the PNG item saves the main panel, About shows its popup.
#include "../../support/vetra_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// What a user and the meter can observe after a command.
struct Observed {
  // Popups are recorded as kind, title and text joined with "|", so the two paths must agree on
  // all three.
  std::vector<std::string> popups;
  std::vector<std::string> panels;  // resource id, visibility, title of each loaded panel
  std::vector<std::string> prints;  // each print job: what, of which panel, its size or text
  std::string startLabel, status;
  int acquiring = 0;
  // The six pending-command flags written as digits in the order start, stop, id, clock, alarm,
  // setup; only pendingSetup set gives "000001".
  std::string pending;
  int tableWindowOpen = 0;
  // The defaulted comparison covers every field, so any difference in what is observed fails the
  // test.
  bool operator==(const Observed&) const = default;
};

// Google Test finds this PrintTo by argument lookup and uses it to print both snapshots when an
// EXPECT on Observed fails.
void PrintTo(const Observed& o, std::ostream* os) {
  *os << "popups:";
  for (const auto& p : o.popups) *os << " [" << p << "]";
  *os << " panels:";
  for (const auto& p : o.panels) *os << " [" << p << "]";
  *os << " prints:";
  for (const auto& p : o.prints) *os << " [" << p << "]";
  *os << " start=" << o.startLabel << " status=" << o.status << " acquiring=" << o.acquiring
      << " pending=" << o.pending << " tableOpen=" << o.tableWindowOpen;
}

class Menu : public vtest::ProgramTest {
 protected:
  void SetUp() override {
    vtest::ProgramTest::SetUp();
    fresh();
  }
  // The program as start-up leaves it, with the main panel shown.
  void fresh() {
    ui = &vt::installTestBackend();
    vt::useProjectResources();
    RegisterExternalFunctions(vetraCallbacks());
    vtest::resetModules();
    loadMainPanels();
    panels.mainMenuBar = LoadMenuBar(panels.mainPanel, "Vetra.UIR", 1);
    ASSERT_GT(panels.mainMenuBar, 0);
    localInit();
    localized();
    localMainWindow();
    ASSERT_TRUE(allocateLoggerStore());
    DisplayPanel(panels.mainPanel);
    ui->popups.clear();
  }
  Observed observe() const {
    Observed o;
    for (const auto& p : ui->popups) o.popups.push_back(std::to_string(int(p.kind)) + "|" + p.title + "|" + p.text);
    for (int h : vp::panelHandles()) {
      const vp::Panel* p = vp::findPanel(h);
      o.panels.push_back(std::to_string(p->resourceId) + (p->visible ? " shown " : " hidden ") + p->title);
    }
    for (const auto& j : ui->prints) {
      // A print job whose panel is gone is reported with resource id 0 instead of dereferencing a
      // null panel.
      const vp::Panel* p = vp::findPanel(j.panel);
      o.prints.push_back(std::string(j.image ? "image " : "text ") +
                         std::to_string(p ? p->resourceId : 0) + " " + std::to_string(j.width) +
                         "x" + std::to_string(j.height) + " " + j.text);
    }
    o.startLabel = label(panels.mainPanel, mainCtrl::startButton);
    o.status = mainText(mainCtrl::statusLine);
    o.acquiring = liveTick.acquiring;
    const auto& c = pendingCommands;
    for (int f : {c.pendingStart, c.pendingStop, c.pendingId, c.pendingClock, c.pendingAlarm, c.pendingSetup})
      o.pending += std::to_string(f);
    o.tableWindowOpen = loggerView.tableWindowOpen;
    return o;
  }
};

// For each item, the button is pressed on a fresh program and the result observed. The menu item
// is then chosen on another fresh program, and the two results must be equal. The Excel row has no
// visible effect here, so it is only compared.
TEST_F(Menu, EveryForwardingItemBehavesAsItsButton) {
  // menu item, and the button: on the main panel (true) or the data-table panel
  const struct { const char* name; int item; bool onMain; int control; bool visible; } cases[] = {
      {"Open", 3, true, 25, true},          {"Save", 4, true, 24, true},
      {"Excel", 5, true, 29, false},        {"Print graph", 7, true, 26, true},
      {"Print window", 8, true, 27, true}, {"Print table", 9, false, 3, true},
      {"Start/Pause", 12, true, 21, true},  {"Logger set-up", 13, true, 37, true},
      {"Comm settings", 14, true, 38, true}, {"Data table", 16, true, 31, true},
  };
  fresh();
  // The untouched program, used below to prove that a command changed something.
  const Observed idle = observe();
  for (const auto& c : cases) {
    // A fresh program before each run keeps one command's effects out of the next.
    fresh();
    vp::dispatchControlEvent(c.onMain ? panels.mainPanel : panels.tablePanel, c.control, evt::commit);
    const Observed byButton = observe();
    fresh();
    vp::dispatchMenuEvent(panels.mainMenuBar, c.item);
    const Observed byMenu = observe();
    EXPECT_EQ(byMenu, byButton) << c.name;
    // The commands with an effect here must show it, or the comparison proves nothing.
    if (c.visible) {
      EXPECT_NE(byMenu, idle) << c.name;
    }
  }
}

// The first choice pauses, turning the label to Resume and the status to Paused. The second
// resumes and leaves a start command pending.
TEST_F(Menu, StartPauseTwiceFromTheMenu) {
  vp::dispatchMenuEvent(panels.mainMenuBar, 12);
  EXPECT_EQ(label(panels.mainPanel, mainCtrl::startButton), "Resume");
  EXPECT_EQ(mainText(mainCtrl::statusLine), "Paused");
  vp::dispatchMenuEvent(panels.mainMenuBar, 12);
  EXPECT_EQ(label(panels.mainPanel, mainCtrl::startButton), "Pause");
  EXPECT_EQ(pendingCommands.pendingStart, 1);
}

TEST_F(Menu, ExitEndsTheProgramWithZero) {
  int comPanel = 0;
  ui = &vt::installTestBackend();
  RegisterExternalFunctions(vetraCallbacks());
  vtest::resetModules();
  // Actions run from the program's event loop. The first opens the comm settings dialog and then
  // chooses Exit, and the second fails the test if the loop still runs after Exit.
  ui->runActions.push_back([&] {
    vp::dispatchMenuEvent(panels.mainMenuBar, 14);  // a dialog is open
    comPanel = panels.comPanel;
    vp::dispatchMenuEvent(panels.mainMenuBar, 10);
  });
  ui->runActions.push_back([] { ADD_FAILURE() << "the loop went on after Exit"; });
  char name[] = "vetra";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(vetra::main(1, argv), 0);
  EXPECT_TRUE(ui->quitCalled);
  EXPECT_EQ(ui->quitCode, 0);
  EXPECT_GT(comPanel, 0);
  // Exit must also unload the dialog that was open when it was chosen.
  EXPECT_FALSE(panelLoaded(comPanel));
}

TEST_F(Menu, PngItemSavesTheMainPanel) {
  const std::string file = workDir + "/window.png";
  // The queued answer is taken by the file-select popup, so no user input is needed.
  ui->fileAnswers.push_back({fileSel::newFile, file});
  DisplayPanel(panels.tablePanel);  // another window is shown too
  vp::dispatchMenuEvent(panels.mainMenuBar, 6);
  ASSERT_EQ(ui->popupsOf(vt::PopupKind::fileSelect).size(), 1u);
  std::ifstream in(file, std::ios::binary);
  ASSERT_TRUE(in) << "no PNG written";
  unsigned char head[24] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  ASSERT_EQ(in.gcount(), 24);
  // Bytes 1 to 3 of a PNG signature are the letters PNG. Bytes 16 to 23 are the width and height
  // at the start of the IHDR chunk, stored as big-endian 32-bit numbers.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(head + 1), 3), "PNG");
  auto be32 = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
  const vp::Panel* main = vp::findPanel(panels.mainPanel);
  EXPECT_EQ(be32(16), main->width);
  EXPECT_EQ(be32(20), main->height);
}

TEST_F(Menu, AboutShowsTheVersionAndChangesNothing) {
  const Observed before = observe();
  vp::dispatchMenuEvent(panels.mainMenuBar, 18);
  ASSERT_EQ(ui->popups.size(), 1u);
  EXPECT_EQ(ui->popups[0].kind, vt::PopupKind::message);
  EXPECT_EQ(ui->popups[0].title, "Version!");
  EXPECT_EQ(ui->popups[0].text, "Quorrel_V0.5");
  ui->popups.clear();
  // Once its popup is cleared, About must leave panels, prints, labels and pending commands
  // exactly as they were.
  EXPECT_EQ(observe(), before);
}

}  // namespace
