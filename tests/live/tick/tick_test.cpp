// The sampling tick through the timer of the real main panel, a manual clock and an
// in-memory serial port: series start, the sample interval, the wrap of the store at
// 64,000, pausing, the silent-meter warning (which does not hold the tick), logger replies
// that are no readings, long intervals, the wind conversion and the status line.
#include "live/tick.h"

#include "../../support/vetra_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int meterPort = 3;

TEST(TickDecision, Table) {
  const struct {
    uint8_t reply; uint8_t line; uint32_t tick; uint16_t noReply; int32_t rate; uint8_t acquiring;
    TickOutcome outcome; uint32_t tickAfter; uint16_t noReplyAfter;
  } cases[] = {
      {1, 1, 3, 0, 5, 1, TickOutcome::nothing, 4, 0},       // interval not yet passed
      {1, 1, 4, 0, 5, 1, TickOutcome::sample, 5, 0},        // the 5th tick samples
      {1, 0, 9, 2, 5, 1, TickOutcome::sample, 10, 2},       // late line: first tick after it
      {1, 1, 9, 0, 5, 0, TickOutcome::nothing, 10, 0},      // paused
      {1, 1, 9, 0, 0, 1, TickOutcome::nothing, 10, 0},      // interval 0 stops sampling
      {0, 0, 9, 4, 5, 1, TickOutcome::nothing, 10, 5},      // no line: a miss
      {0, 0, 9, 5, 5, 1, TickOutcome::noReplyWarning, 10, 6},
      {0, 0, 9, 59, 5, 0, TickOutcome::noReplyWarning, 10, 60},
      {0, 0, 9, 599, 5, 1, TickOutcome::noReplyWarning, 10, 600},
      {0, 0, 9, 600, 5, 1, TickOutcome::nothing, 10, 601},
      {0, 0, 9, 65535, 5, 1, TickOutcome::nothing, 10, 0},  // the miss count wraps
      // Logger replies only: the link is alive, so no miss, but nothing to sample.
      {0, 1, 9, 5, 5, 1, TickOutcome::nothing, 10, 0},
      {0, 1, 9, 0, 5, 1, TickOutcome::nothing, 10, 0},
      // Every interval the set-up dialog takes is reached (up to 68,399 s).
      {1, 1, 65535, 0, 68000, 1, TickOutcome::nothing, 65536, 0},
      {1, 1, 67999, 0, 68000, 1, TickOutcome::sample, 68000, 0},
      {1, 1, 68398, 0, 68399, 1, TickOutcome::sample, 68399, 0},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    uint32_t tick = c.tick;
    uint16_t noReply = c.noReply;
    uint8_t line = c.line;
    EXPECT_EQ(tickDecision(c.reply, line, tick, noReply, c.rate, c.acquiring), c.outcome) << "case " << i;
    EXPECT_EQ(tick, c.tickAfter) << "case " << i;
    EXPECT_EQ(noReply, c.noReplyAfter) << "case " << i;
    EXPECT_EQ(line, 0) << "case " << i << ": each tick takes the line flag";
  }
}

TEST(TickStatus, TextAndPackedStamp) {
  EXPECT_EQ(statusText(5, 12), "Every 5 Seconds Save Completed ! Total 12 Records !");
  EXPECT_EQ(statusText(3600, 64000), "Every 3600 Seconds Save Completed ! Total 64000 Records !");
  EXPECT_EQ(packedDate(2024, 6, 15), (2024 << 16) | (6 << 8) | 15);
  EXPECT_EQ(packedTime(23, 59, 58), (23 << 16) | (59 << 8) | 58);
}

class Tick : public vtest::ProgramTest {
 protected:
  void SetUp() override {
    vtest::ProgramTest::SetUp();
    loadMainPanels();
    ASSERT_GE(openMeterPort(meterPort), 0);
    armMeterPort(meterPort);
    com.comPort = meterPort;
    com.comBaud = 19200;
  }

  // One timer period of the engine, then the clock moves on a second.
  void tick() {
    vp::tickTimers();
    vclock::advanceManual(1);
  }
  void line(const std::string& text) { ASSERT_TRUE(ports->feed(meterPort, text + "\r")); }

