// The logger set-up dialog, opened from the main panel's button on the real resource file.
#include "ui_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace uitest {
namespace {

using namespace setupDialog;

// Drives the logger set-up dialog through its callbacks and checks what each path leaves in
// loggerSetup, pendingCommands, stateFlags, the panels and Vetra.ini. Each test opens the dialog
// from the main panel and edits the clock, alarm and logger tab pages with SetCtrlVal. It then
// commits the logging OK or a clock-page button. Confirming copies the pages into loggerSetup,
// raises the pending requests, writes a State2 section to Vetra.ini and discards the dialog.
// Queued requests reach the port only when linkEventHandler('k') runs, so sent() is read after
// that call. The PC-following clock fields advance only through tick(), which calls the timer
// callback directly.
class SetupDialogTest : public LoggerUiTest {
 protected:
  void SetUp() override {
    LoggerUiTest::SetUp();
    // A saved State2 section from an earlier test would be shown on the next opening, so the file
    // is removed; TheFirstOpeningShowsTheStartValues relies on there being no file.
    std::filesystem::remove("Vetra.ini");
  }
  void open() {
    // A commit on the logger button must return 0 and leave a positive handle for the dialog and
    // each of its three tab pages; the helpers below read and write those handles.
    ASSERT_EQ(commit(panels.mainPanel, kLoggerButton), 0);
    ASSERT_GT(panels.loggerPanel, 0);
    ASSERT_GT(panels.clockPage, 0);
    ASSERT_GT(panels.alarmPage, 0);
    ASSERT_GT(panels.loggerPage, 0);
  }
  static bool loaded(int panel) { return vp::findPanel(panel) != nullptr; }
  static std::string text(int panel, int control) {
    // The buffer starts empty, so the result is defined even if nothing is written into it.
    char buf[64] = "";
    GetCtrlVal(panel, control, buf, sizeof buf);
    return buf;
  }
  static int intOf(int panel, int control) {
    // The -1 start value cannot be mistaken for the 0/1 values of the checks and rings.
    int v = -1;
    GetCtrlVal(panel, control, &v);
    return v;
  }
  static double realOf(int panel, int control) {
    double v = -1.0;
    GetCtrlVal(panel, control, &v);
    return v;
  }
  static int attribute(int panel, int control, int a) {
    int v = -1;
    GetCtrlAttribute(panel, control, a, &v);
    return v;
  }
  static void setInterval(int h, int m, int s) {
    SetCtrlVal(panels.loggerPage, loggerCtl::hours, h);
    SetCtrlVal(panels.loggerPage, loggerCtl::minutes, m);
    SetCtrlVal(panels.loggerPage, loggerCtl::seconds, s);
  }
  static void chooseStartMode(int mode) {
    SetCtrlVal(panels.loggerPage, loggerCtl::startMode, mode);
    // SetCtrlVal alone fires no callback, so the value-changed event is dispatched by hand; that
    // is what updates setStartMode and the dimming of the start date and time fields.
    vp::dispatchControlEvent(panels.loggerPage, loggerCtl::startMode, evt::valueChanged);
  }
  static void confirm() { ASSERT_EQ(commit(panels.loggerPage, loggerCtl::ok), 0); }
  // The tick's share of the dialog: the clock fields follow the PC.
  static void tick() { timeTickCallBack(panels.mainPanel, 40, evt::timerTick, nullptr, 0, 0); }
};

// ---------------------------------------------------------------------------------------
// Opening and closing.

TEST_F(SetupDialogTest, OpeningShowsNowTheLastIdentifierAndTheUnit) {
  meterState.eId = "ROOM7";
  meterState.eUnit = 'F';
  // The manual clock set by the fixture supplies both the logger page's start fields and the clock
  // page's fields.
  open();
  EXPECT_TRUE(vp::findPanel(panels.loggerPanel)->visible);
  EXPECT_EQ(text(panels.loggerPage, loggerCtl::startDate), "2024-05-17");
  EXPECT_EQ(text(panels.loggerPage, loggerCtl::startTime), "09:30:05");
  EXPECT_EQ(text(panels.clockPage, clockCtl::date), "2024-05-17");
  EXPECT_EQ(text(panels.clockPage, clockCtl::time), "09:30:05");
  EXPECT_EQ(text(panels.clockPage, clockCtl::identifier), "ROOM7");
  // Unit 'F' selects ring index 1.
  EXPECT_EQ(attribute(panels.loggerPage, loggerCtl::unit, attr::ctrlIndex), 1);
  EXPECT_EQ(attribute(panels.loggerPage, loggerCtl::seconds, attr::incDecArrows), 1);
  EXPECT_TRUE(stateFlags.has(stateBit::clockFollowsPc));
  // gtest builds the streamed message only when the check fails, so popups[0] is read only when a
  // popup exists.
  EXPECT_TRUE(ui->popups.empty()) << ui->popups[0].text;  // the language texts were found
}

TEST_F(SetupDialogTest, TheUnitRingShowsTheLoggersUnit) {
  // 'M' and 'C' map to index 0, 'I' and 'F' to index 1, and an unset unit ('\0') falls back to
  // index 0.
  for (auto [unit, index] : {std::pair{'M', 0}, {'I', 1}, {'F', 1}, {'C', 0}, {'\0', 0}}) {
    SCOPED_TRACE(unit);
    meterState.eUnit = unit;
    open();
    EXPECT_EQ(attribute(panels.loggerPage, loggerCtl::unit, attr::ctrlIndex), index);
  }
}

TEST_F(SetupDialogTest, CloseAndCancelDiscardTheDialogAndStopTheClockFields) {
  struct Case {
    const char* name;
    void (*act)();
  } cases[] = {
      {"close", [] { vp::dispatchPanelEvent(panels.loggerPanel, evt::close); }},
      {"cancel", [] { commit(panels.loggerPage, loggerCtl::cancel); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open();
    // The handles are captured before the action so the discarded panels can still be looked up
    // after it.
    const int panel = panels.loggerPanel, page = panels.clockPage;
    c.act();
    EXPECT_FALSE(loaded(panel));
    EXPECT_FALSE(loaded(page));
    EXPECT_FALSE(stateFlags.has(stateBit::clockFollowsPc));
    EXPECT_EQ(pendingCommands.pendingSetup, 0);
    // Ticking after the dialog is gone must not touch the discarded clock fields.
    tick();  // the tick leaves the gone fields alone
  }
}

TEST_F(SetupDialogTest, OpeningAgainReplacesTheOpenCopy) {
  open();
  const int first = panels.loggerPanel;
  open();
  EXPECT_NE(panels.loggerPanel, first);
  // The second opening discards the first copy instead of leaving two dialogs loaded.
  EXPECT_FALSE(loaded(first));
  EXPECT_TRUE(loaded(panels.loggerPanel));
}

TEST_F(SetupDialogTest, APanelThatCannotBeLoadedGivesMinusOneAndNoMessage) {
  // A resource file with no panels makes loading fail; the callback then returns -1 without a
  // popup and without starting the clock refresh.
  vt::writeResourceFixture(R"({"panels": [], "menubars": []})");
  EXPECT_EQ(cSetLoggerCallBack(0, 0, evt::commit, nullptr, 0, 0), -1);
  EXPECT_TRUE(ui->popups.empty());
  EXPECT_FALSE(stateFlags.has(stateBit::clockFollowsPc));
}

TEST_F(SetupDialogTest, OtherEventsDoNothing) {
  // Only a commit opens the dialog; any other event returns 0 and leaves the handle at 0.
  EXPECT_EQ(cSetLoggerCallBack(0, 0, evt::leftClick, nullptr, 0, 0), 0);
  EXPECT_EQ(panels.loggerPanel, 0);
}

// ---------------------------------------------------------------------------------------
// Confirming the logging set-up.

TEST_F(SetupDialogTest, AnIntervalOfOneMinuteThirtyBecomesTheSampleRateAtTheNextTick) {
  open();
  // 0 h 1 min 30 s becomes 0 * 3600 + 1 * 60 + 30 = 90 s.
  setInterval(0, 1, 30);
  SetCtrlVal(panels.loggerPage, loggerCtl::samplePoints, 12);
  SetCtrlVal(panels.loggerPage, loggerCtl::unit, 'I');
  const int panel = panels.loggerPanel;
  confirm();
  EXPECT_EQ(loggerSetup.setSampleRate, 90);
  EXPECT_EQ(loggerSetup.setSamplePoints, 12);
  EXPECT_EQ(loggerSetup.setUnit, 'I');
  // Confirming only queues the set-up request; pendingAlarm stays 0 because no alarm check was
  // set.
  EXPECT_EQ(pendingCommands.pendingSetup, 1);
  EXPECT_EQ(pendingCommands.pendingAlarm, 0);  // no alarm enabled
  EXPECT_TRUE(ui->popupsOf(vt::PopupKind::message).empty());
  EXPECT_FALSE(loaded(panel));
  EXPECT_FALSE(stateFlags.has(stateBit::clockFollowsPc));

  // The rate takes effect in meterState only when the link handler serves the queue.
  linkEventHandler('k');
  EXPECT_EQ(meterState.eSampleRate, 90);
  EXPECT_EQ(sent(), "");  // the set-up request writes nothing
}

TEST_F(SetupDialogTest, AZeroIntervalWarnsAndIsStillApplied) {
  open();
  // All-zero fields give a rate of 0; the warning popup is shown but the rate is still stored and
  // the request still queued.
  setInterval(0, 0, 0);
  confirm();
  auto popups = ui->popupsOf(vt::PopupKind::message);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0].title, "ERROR MESSAGE");
  EXPECT_EQ(popups[0].text, "Rate =  0  second!!");
  EXPECT_EQ(loggerSetup.setSampleRate, 0);
  EXPECT_EQ(pendingCommands.pendingSetup, 1);
  EXPECT_FALSE(loaded(panels.loggerPanel));
}

TEST_F(SetupDialogTest, OnlyACommitConfirms) {
  open();
  setInterval(0, 0, 0);
  // A value-changed event on the OK callback is ignored: the dialog stays loaded and nothing is
  // queued.
  cOkLogCallBack(0, 0, evt::valueChanged, nullptr, 0, 0);
  EXPECT_TRUE(loaded(panels.loggerPanel));
  EXPECT_EQ(pendingCommands.pendingSetup, 0);
  EXPECT_TRUE(ui->popups.empty());
}

TEST_F(SetupDialogTest, AlarmEnablesAndLimits) {
  struct Case {
    int enables[4];  // checks 9, 11, 8, 10
    int expectedEnable;
    int expectedPending;
  } cases[] = {
      {{0, 0, 0, 0}, 0, 0},
      {{1, 0, 0, 1}, 9, 1},
      {{0, 1, 1, 0}, 6, 1},
      {{1, 1, 1, 1}, 15, 1},
  };
  // Each enable check contributes a bit: enable1 = 1, enable2 = 2, enable3 = 4, enable4 = 8, so
  // {1, 0, 0, 1} gives 9 and {0, 1, 1, 0} gives 6.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expectedEnable);
    // Requests from the previous case would otherwise still be pending, and the all-zero case
    // expects pendingAlarm 0.
    pendingCommands = PendingCommands{};
    open();
    const int checks[] = {alarmCtl::enable1, alarmCtl::enable2, alarmCtl::enable3, alarmCtl::enable4};
    for (int i = 0; i < 4; ++i) SetCtrlVal(panels.alarmPage, checks[i], c.enables[i]);
    // Limits are kept in tenths of their whole part, truncated toward zero: 23.7 → 230, 99.9 →
    // 990, -5.5 → -50, 0.4 → 0.
    SetCtrlVal(panels.alarmPage, alarmCtl::limit1, 23.7);
    SetCtrlVal(panels.alarmPage, alarmCtl::limit2, 99.9);
    SetCtrlVal(panels.alarmPage, alarmCtl::limit3, -5.5);
    SetCtrlVal(panels.alarmPage, alarmCtl::limit4, 0.4);
    // Both option checks set give option bits 1 | 2 = 3.
    SetCtrlVal(panels.alarmPage, alarmCtl::option0, 1);
    SetCtrlVal(panels.alarmPage, alarmCtl::option1, 1);
    confirm();
    EXPECT_EQ(loggerSetup.setAlarmEnable, c.expectedEnable);
    EXPECT_EQ(pendingCommands.pendingAlarm, c.expectedPending);
    EXPECT_EQ(loggerSetup.setAlarmLimit, (std::array<int32_t, 4>{230, 990, -50, 0}));
    EXPECT_EQ(loggerSetup.setOptionBits, 3);
  }
  // The loop's last case (all four enables, 15) is what the alarm request sends; the set-up
  // request adds nothing to the port.
  linkEventHandler('k');  // the alarm goes before the set-up
  EXPECT_EQ(sent(), "A 15 230 990 -50 0 3\r");
}

