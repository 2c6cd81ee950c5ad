// The logger chart, the data-table window and the End button, through the real panels.
#include "../link/ui/ui_fixture.h"

#include <cmath>

namespace uitest {
namespace {

using Kind = GraphModel::SeriesKind;

// Returns pointers to the graph's series of one kind in the order the graph lists them, so
// curves[0] is the first curve drawn; the vector is empty when the graph holds none of that kind.
std::vector<const GraphModel::Series*> seriesOf(const GraphModel& g, Kind kind) {
  std::vector<const GraphModel::Series*> out;
  for (const auto& s : g.series())
    if (s.kind == kind) out.push_back(&s);
  return out;
}

// Counts the table's cell notifications: one per range call, one per single-cell call.
struct CellCalls : TableModel::Listener {
  // Starts at zero for each listener, so a fresh CellCalls per loop pass counts only the calls
  // made while it is attached.
  int calls = 0;
  void cellsChanged(int, int, int, int) override { ++calls; }
};

class LoggerViewTest : public LoggerUiTest {
 protected:
  // The assertion sits inside a void helper, so a failing commit ends openTable only and the test
  // goes on to its next check.
  static void openTable() { ASSERT_EQ(commit(panels.mainPanel, kDataTableButton), 0); }
  // Tests give rows and columns from 1, as the table shows them; the model counts from 0, so
  // cell(2, 4) reads cellText(1, 3).
  static std::string cell(int row, int column) { return table().cellText(row - 1, column - 1); }
  static int cellColour(int row, int column) { return table().cell(row - 1, column - 1).textColour; }
};

// ---------------------------------------------------------------------------------------
// The data-table window.

TEST_F(LoggerViewTest, ADownloadWithTheWindowClosedIsListedWhenItOpens) {
  download("41674V1.2", 3);
  // With the window closed the download only marks the table stale; the rows are written when the
  // window opens.
  EXPECT_EQ(table().rowCount(), 0);  // nothing filled while closed
  EXPECT_EQ(loggerView.loggerTableStale, 1);

  // Opening shows the panel, clears the stale flag and fills the table from the store in one go.
  openTable();
  EXPECT_TRUE(vp::findPanel(panels.tablePanel)->visible);
  EXPECT_EQ(loggerView.tableWindowOpen, 1);
  EXPECT_EQ(loggerView.loggerTableStale, 0);
  ASSERT_EQ(table().rowCount(), 3);
  EXPECT_EQ(table().columnCount(), 5);  // class 2: temperature and humidity
  const char* times[] = {"00:00:00", "00:01:00", "00:02:00"};
  for (int r = 1; r <= 3; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(cell(r, 1), std::to_string(r));
    EXPECT_EQ(cell(r, 2), "2010-01-01");  // local.ini orders dates year-month-day
    EXPECT_EQ(cell(r, 3), times[r - 1]);
    EXPECT_EQ(cell(r, 4), r == 1 ? "20.0" : r == 2 ? "20.1" : "20.2");
    EXPECT_EQ(cell(r, 5), r == 1 ? "50.0" : r == 2 ? "50.1" : "50.2");
  }
  EXPECT_EQ(loggerStore.loggerReadings, 6);  // a refill leaves the counter alone
}

TEST_F(LoggerViewTest, ADownloadWithTheWindowOpenIsListedWhenItCompletes) {
  openTable();
  EXPECT_EQ(table().rowCount(), 0);
  // With the window open, the end of the download refills it at once, so no stale mark is left
  // behind.
  download("41674", 2);
  ASSERT_EQ(table().rowCount(), 2);
  EXPECT_EQ(cell(2, 4), "20.1");
  EXPECT_EQ(loggerView.loggerTableStale, 0);
}

TEST_F(LoggerViewTest, OpeningTwiceWithoutAChangeDoesNotRefill) {
  download("41674", 3);
  openTable();
  // MakePoint takes the column first, then the row, so this writes cell(1, 4); it keeps its value
  // only if the second open skips the fill.
  SetTableCellVal(panels.tablePanel, kTable, MakePoint(4, 1), 99.0);  // a mark a refill would wipe
  openTable();
  EXPECT_EQ(cell(1, 4), "99.0");
}

TEST_F(LoggerViewTest, EachRealTimeValueRefillsTheOpenTable) {
  openTable();
  // Each real-time value adds one record, and the open table is refilled to show it: one row after
  // the first value, two after the second.
  receive("v 215 456");
  ASSERT_EQ(table().rowCount(), 1);
  receive("v 216 457");
  ASSERT_EQ(table().rowCount(), 2);
  EXPECT_EQ(cell(2, 1), "2");
  EXPECT_EQ(cell(2, 2), "2024-05-17");
  EXPECT_EQ(cell(2, 3), "09:30:05");
  EXPECT_EQ(cell(2, 4), "21.6");
}

TEST_F(LoggerViewTest, ATemperatureOnlyLoggerFillsNoHumidityColumn) {
  // The third argument is the sensor mask; 1 names the temperature alone, so the humidity columns
  // stay blank instead of showing zeros.
  download("41630", 2, 1);
  openTable();
  ASSERT_EQ(table().rowCount(), 2);
  EXPECT_EQ(table().columnCount(), 6);  // the resource's columns, untouched
  EXPECT_EQ(cell(2, 4), "20.1");
  for (int c : {5, 6}) EXPECT_EQ(cell(1, c), "") << "no humidity value, no 0.0, in column " << c;
  // The chart draws the curves the sensor mask names: the temperature alone.
  auto curves = seriesOf(graph(), Kind::curve);
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_EQ(curves[0]->colour, 0x00FF00);
}

// Rule traced by the cases: a temperature at or below the low limit takes the low colour, else one
// at or above the high limit takes the high colour, else black. For example, with high 20.1 and
// low 19.0, 20.0 is black and 20.1 is green.
TEST_F(LoggerViewTest, CellColoursFollowTheLimitsAndLowWins) {
  download("41674", 3);  // temperatures 20.0 20.1 20.2, humidities 50.0 50.1 50.2
  struct Case {
    double high, low;
    int expected[3];
  } cases[] = {
      {0.0, 0.0, {0x00FF00, 0x00FF00, 0x00FF00}},        // all at or above 0: high colour
      {20.1, 19.0, {0x000000, 0x00FF00, 0x00FF00}},      // 20.0 under the high limit
      {25.0, 20.05, {0x0000FF, 0x000000, 0x000000}},     // 20.0 at or below the low limit
      {20.0, 30.0, {0x0000FF, 0x0000FF, 0x0000FF}},      // both hold: low wins
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    loggerView.tempHighLimit = cases[i].high;
    loggerView.tempLowLimit = cases[i].low;
    loggerView.tempHighColour = 0x00FF00;
    loggerView.tempLowColour = 0x0000FF;
    // Humidity limits stay fixed across cases: 50.0 is under 50.1 and above 0.0, so row 1 is
    // black; 50.2 reaches the high limit, so row 3 is red.
    loggerView.rhHighLimit = 50.1;
    loggerView.rhLowLimit = 0.0;
    loggerView.rhHighColour = 0xFF0000;
    loggerView.rhLowColour = 0x0000FF;
    // Marking the table stale forces the refill that applies this case's limits, since opening an
    // unchanged table does not refill it.
    loggerView.loggerTableStale = 1;
    openTable();
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(cellColour(r, 4), cases[i].expected[r - 1]) << r;
    EXPECT_EQ(cellColour(1, 5), 0x000000);
    EXPECT_EQ(cellColour(3, 5), 0xFF0000);
  }
}

TEST_F(LoggerViewTest, WithEveryLimitAndColourZeroEveryCellIsBlack) {
  receive("i ROOM1 41674");
  // Every limit and colour in these settings is zero, and the records span a low and a high raw
  // value, so both limit tests pass through the colour code with the colour 0.
  receive("m 4 60 M 0 0 3");
  receive("d -50 0");
  receive("d 300 900");
  openTable();
  ASSERT_EQ(table().rowCount(), 2);
  for (int r = 1; r <= 2; ++r)
    for (int c = 4; c <= 5; ++c) EXPECT_EQ(cellColour(r, c), 0) << r << "," << c;
}

TEST_F(LoggerViewTest, TheFillMakesOneRangeCallPerColumnWhateverTheRowCount) {
  for (int n : {3, 300}) {
    SCOPED_TRACE(n);
    // The count must not depend on the row count: the fill writes each column as one range whether
    // it has 3 or 300 rows.
    download("41674", n);
    CellCalls calls;
    table().addListener(&calls);
    openTable();
    table().removeListener(&calls);
    EXPECT_EQ(table().rowCount(), n);
    // five columns of values and the two coloured columns set black as a range
    EXPECT_EQ(calls.calls, 7);
    // Exiting closes the window, so the next pass's download marks the table stale and the open
    // refills it.
    ASSERT_EQ(commit(panels.tablePanel, kTableExit), 0);
  }
}

TEST_F(LoggerViewTest, AnEmptyStoreEmptiesTheTable) {
  // Rows left by another view must go even when the store has nothing to list.
  InsertTableRows(panels.tablePanel, kTable, -1, 4, -1);  // rows another view left
  loggerView.loggerTableStale = 1;
  openTable();
  EXPECT_EQ(table().rowCount(), 0);
}

// How a download ends, as the user meets it: the records drawn and listed once, and a word
// where records are missing. The silence is counted by the sampling tick.
TEST_F(LoggerViewTest, ADownloadThatEndsIsShownAndToldWhereRecordsAreMissing) {
  struct Row {
    const char* name;
    const char* settings;
    int records;
    int rows;
    // True when the last expected record alone ends the download, so the rows appear before any
    // silent tick.
    bool atOnce;       // ended by its last record, not by the silence
    std::size_t curves;
    const char* told;  // null: nothing
  };
  const Row rows[] = {
      {"complete", "m 6 60 M 0 0 3", 3, 3, true, 2, nullptr},
      {"stopped", "m 8000 60 M 0 0 3", 5, 5, false, 2, "The download stopped after 5 of 4000 records."},
      {"no length said", "m", 2, 2, false, 0, "The download stopped after 2 records."},
      {"larger than the store", "m 32004 60 M 0 0 3", 16002, 16000, true, 2,
       "The logger held 16002 records; the first 16000 were kept."},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Popups from the previous row are dropped so that each row checks only its own messages.
    ui->popups.clear();
    openTable();
    receive("i ROOM1 41674V1.2");
    receive(r.settings);
    // Emptying the table first means any row seen later was written by the fill this download
    // triggers.
    DeleteTableRows(panels.tablePanel, kTable, 1, -1);  // what a fill writes shows
    for (int k = 0; k < r.records; ++k) receive("d 215 456");
    if (r.atOnce) {
      EXPECT_EQ(table().rowCount(), r.rows);
    }
    // Downloads not ended by their last record must show nothing and tell nothing until the last
    // of these silent ticks has run.
    for (int t = 0; t < downloadSilenceTicks; ++t) {
      if (!r.atOnce) {
        EXPECT_EQ(table().rowCount(), 0) << "drawn before 5 s of silence";
        EXPECT_TRUE(ui->popups.empty()) << "told before 5 s of silence";
      }
      // The timer callback is driven directly with a timer-tick event, and no clock change is
      // needed for the silence count.
      timeTickCallBack(panels.mainPanel, 40, evt::timerTick, nullptr, 0, 0);
    }
    EXPECT_EQ(table().rowCount(), r.rows);
    EXPECT_EQ(seriesOf(graph(), Kind::curve).size(), r.curves);
    std::vector<std::string> told;
    for (const auto& p : ui->popups)
      if (p.title == "Logger download") told.push_back(p.text);
    // Each row expects exactly its one message, or none when told is null.
    EXPECT_EQ(told, r.told ? std::vector<std::string>{r.told} : std::vector<std::string>{});
    ASSERT_EQ(commit(panels.tablePanel, kTableExit), 0);
  }
}

// The columns' titles name what the logger's records hold, whatever the table's last
// layout called them: a Fahrenheit download's temperatures are degrees Fahrenheit.
TEST_F(LoggerViewTest, TheTitlesFollowTheLoggersUnit) {
  // A title left by a live layout must be replaced by the fill, not kept.
  SetTableColumnAttribute(panels.tablePanel, kTable, 5, attr::labelText, "CO2(ppm)");  // a live layout's
  openTable();
  struct Row { const char* unit; const char* title; const char* first; };
  const Row rows[] = {{"I", "Temp.(oF)", "70.7"}, {"f", "Temp.(oF)", "70.7"}, {"M", "Temp.(oC)", "21.5"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.unit);
    // The window stays open across rows, so each identity and settings pair starts a new store
    // that the refill lists as exactly two rows.
    receive("i ROOM1 41674V1.2");
    receive(std::string("m 4 60 ") + r.unit + " 0 0 3");
    receive("d 215 456");
    receive("d 216 457");
    ASSERT_EQ(table().rowCount(), 2);
    EXPECT_EQ(table().column(3).title, r.title);
    EXPECT_EQ(table().column(4).title, "RH(%)");
    EXPECT_EQ(cell(1, 4), r.first);
    EXPECT_EQ(cell(1, 5), "45.6");
  }
}

// A class-2 logger whose records carry one channel: the other channel's column stays
// empty in every row, also past record 16,000, where a temperature-only logger's
// temperatures lie in the humidity's room.
TEST_F(LoggerViewTest, OneChannelRecordsShowNoValuesOfTheOtherChannel) {
  struct Row {
    const char* name;
    int sensors;
    int records;
    int emptyColumn, fullColumn;
    // Rows checked beyond 16,000 cover the part of the store where a temperature-only logger's
    // values lie in the humidity's room.
    std::vector<int> rowsSeen;
  };
  const Row rows[] = {
      {"temperature only, past 16,000", 1, 16002, 5, 4, {1, 16000, 16001, 16002}},
      {"temperature only, 20,000", 1, 20000, 5, 4, {1, 10001, 20000}},
      {"temperature only, short", 1, 3, 5, 4, {1, 2, 3}},
      {"humidity only", 2, 3, 4, 5, {1, 2, 3}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The sensor mask is 1 for temperature only and 2 for humidity only, which also picks the one
    // curve's colour checked below.
    download("41674V1.2", r.records, r.sensors);
    ASSERT_EQ(loggerStore.loggerCount, r.records);
    openTable();
    ASSERT_EQ(table().rowCount(), r.records);
    EXPECT_EQ(table().columnCount(), 5);
    for (int row : r.rowsSeen) {
      EXPECT_EQ(cell(row, r.emptyColumn), "") << "row " << row;
      EXPECT_NE(cell(row, r.fullColumn), "") << "row " << row;
    }
    EXPECT_EQ(cell(r.records, 1), std::to_string(r.records));
    // The chart draws the one channel.
    auto curves = seriesOf(graph(), Kind::curve);
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0]->colour, r.sensors == 1 ? 0x00FF00 : 0xFFFF00);
    ASSERT_EQ(commit(panels.tablePanel, kTableExit), 0);
  }
}

TEST_F(LoggerViewTest, CloseAndExitHideTheWindowAndStopTheFills) {
  struct Case {
    const char* name;
    // A plain function pointer: both lambdas capture nothing, so they convert to it.
    void (*act)();
  } cases[] = {
      {"close", [] { vp::dispatchPanelEvent(panels.tablePanel, evt::close); }},
      {"exit", [] { commit(panels.tablePanel, kTableExit); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    openTable();
    c.act();
    EXPECT_EQ(loggerView.tableWindowOpen, 0);
    EXPECT_FALSE(vp::findPanel(panels.tablePanel)->visible);
    // The row count before the value arrives; a closed window must keep it and only mark the table
    // stale.
    const int rows = table().rowCount();
    receive("v 215 456");
    EXPECT_EQ(table().rowCount(), rows);  // closed: no refill
    EXPECT_EQ(loggerView.loggerTableStale, 1);
  }
  EXPECT_NE(vp::findPanel(panels.tablePanel), nullptr);  // hidden, never discarded
}

TEST_F(LoggerViewTest, TheSaveKeyAsksForAPngFileOtherKeysDoNothing) {
  vp::dispatchPanelEvent(panels.tablePanel, evt::keyPress, 'A');
  // A key code next to the save key must not count as the save key.
  vp::dispatchPanelEvent(panels.tablePanel, evt::keyPress, key::savePng + 1);
  EXPECT_TRUE(ui->popupsOf(vt::PopupKind::fileSelect).empty());
  vp::dispatchPanelEvent(panels.tablePanel, evt::keyPress, key::savePng);
  EXPECT_EQ(ui->popupsOf(vt::PopupKind::fileSelect).size(), 1u);
}

TEST_F(LoggerViewTest, PrintAndProcessReturnZeroAndLeaveTheTable) {
  download("41674", 2);
  openTable();
  EXPECT_EQ(commit(panels.tablePanel, 5), 0);  // Process
  // Panel and control 0, as a menu item passes them, must still return 0 and leave the rows alone.
  EXPECT_EQ(cTablePrintCallBack(0, 0, evt::commit, nullptr, 0, 0), 0);  // as the menu item calls it
  EXPECT_EQ(table().rowCount(), 2);
}

// ---------------------------------------------------------------------------------------
// The chart.

TEST_F(LoggerViewTest, AFinishedDownloadIsDrawnOnItsTimeAxis) {
  // The fifth argument is the first record's time, 0x00010002 or 65538, so the offset checked
  // below is the base offset plus 65538; 90 is the sample interval and becomes the axis gain.
  download("41674V1.2", 3, 3, 90, 0x00010002);
  const GraphModel& g = graph();
  auto curves = seriesOf(g, Kind::curve);
  ASSERT_EQ(curves.size(), 2u);
  const auto& t = *curves[0];
  EXPECT_EQ(t.colour, 0x00FF00);
  EXPECT_EQ(t.xAxis, GraphModel::bottom);
  EXPECT_EQ(t.yAxis, GraphModel::left);
  EXPECT_EQ(t.lineStyle, lineStyle::solid);
  ASSERT_EQ(t.ys.size(), 3u);
  // The curve's values are compared within 1e-4, not for exact equality.
  EXPECT_NEAR(t.ys[2], 20.2, 1e-4);
  const auto& h = *curves[1];
  EXPECT_EQ(h.colour, 0xFFFF00);
  EXPECT_EQ(h.xAxis, GraphModel::top);
  EXPECT_EQ(h.yAxis, GraphModel::right);
  ASSERT_EQ(h.ys.size(), 3u);
  EXPECT_NEAR(h.ys[0], 50.0, 1e-4);

  // Two text series label the curves, each in a darker shade of its curve's colour.
  auto texts = seriesOf(g, Kind::text);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]->text, languageTexts.wTemperature.c_str());
  EXPECT_EQ(texts[0]->font, "NIDialog");
  EXPECT_EQ(texts[0]->colour, 0x008000);
  EXPECT_EQ(texts[0]->textBgColour, colour::transparent);
  // Compared as floats: the label's position lies just above 20.0.
  EXPECT_FLOAT_EQ(static_cast<float>(texts[0]->ys[0]), 20.00001f);
  EXPECT_EQ(texts[1]->text, languageTexts.wHumidity.c_str());
  EXPECT_EQ(texts[1]->colour, 0x808000);

  // Point i is the time of slot 0 plus i times the sample interval.
  EXPECT_EQ(g.xAxis(GraphModel::bottom).offset, 3471292800.0 + 65538.0);
  EXPECT_EQ(g.xAxis(GraphModel::bottom).gain, 90.0);
  EXPECT_TRUE(g.xAxis(GraphModel::top).visible);
  EXPECT_TRUE(g.yAxis(GraphModel::right).visible);
  EXPECT_EQ(g.activeX(), GraphModel::bottom);
  EXPECT_EQ(g.activeY(), GraphModel::left);
}

TEST_F(LoggerViewTest, TheFirstRecordAtTimeZeroGivesTheOffsetOf2010) {
  loggerStore.times()[0] = 0;
  // The meter's sample rate becomes the axis gain, so point i lies i × 5 s after the first record.
  meterState.eSampleRate = 5;
  setChartTimeAxis();
  EXPECT_EQ(graph().xAxis(GraphModel::bottom).offset, 3471292800.0);
  EXPECT_EQ(graph().xAxis(GraphModel::bottom).gain, 5.0);
  // The chart time is a 32-bit count: late records wrap instead of overflowing.
  loggerStore.times()[0] = 2871676799u;  // 2100-12-31 23:59:59
  setChartTimeAxis();
  // Traced: 2871676799 + 3471292800 = 6342969599, which reduced modulo 2^32 gives 2048002303, the
  // expected offset.
  EXPECT_EQ(graph().xAxis(GraphModel::bottom).offset,
            static_cast<double>(static_cast<uint32_t>(2871676799u + 3471292800u)));
}

TEST_F(LoggerViewTest, TheChartViewControlsRedrawTheStore) {
  download("41674", 3);
  // A stray point series that the redraw must remove, leaving only the store's two curves.
  PlotPoint(panels.mainPanel, kGraph, 1.0, 2.0, pointStyle::emptyCircle, 0xFF0000);
  loggerView.viewStart = 7;
  // Control 11 changes the chart offset and control 12 its gain; both redraw from the store and
  // reset the view start to 0.
  vp::dispatchControlEvent(panels.mainPanel, 11, evt::valueChanged);  // chart offset
  EXPECT_EQ(loggerView.viewStart, 0);
  EXPECT_EQ(seriesOf(graph(), Kind::points).size(), 0u);
  EXPECT_EQ(seriesOf(graph(), Kind::curve).size(), 2u);
  vp::dispatchControlEvent(panels.mainPanel, 12, evt::valueChanged);  // chart gain
  EXPECT_EQ(seriesOf(graph(), Kind::curve).size(), 2u);
}

TEST_F(LoggerViewTest, IdentityRepliesSetTheAxesForTheClass) {
  receive("i ROOM1 41674");
  // A class-2 identity turns on the right and top axes for humidity, while the active axes stay
  // left and bottom.
  EXPECT_TRUE(graph().yAxis(GraphModel::right).visible);
  EXPECT_TRUE(graph().xAxis(GraphModel::top).visible);
  EXPECT_EQ(graph().activeY(), GraphModel::left);
  EXPECT_EQ(graph().activeX(), GraphModel::bottom);

  // Names the right axis and then makes the left one active again, so a later identity must clear
  // the name without changing the active axis.
  SetCtrlAttribute(panels.mainPanel, kGraph, attr::activeYAxis, axis::right);
  SetCtrlAttribute(panels.mainPanel, kGraph, attr::yName, "RH");
  SetCtrlAttribute(panels.mainPanel, kGraph, attr::activeYAxis, axis::left);
  receive("i ROOM1 41630");
  EXPECT_EQ(graph().yAxis(GraphModel::right).name, "");
  EXPECT_EQ(graph().activeY(), GraphModel::left);
}

// ---------------------------------------------------------------------------------------
// End.

TEST_F(LoggerViewTest, EndWithAnEmptyStoreClearsTheGraphAndStopsAtTheNextTick) {
  PlotPoint(panels.mainPanel, kGraph, 1.0, 2.0, pointStyle::emptyCircle, 0xFF0000);
  // End with nothing stored clears every plot and sets the pending stop request.
  ASSERT_EQ(commit(panels.mainPanel, kEndButton), 0);
  EXPECT_EQ(graph().plotCount(), 0u);
  EXPECT_EQ(pendingCommands.pendingStop, 1);
  // The next link event hands the pending stop to the port as "Q\r".
  linkEventHandler('k');
  EXPECT_EQ(sent(), "Q\r");
}

TEST_F(LoggerViewTest, EndDrawsWhatHasBeenStored) {
  receive("i ROOM1 41674");
  receive("m 20 60 M 0 0 3");
  // One record of the ten the settings announce; the download is still open, so no curve is drawn
  // yet.
  receive("d 215 456");  // 1 of 10 records
  ASSERT_EQ(seriesOf(graph(), Kind::curve).size(), 0u);
  // End draws whatever is in the store, here one point on each of the two curves.
  commit(panels.mainPanel, kEndButton);
  auto curves = seriesOf(graph(), Kind::curve);
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_EQ(curves[0]->ys.size(), 1u);
}

}  // namespace
}  // namespace uitest