  std::vector<vt::PopupRecord> warnings() const {
    std::vector<vt::PopupRecord> out;
    for (const auto& p : ui->popups)
      if (p.title == "ERROR MESSAGE" && p.text == "Please Check Com Port !!") out.push_back(p);
    return out;
  }
  static const GraphModel::Series* temperatureSeries() {
    for (const auto& s : chart().series())
      if (s.colour == livePlot::temperatureColour) return &s;
    return nullptr;
  }
};

TEST_F(Tick, FirstSampleStartsASeriesAndEmptiesTheTable) {
  // What a previous owner of the chart and table left there.
  InsertTableRows(panels.tablePanel, tableCtrl::table, -1, 3, -1);
  PlotPoint(panels.mainPanel, mainCtrl::chart, 1, 1, 1, colour::red);
  vclock::setManual(vtest::clockAt(2024, 6, 15, 8, 29, 56));

  for (int i = 0; i < 4; ++i) {
    line("ZAN41617 T 21.5c R 40.2%");
    tick();
  }
  EXPECT_EQ(liveStore.recCount, 0);
  EXPECT_EQ(table().rowCount(), 3);
  line("ZAN41617 T 22.5c R 41.2%");
  tick();  // the 5th tick, at 08:30:00

  EXPECT_EQ(liveStore.recCount, 1);
  EXPECT_EQ(liveStore.recWriteIndex, 1);
  EXPECT_EQ(liveStore.plotIndex, 1);
  EXPECT_EQ(liveTick.firstSample, 0);
  EXPECT_DOUBLE_EQ(liveStore.recTemperature[0], 22.5);
  EXPECT_EQ(liveStore.recTempUnit[0], 'c');
  EXPECT_DOUBLE_EQ(liveStore.recHumidity[0], 41.2);
  EXPECT_EQ(liveStore.recDate[0], packedDate(2024, 6, 15));
  EXPECT_EQ(liveStore.recTime[0], packedTime(8, 30, 0));
  EXPECT_STREQ(liveStore.tblDatePtr[0], "15-06-2024");
  EXPECT_STREQ(liveStore.tblTimePtr[0], "08:30:00");
  EXPECT_EQ(mainText(mainCtrl::sampleDate), "15-06-2024");
  EXPECT_EQ(mainText(mainCtrl::sampleTime), "08:30:00");
  EXPECT_EQ(mainText(mainCtrl::statusLine), "Every 5 Seconds Save Completed ! Total 1 Records !");

  ASSERT_EQ(table().rowCount(), 1);
  EXPECT_EQ(table().cellText(0, 0), "1");
  EXPECT_EQ(table().cellText(0, 1), "2024-06-15");
  EXPECT_DOUBLE_EQ(liveDisplay.seriesStartTime, toChartTime(2024, 6, 15, 8, 30, 0));
  for (const auto& s : chart().series()) EXPECT_NE(s.colour, colour::red) << "old plot kept";
  EXPECT_EQ(chart().pointCount(), 2u);  // temperature and humidity of a kind-0 meter
  EXPECT_TRUE(ui->popups.empty());
}

TEST_F(Tick, SamplesEveryFiveTicksWithALineEverySecondCarryingTheLatestLine) {
  std::vector<int> sampledAt;
  for (int t = 1; t <= 20; ++t) {
    line("ZAN41617 T " + std::to_string(t) + ".0c R 50.0%");
    const int before = liveStore.recCount;
    tick();
    if (liveStore.recCount != before) sampledAt.push_back(t);
  }
  EXPECT_EQ(sampledAt, (std::vector<int>{5, 10, 15, 20}));
  for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(liveStore.recTemperature[k], 5.0 * (k + 1)) << k;
  EXPECT_TRUE(warnings().empty());
  // The clock displays run on every tick.
  EXPECT_EQ(mainText(mainCtrl::timeDisplay), "08:30:19");
}

TEST_F(Tick, ALateLineIsSampledAtTheFirstTickAfterIt) {
  line("ZAN41617 T 20.0c R 50.0%");
  for (int t = 1; t <= 7; ++t) tick();
  EXPECT_EQ(liveStore.recCount, 1);  // at tick 5
  for (int t = 8; t <= 12; ++t) tick();  // no line since that sample
  EXPECT_EQ(liveStore.recCount, 1);
  line("ZAN41617 T 21.0c R 50.0%");
  tick();
  EXPECT_EQ(liveStore.recCount, 2);
  EXPECT_DOUBLE_EQ(liveStore.recTemperature[1], 21.0);
}