TEST_F(SetupDialogTest, HugeLimitsSaturateInsteadOfOverflowing) {
  open();
  // Tenths of ±1e12 lie outside int32_t, so the stored limits are clamped to its extremes.
  SetCtrlVal(panels.alarmPage, alarmCtl::limit1, 1e12);
  SetCtrlVal(panels.alarmPage, alarmCtl::limit2, -1e12);
  confirm();
  EXPECT_EQ(loggerSetup.setAlarmLimit[0], std::numeric_limits<int32_t>::max());
  EXPECT_EQ(loggerSetup.setAlarmLimit[1], std::numeric_limits<int32_t>::min());
}

TEST_F(SetupDialogTest, StartModes) {
  open();
  // The ring alone decides; 0 before any choice.
  confirm();
  EXPECT_EQ(loggerSetup.setStartTime, 0u);

  open();
  // Mode 21 undims the start date and time fields so a start moment can be typed.
  chooseStartMode(21);
  EXPECT_EQ(loggerSetup.setStartMode, 21);
  EXPECT_EQ(attribute(panels.loggerPage, loggerCtl::startDate, attr::dimmed), 0);
  EXPECT_EQ(attribute(panels.loggerPage, loggerCtl::startTime, attr::dimmed), 0);
  SetCtrlVal(panels.loggerPage, loggerCtl::startDate, "2010-02-01");
  SetCtrlVal(panels.loggerPage, loggerCtl::startTime, "00:00:10");
  confirm();
  // The start moment is counted in seconds from the start of its year: 31 days of January × 86400
  // + 10 s.
  EXPECT_EQ(loggerSetup.setStartTime, 31u * 86400u + 10u);
  EXPECT_EQ(loggerSetup.setStartDateText, "2010-02-01");  // kept whole
  EXPECT_EQ(loggerSetup.setStartTimeText, "00:00:10");

  for (int mode : {1, 2, 3}) {
    SCOPED_TRACE(mode);
    open();
    chooseStartMode(21);
    // Choosing 1, 2 or 3 after 21 dims the fields again, and confirming stores the mode number
    // itself as the start time.
    chooseStartMode(mode);
    EXPECT_EQ(attribute(panels.loggerPage, loggerCtl::startDate, attr::dimmed), 1);
    EXPECT_EQ(attribute(panels.loggerPage, loggerCtl::startTime, attr::dimmed), 1);
    confirm();
    EXPECT_EQ(loggerSetup.setStartTime, static_cast<uint32_t>(mode));
  }
  // A later opening without touching the ring keeps the mode chosen last.
  open();
  confirm();
  // The loop ended on mode 3, and the reopened ring still selects it, so the start time is 3.
  EXPECT_EQ(loggerSetup.setStartTime, 3u);
}

