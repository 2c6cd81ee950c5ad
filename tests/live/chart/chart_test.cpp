// Start/Pause, the cursor read-out and the chart's callbacks on the real main panel.
#include "live/chart.h"

#include "../../support/vetra_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the main panel's Start/Pause button, the chart cursor read-out and the chart-related
// callbacks on the loaded main panels. Tests fill liveStore directly through storeTwoRecords,
// choose a meter kind in liveReading and fire the callbacks by dispatching events, then read the
// panel's texts, liveTick, liveChart and pendingCommands. Press toggles acquisition and queues a
// start request, withdrawing a pending stop. Moving the cursor turns its x position into a record
// index and fills the six read-outs from that record. Whether a read-out is filled depends on
// plotIndex and on the meter kind.
constexpr int meterPort = 3;
constexpr int offsetControl = 11, gainControl = 12, titleControl = 17;

class Chart : public vtest::ProgramTest {
 protected:
  void SetUp() override {
    vtest::ProgramTest::SetUp();
    loadMainPanels();
  }
  // The Start/Pause callback is called directly with a commit event.
  static void press() { cStartCallBack(panels.mainPanel, mainCtrl::startButton, evt::commit, nullptr, 0, 0); }
  static void cursorAt(double x) {
    // Moving the cursor alone fires no callback, so a commit on the chart follows to run the
    // read-out.
    ASSERT_GE(SetGraphCursor(panels.mainPanel, mainCtrl::chart, 1, x, 0.0), 0);
    vp::dispatchControlEvent(panels.mainPanel, mainCtrl::chart, evt::commit);
  }
  // Two stored records as a kind-1 meter in Celsius left them.
  static void storeTwoRecords() {
    // Slots 0 and 63999 are filled; the cursor cases show that 63999 is the highest index still
    // read out.
    auto& s = liveStore;
    s.setDateText(0, "15-06-2024");
    s.setTimeText(0, "08:30:00");
    s.recTemperature[0] = 21.46;
    s.recTempUnit[0] = 'c';
    s.recHumidity[0] = 40.25;
    s.recCo2[0] = 812.4;
    s.recWindSpeed[0] = 6;
    s.recWindUnit[0] = 4;
    s.recVoc[0] = 3;
    s.recHcho[0] = 0.125;
    s.recCo[0] = 7;
    s.setDateText(63999, "16-06-2024");
    s.setTimeText(63999, "09:00:00");
    s.recTemperature[63999] = 70.1;
    s.recTempUnit[63999] = 'f';
    // A plotIndex of 0 leaves the read-outs blank, as CursorBeforeTheFirstSampleShowsNothing
    // checks.
    s.plotIndex = 2;
  }
  static void blankReadouts() {
    // Every read-out is set to "-" so readoutsBlank tells whether the cursor callback wrote
    // anything.
    for (int c : {mainCtrl::sampleDate, mainCtrl::sampleTime, mainCtrl::temperatureDisplay,
                  mainCtrl::humidityDisplay, mainCtrl::thirdDisplay, mainCtrl::windDisplay})
      SetCtrlVal(panels.mainPanel, c, "-");
  }
  static bool readoutsBlank() {
    for (int c : {mainCtrl::sampleDate, mainCtrl::sampleTime, mainCtrl::temperatureDisplay,
                  mainCtrl::humidityDisplay, mainCtrl::thirdDisplay, mainCtrl::windDisplay})
      if (mainText(c) != "-") return false;
    return true;
  }
};