TEST_F(Tick, TheWrapAt64000) {
  loggerSetup.setSampleRate = 1;
  liveReading.meterKind = 0;
  liveReading.liveTempUnit = 'c';
  auto sampleOnce = [&](double temperature) {
    liveReading.liveTemperature = temperature;
    liveReading.readingReceived = 1;
    tick();
  };
  for (int k = 1; k <= liveStoreSize; ++k) sampleOnce(k);

  EXPECT_DOUBLE_EQ(liveStore.recTemperature[liveStoreSize - 1], 64000.0);
  EXPECT_EQ(liveStore.recWriteIndex, 0);
  EXPECT_EQ(liveStore.recCount, 64000);
  EXPECT_EQ(liveStore.plotIndex, 0);
  EXPECT_EQ(liveStore.tableGrows, 0);
  EXPECT_EQ(table().rowCount(), 64000);
  EXPECT_EQ(table().cellText(63999, 0), "64000");
  ASSERT_NE(temperatureSeries(), nullptr);
  EXPECT_EQ(temperatureSeries()->xs.size(), 64000u);
  EXPECT_EQ(mainText(mainCtrl::statusLine), "Every 1 Seconds Save Completed ! Total 64000 Records !");

  const auto stamp = vclock::now();
  sampleOnce(-7.5);  // the 64,001st
  EXPECT_DOUBLE_EQ(liveStore.recTemperature[0], -7.5);
  EXPECT_DOUBLE_EQ(liveStore.recTemperature[1], 2.0);
  EXPECT_EQ(liveStore.recWriteIndex, 1);
  EXPECT_EQ(liveStore.recCount, 64000);
  EXPECT_EQ(table().rowCount(), 64000);
  // Oldest first: sample 2 is row 1 now, the new sample the last row.
  EXPECT_EQ(table().cellText(0, 0), "1");
  EXPECT_DOUBLE_EQ(table().cell(0, 3).number, 2.0);
  EXPECT_EQ(table().cellText(63999, 0), "64000");
  EXPECT_DOUBLE_EQ(table().cell(63999, 3).number, -7.5);
  ASSERT_NE(temperatureSeries(), nullptr);
  ASSERT_EQ(temperatureSeries()->xs.size(), 1u);
  EXPECT_DOUBLE_EQ(temperatureSeries()->xs[0], 0.0);
  EXPECT_EQ(chart().pointCount(), 2u);
  EXPECT_DOUBLE_EQ(chart().xAxis(GraphModel::bottom).offset,
                   toChartTime(stamp.tm_year + 1900, stamp.tm_mon + 1, stamp.tm_mday,
                               stamp.tm_hour, stamp.tm_min, stamp.tm_sec));
  EXPECT_EQ(mainText(mainCtrl::statusLine), "Every 1 Seconds Save Completed ! Total 64000 Records !");
}

TEST_F(Tick, PausedWithLinesTakesNoSampleAndResumesWhereItStopped) {
  for (int t = 1; t <= 5; ++t) {
    line("ZAN41617 T 20.0c R 50.0%");
    tick();
  }
  ASSERT_EQ(liveStore.recCount, 1);
  cStartCallBack(panels.mainPanel, mainCtrl::startButton, evt::commit, nullptr, 0, 0);
  for (int t = 6; t <= 30; ++t) {
    line("ZAN41617 T 30.0c R 50.0%");
    tick();
  }
  EXPECT_EQ(liveStore.recCount, 1);
  EXPECT_EQ(mainText(mainCtrl::timeDisplay), "08:30:29");
  EXPECT_EQ(mainText(mainCtrl::statusLine), "Paused");
  EXPECT_TRUE(ui->popups.empty());

  cStartCallBack(panels.mainPanel, mainCtrl::startButton, evt::commit, nullptr, 0, 0);
  tick();  // the interval has long passed and a line is there
  EXPECT_EQ(liveStore.recCount, 2);
  EXPECT_EQ(liveStore.plotIndex, 2);
  EXPECT_DOUBLE_EQ(liveStore.recTemperature[1], 30.0);
  ASSERT_NE(temperatureSeries(), nullptr);
  EXPECT_EQ(temperatureSeries()->xs, (std::vector<double>{0.0, 1.0}));
}