TEST_F(SetupDialogTest, TheConfirmationSavesState2OfVetraIni) {
  {
    // An existing State1 section must survive the save of State2.
    std::ofstream f("Vetra.ini");
    f << "[State1]\nport = 4\n";
  }
  open();
  setInterval(0, 2, 0);
  confirm();
  std::ifstream f("Vetra.ini");
  std::stringstream all;
  all << f.rdbuf();
  const std::string s = all.str();
  EXPECT_NE(s.find("[State1]"), std::string::npos) << s;  // the other state stays
  EXPECT_NE(s.find("[State2]"), std::string::npos) << s;
  // Values from the tab pages are written with a page2. prefix; StartUpTakesTheSavedSetUp reads
  // them back by the same key names.
  EXPECT_NE(s.find("page2."), std::string::npos) << s;   // the tab pages' values too

  // The next opening shows the interval in use.
  open();
  // The dialog reopens with the 2 min just confirmed, not the start values.
  EXPECT_EQ(intOf(panels.loggerPage, loggerCtl::minutes), 2);
  EXPECT_EQ(intOf(panels.loggerPage, loggerCtl::seconds), 0);
}

// A user who set 3 s and reopens the dialog to change the identifier, then presses OK on
// the logging page, keeps 3 s; the alarms, limits, options, points and start mode set last
// are shown and kept alike.
TEST_F(SetupDialogTest, EachOpeningShowsTheValuesInUse) {
  open();
  setInterval(0, 0, 3);
  SetCtrlVal(panels.loggerPage, loggerCtl::samplePoints, 7);
  SetCtrlVal(panels.alarmPage, alarmCtl::enable2, 1);
  SetCtrlVal(panels.alarmPage, alarmCtl::enable4, 1);
  SetCtrlVal(panels.alarmPage, alarmCtl::limit1, 23.7);
  SetCtrlVal(panels.alarmPage, alarmCtl::limit2, -5.5);
  SetCtrlVal(panels.alarmPage, alarmCtl::limit3, 99.9);
  SetCtrlVal(panels.alarmPage, alarmCtl::option1, 1);
  chooseStartMode(21);
  confirm();
  // The confirmed set-up is copied so later rounds can compare against it.
  const LoggerSetup set = loggerSetup;
  ASSERT_EQ(set.setSampleRate, 3);

  // Two rounds show the values survive a confirmation made from the reopened dialog as well.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    open();
    EXPECT_EQ(intOf(panels.loggerPage, loggerCtl::hours), 0);
    EXPECT_EQ(intOf(panels.loggerPage, loggerCtl::minutes), 0);
    EXPECT_EQ(intOf(panels.loggerPage, loggerCtl::seconds), 3);
    EXPECT_EQ(intOf(panels.loggerPage, loggerCtl::samplePoints), 7);
    EXPECT_EQ(intOf(panels.alarmPage, alarmCtl::enable1), 0);
    EXPECT_EQ(intOf(panels.alarmPage, alarmCtl::enable2), 1);
    EXPECT_EQ(intOf(panels.alarmPage, alarmCtl::enable3), 0);
    EXPECT_EQ(intOf(panels.alarmPage, alarmCtl::enable4), 1);
    // Limits were stored as tenths of the whole part, so 23.7 reappears as 23.0 and -5.5 as -5.0.
    EXPECT_DOUBLE_EQ(realOf(panels.alarmPage, alarmCtl::limit1), 23.0);  // the whole tenths in use
    EXPECT_DOUBLE_EQ(realOf(panels.alarmPage, alarmCtl::limit2), -5.0);
    EXPECT_DOUBLE_EQ(realOf(panels.alarmPage, alarmCtl::limit3), 99.0);
    EXPECT_DOUBLE_EQ(realOf(panels.alarmPage, alarmCtl::limit4), 0.0);
    EXPECT_EQ(intOf(panels.alarmPage, alarmCtl::option0), 0);
    EXPECT_EQ(intOf(panels.alarmPage, alarmCtl::option1), 1);
    EXPECT_EQ(intOf(panels.loggerPage, loggerCtl::startMode), 21);
    EXPECT_EQ(attribute(panels.loggerPage, loggerCtl::startDate, attr::dimmed), 0);
    // The clock page still shows now and the identifier received last.
    EXPECT_EQ(text(panels.clockPage, clockCtl::date), "2024-05-17");
    EXPECT_EQ(text(panels.clockPage, clockCtl::time), "09:30:05");
    SetCtrlVal(panels.clockPage, clockCtl::identifier, "ROOM9");
    // Changing the identifier on the clock page must not alter the logging values confirmed
    // afterwards.
    commit(panels.clockPage, clockCtl::idOk);
    confirm();
    EXPECT_EQ(loggerSetup.setSampleRate, 3);
    EXPECT_EQ(loggerSetup.setSamplePoints, 7);
    EXPECT_EQ(loggerSetup.setAlarmEnable, set.setAlarmEnable);
    EXPECT_EQ(loggerSetup.setAlarmLimit, set.setAlarmLimit);
    EXPECT_EQ(loggerSetup.setOptionBits, set.setOptionBits);
    EXPECT_EQ(loggerSetup.setStartMode, 21);
    EXPECT_EQ(loggerSetup.setId, "ROOM9");
  }
}