TEST_F(Chart, StartPauseTogglesAndQueuesTheStartRequest) {
  liveStore.recWriteIndex = 17;
  SetCtrlVal(panels.mainPanel, mainCtrl::statusLine, "Every 5 Seconds Save Completed ! Total 17 Records !");
  // Pausing sets acquiring to 0, relabels the button Resume, writes Paused, records recWriteIndex
  // (17) as pausedRowCount and queues the start request.
  press();
  EXPECT_EQ(liveTick.acquiring, 0);
  EXPECT_EQ(label(panels.mainPanel, mainCtrl::startButton), "Resume");
  EXPECT_EQ(mainText(mainCtrl::statusLine), "Paused");
  EXPECT_EQ(liveStore.pausedRowCount, 17);
  EXPECT_EQ(pendingCommands.pendingStart, 1);

  pendingCommands.pendingStart = 0;
  liveStore.recWriteIndex = 20;
  // Resuming sets acquiring back to 1 but leaves the status text and pausedRowCount (still 17, not
  // 20) unchanged.
  press();
  EXPECT_EQ(liveTick.acquiring, 1);
  EXPECT_EQ(label(panels.mainPanel, mainCtrl::startButton), "Pause");
  EXPECT_EQ(mainText(mainCtrl::statusLine), "Paused");  // the next sample writes it
  EXPECT_EQ(liveStore.pausedRowCount, 17);
  EXPECT_EQ(pendingCommands.pendingStart, 1);

  // Only a commit counts.
  for (int e : {evt::valueChanged, evt::leftClick, evt::gotFocus})
    cStartCallBack(panels.mainPanel, mainCtrl::startButton, e, nullptr, 0, 0);
  EXPECT_EQ(liveTick.acquiring, 1);
}

TEST_F(Chart, StartPauseWithdrawsAPendingStop) {
  ASSERT_GE(openMeterPort(meterPort), 0);
  armMeterPort(meterPort);
  com.comPort = meterPort;
  // Control 22 is the End button; its commit queues the stop request.
  vp::dispatchControlEvent(panels.mainPanel, 22, evt::commit);  // End
  ASSERT_EQ(pendingCommands.pendingStop, 1);
  press();
  EXPECT_EQ(pendingCommands.pendingStop, 0);
  EXPECT_EQ(pendingCommands.pendingStart, 1);
  // Earlier writes are discarded so only what the two timer ticks write is checked.
  ports->takeWritten(meterPort);
  vp::tickTimers();
  vp::tickTimers();
  const std::string sent = ports->takeWritten(meterPort);
  EXPECT_NE(sent.find('D'), std::string::npos) << sent;
  EXPECT_EQ(sent.find('Q'), std::string::npos) << sent;
}