TEST_F(Tick, SilentMeterWarnsAtTheSixthSixtiethAndSixHundredthTick) {
  cStartCallBack(panels.mainPanel, mainCtrl::startButton, evt::commit, nullptr, 0, 0);  // paused
  std::vector<int> warnedAt;
  for (int t = 1; t <= 700; ++t) {
    const std::size_t before = warnings().size();
    tick();
    if (warnings().size() != before) warnedAt.push_back(t);
  }
  EXPECT_EQ(warnedAt, (std::vector<int>{6, 60, 600}));
  EXPECT_EQ(ui->popups.size(), 3u);
}

// The warning does not hold the tick: while it stays open, samples come again as soon as
// lines do, and no second copy is shown until it is closed.
TEST_F(Tick, SamplingGoesOnWhileTheWarningIsOpen) {
  ui->holdMessages = true;
  line("ZAN41617 T 20.0c R 50.0%");
  for (int t = 1; t <= 5; ++t) tick();
  ASSERT_EQ(liveStore.recCount, 1);
  for (int t = 1; t <= 6; ++t) tick();  // the cable is out
  ASSERT_EQ(warnings().size(), 1u);
  ASSERT_EQ(ui->openMessages.size(), 1u);

  for (int t = 1; t <= 10; ++t) {  // back: samples every 5 ticks, the warning still open
    line("ZAN41617 T 21.0c R 50.0%");
    tick();
  }
  EXPECT_EQ(liveStore.recCount, 3);
  EXPECT_DOUBLE_EQ(liveStore.recTemperature[2], 21.0);
  EXPECT_EQ(ui->openMessages.size(), 1u);

  for (int t = 1; t <= 60; ++t) tick();  // silent again: the 6th and 60th find it open
  EXPECT_EQ(warnings().size(), 1u);
  ui->closeMessages();
  for (int t = 61; t <= 600; ++t) tick();
  EXPECT_EQ(warnings().size(), 2u) << "the 600th tick warns again once it was closed";
  EXPECT_EQ(ui->openMessages.size(), 1u);
}

// Logger replies keep the link alive (no warning during a download) but give no sample:
// every stored record is a reading.
TEST_F(Tick, RepliesAloneGiveNoSampleAndNoWarning) {
  line("ZAN41693 T 20.0c R 50.0% C 800.0ppm");
  for (int t = 1; t <= 5; ++t) tick();
  ASSERT_EQ(liveStore.recCount, 1);
  line("i T1R2V3X4H5 41674VTRXH");
  line("m 400 10 M 0135 A2C0 3");
  for (int t = 1; t <= 200; ++t) {
    line("d 215 456");
    tick();
  }
  EXPECT_EQ(liveStore.recCount, 1);
  EXPECT_TRUE(warnings().empty());
  line("ZAN41693 T 21.0c R 51.0% C 900.0ppm");
  tick();
  ASSERT_EQ(liveStore.recCount, 2);
  EXPECT_DOUBLE_EQ(liveStore.recTemperature[1], 21.0);
  EXPECT_DOUBLE_EQ(liveStore.recHumidity[1], 51.0);
  EXPECT_DOUBLE_EQ(liveStore.recCo2[1], 900.0);
  EXPECT_EQ(liveReading.meterKind, 1);
  // The replies stopped: the silence counts from the last line of any kind.
  for (int t = 1; t <= 6; ++t) tick();
  EXPECT_EQ(warnings().size(), 1u);
}

TEST_F(Tick, AnIntervalOf68000SecondsSamplesAtTick68000) {
  loggerSetup.setSampleRate = 68000;
  line("ZAN41617 T 25.0c R 50.0%");
  for (int t = 1; t < 68000; ++t) vp::tickTimers();
  EXPECT_EQ(liveStore.recCount, 0);
  EXPECT_EQ(liveTick.tickCount, 67999u);
  vp::tickTimers();
  ASSERT_EQ(liveStore.recCount, 1);
  EXPECT_DOUBLE_EQ(liveStore.recTemperature[0], 25.0);
  EXPECT_EQ(liveTick.tickCount, 0u);
}