TEST_F(SetupDialogTest, TheFirstOpeningShowsTheStartValues) {
  open();
  // Without a saved State2, the fields show 5 s, 3 points, the first start-mode item with dimmed
  // date, and cleared alarms.
  EXPECT_EQ(intOf(panels.loggerPage, loggerCtl::seconds), 5);
  EXPECT_EQ(intOf(panels.loggerPage, loggerCtl::samplePoints), 3);
  EXPECT_EQ(intOf(panels.loggerPage, loggerCtl::startMode), 1);  // none chosen: the first item
  EXPECT_EQ(attribute(panels.loggerPage, loggerCtl::startDate, attr::dimmed), 1);
  EXPECT_DOUBLE_EQ(realOf(panels.alarmPage, alarmCtl::limit1), 0.0);
  EXPECT_EQ(intOf(panels.alarmPage, alarmCtl::enable1), 0);
}

// Start-up reads the set-up confirmed last: what a restart finds.
TEST_F(SetupDialogTest, StartUpTakesTheSavedSetUp) {
  struct Row {
    const char* name;
    const char* file;          // Vetra.ini, or null: none
    bool saved;
    int32_t rate, points, enables, option;
    std::array<int32_t, 4> limits;
  };
  // saved is true whenever a State2 section is present, even with junk values. Hours 1, minutes 2
  // and seconds 3 give 3723 s. page1.control9 and control10 set enables 1 and 8 (9), control16
  // sets option bit 2, and control5 and control6 fill the first and fourth limits. A negative
  // total becomes 0, and an hours value past the field is bounded instead of multiplied out.
  // Unreadable values keep the defaults 5 and 3.
  const Row rows[] = {
      {"no file", nullptr, false, 5, 3, 0, 0, {0, 0, 0, 0}},
      {"only the port", "[State1]\ncontrol5 = 7\n", false, 5, 3, 0, 0, {0, 0, 0, 0}},
      {"3 s", "[State2]\npage2.control3 = 0\npage2.control4 = 0\npage2.control5 = 3\n", true, 3, 3, 0, 0,
       {0, 0, 0, 0}},
      {"1 h 2 min 3 s, alarms", "[State1]\ncontrol5 = 7\n[State2]\npage2.control2 = 9\npage2.control3 = 1\n"
       "page2.control4 = 2\npage2.control5 = 3\npage1.control9 = 1\npage1.control10 = 1\n"
       "page1.control5 = 23.7\npage1.control6 = -5.5\npage1.control16 = 1\n", true, 3723, 9, 9, 2,
       {230, 0, 0, -50}},
      {"a negative interval", "[State2]\npage2.control3 = 0\npage2.control4 = 0\npage2.control5 = -30\n", true,
       0, 3, 0, 0, {0, 0, 0, 0}},
      {"an interval past the fields", "[State2]\npage2.control3 = 100000\n", true, 68399, 3, 0, 0, {0, 0, 0, 0}},
      {"junk values", "[State2]\npage2.control5 = abc\npage2.control2 = \"x\"\n", true, 5, 3, 0, 0,
       {0, 0, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove("Vetra.ini");
    // A null file leaves Vetra.ini absent.
    if (row.file) std::ofstream("Vetra.ini") << row.file;
    // Each row starts from the reset set-up so values from an earlier row cannot pass for read
    // ones.
    resetLoggerSetup();
    pendingCommands = PendingCommands{};
    EXPECT_EQ(recallLoggerSetup(), row.saved);
    EXPECT_EQ(loggerSetup.setSampleRate, row.rate);
    EXPECT_EQ(loggerSetup.setSamplePoints, row.points);
    EXPECT_EQ(loggerSetup.setAlarmEnable, row.enables);
    EXPECT_EQ(loggerSetup.setOptionBits, row.option);
    EXPECT_EQ(loggerSetup.setAlarmLimit, row.limits);
    EXPECT_EQ(loggerSetup.setUnit, 'M');
    EXPECT_EQ(loggerSetup.setStartMode, 0);
    // Reading the file back neither queues a request nor opens the dialog.
    EXPECT_EQ(pendingCommands.pendingSetup + pendingCommands.pendingAlarm, 0) << "no request";
    EXPECT_EQ(panels.loggerPanel, 0) << "no dialog left open";
  }
  // Saved by a confirmation and read back.
  std::filesystem::remove("Vetra.ini");
  open();
  setInterval(0, 0, 3);
  confirm();
  // The reset proves the 3 s comes from the file written by the confirmation.
  resetLoggerSetup();
  EXPECT_TRUE(recallLoggerSetup());
  EXPECT_EQ(loggerSetup.setSampleRate, 3);
  open();
  EXPECT_EQ(intOf(panels.loggerPage, loggerCtl::seconds), 3);
}

// ---------------------------------------------------------------------------------------
// The clock page.

TEST_F(SetupDialogTest, TheClockFieldsFollowThePcUntilAClick) {
  open();
  // 09:30:05 plus 65 s shows 09:31:10 after the tick.
  vclock::advanceManual(65);
  tick();
  EXPECT_EQ(text(panels.clockPage, clockCtl::time), "09:31:10");
  for (int field : {clockCtl::date, clockCtl::time}) {
    SCOPED_TRACE(field);
    // A left click on either field stops the refresh, so a typed time survives later ticks.
    vp::dispatchControlEvent(panels.clockPage, field, evt::leftClick);
    EXPECT_FALSE(stateFlags.has(stateBit::clockFollowsPc));
    SetCtrlVal(panels.clockPage, clockCtl::time, "12:00:00");
    vclock::advanceManual(1);
    tick();
    EXPECT_EQ(text(panels.clockPage, clockCtl::time), "12:00:00");
    // Cancel restarts the refresh and settles both fields.
    vp::dispatchControlEvent(panels.clockPage, clockCtl::date, evt::valueChanged);
    EXPECT_EQ(attribute(panels.clockPage, clockCtl::date, attr::textBgColor), 0xFFFF00);
    EXPECT_EQ(attribute(panels.clockPage, clockCtl::time, attr::textBgColor), 0xFFFF00);
    commit(panels.clockPage, clockCtl::clockCancel);
    EXPECT_TRUE(stateFlags.has(stateBit::clockFollowsPc));
    EXPECT_EQ(attribute(panels.clockPage, clockCtl::date, attr::textBgColor), 0xFFFFFF);
    EXPECT_EQ(attribute(panels.clockPage, clockCtl::time, attr::textBgColor), 0xFFFFFF);
    tick();
    // Once refreshing again, the tick overwrites the typed 12:00:00.
    EXPECT_NE(text(panels.clockPage, clockCtl::time), "12:00:00");
  }
}

TEST_F(SetupDialogTest, ClockOkTakesTheFieldsAndRaisesTheClockRequest) {
  open();
  vp::dispatchControlEvent(panels.clockPage, clockCtl::time, evt::leftClick);
  SetCtrlVal(panels.clockPage, clockCtl::date, "2010-01-02");
  SetCtrlVal(panels.clockPage, clockCtl::time, "00:00:05");
  vp::dispatchControlEvent(panels.clockPage, clockCtl::time, evt::valueChanged);
  // Clock OK stores both texts, queues the clock request, restores the field colours and leaves
  // the dialog open.
  commit(panels.clockPage, clockCtl::clockOk);
  EXPECT_EQ(loggerSetup.setClockDate, "2010-01-02");
  EXPECT_EQ(loggerSetup.setClockTime, "00:00:05");
  EXPECT_EQ(pendingCommands.pendingClock, 1);
  EXPECT_EQ(attribute(panels.clockPage, clockCtl::date, attr::textBgColor), 0xFFFFFF);
  EXPECT_EQ(attribute(panels.clockPage, clockCtl::time, attr::textBgColor), 0xFFFFFF);
  EXPECT_TRUE(loaded(panels.loggerPanel));  // the dialog stays open
  linkEventHandler('k');
  // The second day of the year at 00:00:05 is 86400 + 5 = 86405 s, sent zero-padded to eight
  // digits.
  EXPECT_EQ(sent(), "C 00086405\r");
}

TEST_F(SetupDialogTest, IdentifierAndSleepModeRaiseTheIdentifierRequest) {
  struct Case {
    int button;
    const char* id;
    int sleep;
  } cases[] = {{clockCtl::idOk, "ROOM1", 1}, {clockCtl::sleepOk, "HALL", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    open();
    SetCtrlVal(panels.clockPage, clockCtl::identifier, c.id);
    vp::dispatchControlEvent(panels.clockPage, clockCtl::identifier, evt::valueChanged);
    EXPECT_EQ(attribute(panels.clockPage, clockCtl::identifier, attr::textBgColor), 0xFFFF00);
    SetCtrlVal(panels.clockPage, clockCtl::sleepMode, c.sleep);
    commit(panels.clockPage, c.button);
    EXPECT_EQ(loggerSetup.setId, c.id);
    EXPECT_EQ(loggerSetup.setSleepMode, c.sleep);
    EXPECT_EQ(pendingCommands.pendingId, 1);
    EXPECT_EQ(attribute(panels.clockPage, clockCtl::identifier, attr::textBgColor), 0xFFFFFF);
    EXPECT_TRUE(loaded(panels.loggerPanel));
    linkEventHandler('k');
    // The request line is the identifier and the sleep value separated by spaces, ended by a
    // carriage return.
    EXPECT_EQ(sent(), std::string("J ") + c.id + " " + std::to_string(c.sleep) + "\r");
  }
}

TEST_F(SetupDialogTest, IdentifierCancelAndLimitEditsColourTheirField) {
  open();
  vp::dispatchControlEvent(panels.clockPage, clockCtl::identifier, evt::valueChanged);
  // Identifier Cancel restores the field's colour and queues nothing.
  commit(panels.clockPage, clockCtl::idCancel);
  EXPECT_EQ(attribute(panels.clockPage, clockCtl::identifier, attr::textBgColor), 0xFFFFFF);
  EXPECT_EQ(pendingCommands.pendingId, 0);
  for (int limit : {alarmCtl::limit1, alarmCtl::limit2, alarmCtl::limit3, alarmCtl::limit4}) {
    vp::dispatchControlEvent(panels.alarmPage, limit, evt::valueChanged);
    EXPECT_EQ(attribute(panels.alarmPage, limit, attr::textBgColor), 0xFFFF00) << limit;
  }
  // Only a value change colours a limit; a commit leaves the colour as it was.
  vp::dispatchControlEvent(panels.alarmPage, alarmCtl::limit1, evt::commit);  // no colour change
  EXPECT_EQ(attribute(panels.alarmPage, alarmCtl::limit1, attr::textBgColor), 0xFFFF00);
}

TEST_F(SetupDialogTest, ALongIdentifierIsCutToItsField) {
  open();
  SetCtrlVal(panels.clockPage, clockCtl::identifier, std::string(40, 'X'));
  commit(panels.clockPage, clockCtl::idOk);
  // Forty characters are cut to at most 23, keeping only the leading characters.
  EXPECT_LE(loggerSetup.setId.size(), 23u);
  EXPECT_EQ(loggerSetup.setId.view(), std::string(loggerSetup.setId.size(), 'X'));
}

}  // namespace
}  // namespace uitest