TEST_F(Chart, CursorReadOutPositions) {
  storeTwoRecords();
  liveReading.meterKind = 1;
  // The x position is truncated toward zero and saturated at the int maximum: -0.5 and 0.9 give 0,
  // -1.2 gives -1, 63999.7 gives 63999 and 1e12 gives 2147483647. Only indices 0 to 63999 are read
  // out.
  const struct { double x; int index; bool shown; } cases[] = {
      {0.0, 0, true}, {-0.5, 0, true}, {0.9, 0, true}, {-1.2, -1, false},
      {64000.0, 64000, false}, {63999.7, 63999, true}, {1e12, 2147483647, false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    blankReadouts();
    cursorAt(cases[i].x);
    EXPECT_EQ(liveChart.cursorIndex, cases[i].index) << "case " << i;
    EXPECT_EQ(!readoutsBlank(), cases[i].shown) << "case " << i;
  }
  cursorAt(-0.5);
  EXPECT_EQ(mainText(mainCtrl::sampleDate), "15-06-2024");
  EXPECT_EQ(mainText(mainCtrl::sampleTime), "08:30:00");
  // The temperature is shown with one decimal and the record's own unit letter; humidity 40.25
  // shows as 40.2, and recCo2 shows with no decimals.
  EXPECT_EQ(mainText(mainCtrl::temperatureDisplay), "21.5c");
  EXPECT_EQ(mainText(mainCtrl::humidityDisplay), "40.2%");
  EXPECT_EQ(mainText(mainCtrl::thirdDisplay), "812ppm");
  EXPECT_EQ(mainText(mainCtrl::windDisplay), "-");
  cursorAt(63999);
  EXPECT_EQ(mainText(mainCtrl::sampleDate), "16-06-2024");
  EXPECT_EQ(mainText(mainCtrl::temperatureDisplay), "70.1f");
}

TEST_F(Chart, CursorBeforeTheFirstSampleShowsNothing) {
  storeTwoRecords();
  liveStore.plotIndex = 0;
  liveReading.meterKind = 1;
  blankReadouts();
  cursorAt(0.0);
  EXPECT_TRUE(readoutsBlank());
}

TEST_F(Chart, ThirdQuantityFollowsTheCurrentKind) {
  storeTwoRecords();
  // Kind 2 writes recWindSpeed with unit 4 to the wind display; kinds 1, 3, 6 and 4 write recCo2,
  // recVoc, recHcho and recCo to the third display, each in its own format; kinds 0 and 5 leave
  // both blank.
  const struct { uint8_t kind; int control; const char* text; } cases[] = {
      {1, mainCtrl::thirdDisplay, "812ppm"}, {2, mainCtrl::windDisplay, "6.0BFT"},
      {3, mainCtrl::thirdDisplay, "3ppm"},   {6, mainCtrl::thirdDisplay, "0.12ppm"},
      {4, mainCtrl::thirdDisplay, "  7ppm"}, {0, 0, nullptr}, {5, 0, nullptr},
  };
  for (const auto& c : cases) {
    blankReadouts();
    liveReading.meterKind = c.kind;
    cursorAt(0.0);
    EXPECT_EQ(mainText(mainCtrl::temperatureDisplay), "21.5c") << int(c.kind);
    for (int control : {mainCtrl::thirdDisplay, mainCtrl::windDisplay})
      EXPECT_EQ(mainText(control), control == c.control ? c.text : "-") << int(c.kind) << " " << control;
  }
}

TEST_F(Chart, CursorOnAnUnknownWindUnitAndAnUnsetPosition) {
  storeTwoRecords();
  liveReading.meterKind = 2;
  // Wind unit 9 falls back to the M/S label.
  liveStore.recWindUnit[0] = 9;
  liveStore.recWindSpeed[0] = 12.3;
  cursorAt(0.0);
  EXPECT_EQ(mainText(mainCtrl::windDisplay), "12.3M/S");
  // Slot 5 was never given a date or time, so both read-outs are empty instead of "-".
  cursorAt(5.0);  // a position never given a date or time
  EXPECT_EQ(mainText(mainCtrl::sampleDate), "");
  EXPECT_EQ(mainText(mainCtrl::sampleTime), "");
}

TEST_F(Chart, KeysOnTheChart) {
  vp::dispatchControlEvent(panels.mainPanel, mainCtrl::chart, evt::keyPress, 0x1001);
  vp::dispatchControlEvent(panels.mainPanel, mainCtrl::chart, evt::keyPress, 'S');
  EXPECT_TRUE(ui->popups.empty());
  // Of these key presses only key::savePng opens a dialog, a file selection; focus events add
  // nothing either.
  vp::dispatchControlEvent(panels.mainPanel, mainCtrl::chart, evt::keyPress, key::savePng);
  EXPECT_EQ(ui->popupsOf(vt::PopupKind::fileSelect).size(), 1u);  // asks where to save
  vp::dispatchControlEvent(panels.mainPanel, mainCtrl::chart, evt::gotFocus);
  vp::dispatchControlEvent(panels.mainPanel, mainCtrl::chart, evt::lostFocus);
  EXPECT_EQ(ui->popups.size(), 1u);
}

TEST_F(Chart, OffsetControlColoursAndRedraws) {
  auto& offset = ctrl(panels.mainPanel, offsetControl);
  vp::dispatchControlEvent(panels.mainPanel, offsetControl, evt::gotFocus);
  // Gaining focus colours the offset's text and losing it restores 0x000000.
  EXPECT_EQ(offset.textColor, 0xFFFF00);
  vp::dispatchControlEvent(panels.mainPanel, offsetControl, evt::lostFocus);
  EXPECT_EQ(offset.textColor, 0x000000);

  // A value change redraws the logger chart (what the live samples plotted goes).
  PlotPoint(panels.mainPanel, mainCtrl::chart, 0, 1, 1, colour::red);
  vp::dispatchControlEvent(panels.mainPanel, offsetControl, evt::valueChanged);
  for (const auto& s : chart().series()) EXPECT_NE(s.colour, colour::red);
  EXPECT_EQ(offset.textColor, 0x000000);

  // The gain control redraws too but keeps its colour on focus.
  auto& gain = ctrl(panels.mainPanel, gainControl);
  // The gain control keeps its text colour on focus, unlike the offset.
  const int gainColour = gain.textColor;
  vp::dispatchControlEvent(panels.mainPanel, gainControl, evt::gotFocus);
  EXPECT_EQ(gain.textColor, gainColour);
  PlotPoint(panels.mainPanel, mainCtrl::chart, 0, 1, 1, colour::red);
  vp::dispatchControlEvent(panels.mainPanel, gainControl, evt::valueChanged);
  for (const auto& s : chart().series()) EXPECT_NE(s.colour, colour::red);
}

TEST_F(Chart, TitleClickForgetsTheLoggersIdentity) {
  stateFlags.bits = stateBit::idKnown | stateBit::settingsKnown | stateBit::downloadDone |
                    stateBit::clockFollowsPc;
  SetCtrlVal(panels.mainPanel, mainCtrl::idText, "ID1=ROOM1");
  SetCtrlVal(panels.mainPanel, mainCtrl::settingsText, "Rate 5");
  vp::dispatchControlEvent(panels.mainPanel, titleControl, evt::commit);  // not a left click
  EXPECT_EQ(mainText(mainCtrl::idText), "ID1=ROOM1");
  // Only a left click clears idKnown and settingsKnown, keeping the other bits, and empties the
  // identity and settings texts.
  vp::dispatchControlEvent(panels.mainPanel, titleControl, evt::leftClick);
  EXPECT_EQ(stateFlags.bits, stateBit::downloadDone | stateBit::clockFollowsPc);
  EXPECT_EQ(mainText(mainCtrl::idText), "ID1=");
  EXPECT_EQ(mainText(mainCtrl::settingsText), "");
}

TEST_F(Chart, InitialChartPlotsTheFirstRecordOfEachChannel) {
  storeTwoRecords();
  const struct { uint8_t kind; std::size_t plots; double third; } cases[] = {
      {0, 2, 0}, {1, 3, 812.4}, {2, 3, 6}, {3, 3, 3}, {4, 3, 7}, {6, 3, 0.125}, {5, 2, 0},
  };
  for (const auto& c : cases) {
    DeleteGraphPlot(panels.mainPanel, mainCtrl::chart, -1, 0);
    liveReading.meterKind = c.kind;
    // A commit on control 13 plots the first record: temperature on the bottom/left axes and
    // humidity on the top axis. A third quantity goes on the right axis except for kinds 0 and 5.
    vp::dispatchControlEvent(panels.mainPanel, 13, evt::commit);
    GraphModel& g = chart();
    ASSERT_EQ(g.plotCount(), c.plots) << int(c.kind);
    const auto& all = g.series();
    EXPECT_EQ(all[0].colour, 0x00FF00);
    EXPECT_EQ(all[0].xAxis, GraphModel::bottom);
    EXPECT_EQ(all[0].yAxis, GraphModel::left);
    EXPECT_EQ(all[0].xs, (std::vector<double>{0.0}));
    EXPECT_DOUBLE_EQ(all[0].ys.at(0), 21.46);
    EXPECT_EQ(all[0].pointStyle, 10);
    EXPECT_EQ(all[1].colour, 0xFFFF00);
    EXPECT_EQ(all[1].xAxis, GraphModel::top);
    EXPECT_DOUBLE_EQ(all[1].ys.at(0), 40.25);
    if (c.plots == 3) {
      EXPECT_EQ(all[2].colour, 0x0000FF);
      EXPECT_EQ(all[2].yAxis, GraphModel::right);
      EXPECT_DOUBLE_EQ(all[2].ys.at(0), c.third) << int(c.kind);
    }
    EXPECT_EQ(g.activeX(), GraphModel::top);
    EXPECT_EQ(g.activeY(), GraphModel::right);
  }
  // A second commit adds the same plots again.
  vp::dispatchControlEvent(panels.mainPanel, 13, evt::commit);
  EXPECT_EQ(chart().plotCount(), 4u);
  vp::dispatchControlEvent(panels.mainPanel, 13, evt::valueChanged);
  EXPECT_EQ(chart().plotCount(), 4u);
}

}  // namespace