TEST_F(Tick, OpeningTheCommDialogRestartsTheSilentCount) {
  for (int t = 1; t <= 5; ++t) tick();
  cSettingCallBack(panels.mainPanel, 38, evt::commit, nullptr, 0, 0);
  for (int t = 1; t <= 5; ++t) tick();
  EXPECT_TRUE(warnings().empty());
  tick();
  EXPECT_EQ(warnings().size(), 1u);
}

TEST_F(Tick, WindIsConvertedOncePerSample) {
  line("ZAN46000 T 20.0c R 50.0% W 10.01");  // 10.0 m/s shown in KMH
  ASSERT_EQ(liveReading.meterKind, 2);
  for (int t = 1; t <= 5; ++t) tick();
  ASSERT_EQ(liveStore.recCount, 1);
  EXPECT_DOUBLE_EQ(liveStore.recWindSpeed[0], 35.9);
  EXPECT_EQ(liveStore.recWindUnit[0], 1);
  EXPECT_EQ(mainText(mainCtrl::windDisplay), "35.9KMH");

  // A line that sets no field gives no sample; the next wind line is converted once, from
  // the m/s it carries, not from the value converted before.
  line("OK");
  ASSERT_EQ(liveReading.meterKind, 2);
  for (int t = 1; t <= 5; ++t) tick();
  ASSERT_EQ(liveStore.recCount, 1);
  line("ZAN46000 T 20.0c R 50.0% W 10.01");
  for (int t = 1; t <= 5; ++t) tick();
  ASSERT_EQ(liveStore.recCount, 2);
  EXPECT_DOUBLE_EQ(liveStore.recWindSpeed[1], 35.9);
  EXPECT_EQ(mainText(mainCtrl::windDisplay), "35.9KMH");
  EXPECT_DOUBLE_EQ(table().cell(1, 5).number, 35.9);
}

TEST_F(Tick, IntervalZeroStopsSamplingAndKeepsTheStatusLine) {
  for (int t = 1; t <= 5; ++t) {
    line("ZAN41617 T 20.0c R 50.0%");
    tick();
  }
  const std::string status = mainText(mainCtrl::statusLine);
  loggerSetup.setSampleRate = 0;
  for (int t = 1; t <= 20; ++t) {
    line("ZAN41617 T 20.0c R 50.0%");
    tick();
  }
  EXPECT_EQ(liveStore.recCount, 1);
  EXPECT_EQ(mainText(mainCtrl::statusLine), status);
}

TEST_F(Tick, OtherEventsOnlyCountThemselves) {
  line("ZAN41617 T 20.0c R 50.0%");
  liveTick.tickCount = 10;
  for (int e : {evt::commit, evt::gotFocus, 0})
    timeTickCallBack(panels.mainPanel, 40, e, nullptr, 0, 0);
  EXPECT_EQ(liveSample.tickEventCount, 3);
  EXPECT_EQ(liveStore.recCount, 0);
  EXPECT_EQ(liveTick.tickCount, 10);
  EXPECT_EQ(mainText(mainCtrl::timeDisplay), "");
}

TEST_F(Tick, EachTickHandsOnePendingRequestToTheLink) {
  pendingCommands.pendingStart = 1;
  pendingCommands.pendingId = 1;
  ports->takeWritten(meterPort);
  tick();
  EXPECT_EQ(pendingCommands.pendingStart, 0);
  EXPECT_EQ(pendingCommands.pendingId, 1);
  EXPECT_FALSE(ports->takeWritten(meterPort).empty());
  tick();
  EXPECT_EQ(pendingCommands.pendingId, 0);
}

TEST_F(Tick, LoggerClockFieldsFollowThePcClockOnlyWhenAsked) {
  const int logger = LoadPanel(0, "Vetra.UIR", 3);
  ASSERT_GT(logger, 0);
  int page = 0;
  ASSERT_GE(GetPanelHandleFromTabPage(logger, 2, 0, &page), 0);
  panels.clockPage = page;
  tick();
  EXPECT_EQ(text(page, 6), "");
  stateFlags.set(stateBit::clockFollowsPc);
  tick();
  EXPECT_EQ(text(page, 6), "08:30:01");
  EXPECT_EQ(text(page, 8), dateStr());
}

}  // namespace
