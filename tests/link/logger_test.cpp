// The logger reply handlers and the logger store, fed through the reply parser.
#include "link_fixture.h"

#include "base/hooks.h"
#include "base/local.h"
#include "live/reading.h"
#include "platform/clock/utility.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace {

using linktest::LinkTest;

// Counts the calls of the two hooks that end a download while it lives.
struct HookCounts {
  static inline int* completeCalls = nullptr;
  static inline int* stoppedCalls = nullptr;
  int complete = 0, stopped = 0;
  ModuleHooks saved = moduleHooks;
  HookCounts() {
    completeCalls = &complete;
    stoppedCalls = &stopped;
    moduleHooks.loggerDownloadComplete = [] { ++*completeCalls; };
    moduleHooks.loggerDownloadStopped = [] { ++*stoppedCalls; };
  }
  ~HookCounts() { moduleHooks = saved; }
};

TEST(LoggerClassify, ByModelNumberAndVersion) {
  struct Case { const char* name; int cls; float version; };
  const Case cases[] = {
      {"41674V1.2", 2, 1.2f}, {"41630", 1, 1.0f}, {"41699V3", 2, 3.0f}, {"4163", 2, 1.0f},
      {"4167", 2, 1.0f}, {"", 2, 1.0f}, {"26405", 3, 1.0f}, {"25738V2.5", 4, 2.5f},
      {"25761", 5, 1.0f}, {"41630X1.5", 1, 1.0f}, {"41630V", 1, 0.0f}, {"41630Vabc", 1, 0.0f},
      {"41630V1e99", 1, FLT_MAX},
      // White space after the V is skipped, as the C library's conversion skips it.
      {"41630V 3", 1, 3.0f}, {"41674V\t 1.5", 2, 1.5f}, {"41674V\v\f2", 2, 2.0f}, {"41630V ", 1, 0.0f},
  };
  for (const Case& c : cases) {
    meterState = MeterState{};
    EXPECT_EQ(classifyLogger(c.name), c.cls) << c.name;
    EXPECT_EQ(meterState.eDeviceId, c.cls) << c.name;
    EXPECT_FLOAT_EQ(meterState.eVersion, c.version) << c.name;
  }
}

TEST(LoggerClassify, SameModelNumberComparesFivePositions) {
  EXPECT_EQ(sameModelNumber("41630", "41630V2"), 1);
  EXPECT_EQ(sameModelNumber("4163", "41630"), 0);
  EXPECT_EQ(sameModelNumber("41631", "41630"), 0);
}

TEST_F(LinkTest, IdentityReplySetsTheDisplayAndTheClass) {
  receive("i ROOM1 41630");
  EXPECT_EQ(ctrlText(16), "ID1=ROOM1");
  EXPECT_TRUE(stateFlags.has(stateBit::idKnown));
  EXPECT_EQ(meterState.eDeviceId, 1);
  receive("i");  // no name: class 2, version 1.0
  EXPECT_EQ(ctrlText(16), "ID1=");
  EXPECT_EQ(meterState.eDeviceId, 2);
  EXPECT_FLOAT_EQ(meterState.eVersion, 1.0f);
}

TEST_F(LinkTest, SettingsLineAndImperialRecords) {
  // The length counts the logger's channel values; the line counts records.
  receive("m 2000 10 M 0135 A2C0 3");
  EXPECT_EQ(ctrlText(20), "1000 Records (Temperature + Humidity) , Rate = 10 sec., Unit = Metric(oC)");
  EXPECT_TRUE(stateFlags.has(stateBit::settingsKnown));

  receive("m 10 5 f 0000 0000 1");
  EXPECT_EQ(meterState.eUnit, 'F');
  EXPECT_EQ(ctrlText(20), "10 Records (Temperature) , Rate = 5 sec., Unit = Imperial(oF)");
  receive("d 215");
  ASSERT_EQ(loggerStore.loggerCount, 1);
  EXPECT_NEAR(loggerStore.firstChannel()[0], 70.700018, 1e-9);

  receive("m 10 5 M 0 0 7");  // an unknown mask: no channel word; its two channel bits count
  EXPECT_EQ(ctrlText(20), "5 Records , Rate = 5 sec., Unit = Metric(oC)");
  receive("m 10 5 M 0 0 2");
  EXPECT_EQ(ctrlText(20), "10 Records (Humidity) , Rate = 5 sec., Unit = Metric(oC)");
  receive("m 10 5 M 0 0 4");  // no channel named: the length as it stands
  EXPECT_EQ(ctrlText(20), "10 Records , Rate = 5 sec., Unit = Metric(oC)");
  receive("m 6001 5 M 0 0 3");  // an odd length: the whole records
  EXPECT_EQ(ctrlText(20).rfind("3000 Records", 0), 0u);
}

TEST_F(LinkTest, SettingsLengthAbove32000IsShownThenCapped) {
  receive("m 40000 10 M 0 0 3");
  EXPECT_EQ(ctrlText(20).rfind("20000 Records", 0), 0u);
  EXPECT_EQ(meterState.eLength, 32000);
}

TEST_F(LinkTest, DownloadOfThreeRecordsCompletes) {
  receive("m 6 10 M 0135 A2C0 3");
  const uint32_t start = 20292288u;
  receive("d 215 456");
  receive("d 216 455");
  EXPECT_FALSE(stateFlags.has(stateBit::downloadDone));
  receive("d 217 454");
  EXPECT_TRUE(stateFlags.has(stateBit::downloadDone));
  ASSERT_EQ(loggerStore.loggerCount, 3);
  EXPECT_EQ(loggerStore.loggerReadings, 6);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(loggerStore.times()[k], start + 10u * k);
    EXPECT_NEAR(loggerStore.firstChannel()[k], (215 + k) / 10.0 + 0.00001, 1e-12);
    EXPECT_NEAR(loggerStore.secondChannel()[k], (456 - k) / 10.0 + 0.00001, 1e-12);
  }
  // The second channel lies 128,000 bytes after the first, the first 128,000 after the times.
  EXPECT_EQ(reinterpret_cast<unsigned char*>(loggerStore.loggerTemperatures) - loggerStore.loggerBuffer, 128000);
  EXPECT_EQ(reinterpret_cast<unsigned char*>(loggerStore.loggerHumidities) - loggerStore.loggerBuffer, 256000);
}

TEST_F(LinkTest, ASecondDownloadStartsAtSlotZero) {
  receive("m 2 10 M 0 0064 1");
  receive("d 1 d 2");
  receive("m 2 10 M 0 00C8 1");
  EXPECT_EQ(loggerStore.loggerCount, 0);
  receive("d 3");
  EXPECT_EQ(loggerStore.times()[0], 200u);
  EXPECT_EQ(loggerStore.loggerCount, 1);
}

// Records with no settings reply before them: no length to wait for, so the store is
// drawn once the replies have been silent for 5 s, not at every record.
TEST_F(LinkTest, RecordsBeforeAnySettingsAreDrawnOnceWhenTheRepliesFallSilent) {
  HookCounts counts;
  meterState.eLength = 0;
  for (int k = 0; k < 3; ++k) receive("d 215 456");
  EXPECT_EQ(loggerStore.loggerCount, 3);
  EXPECT_EQ(counts.complete, 0);
  for (int t = 1; t < downloadSilenceTicks; ++t) watchLoggerDownload();
  EXPECT_EQ(counts.complete, 0);
  watchLoggerDownload();
  EXPECT_EQ(counts.complete, 1);
  EXPECT_EQ(counts.stopped, 0);
  EXPECT_TRUE(stateFlags.has(stateBit::downloadDone));
  for (int t = 0; t < 20; ++t) watchLoggerDownload();
  EXPECT_EQ(counts.complete, 1) << "drawn once";
}

TEST_F(LinkTest, AFloodOfRecordsStopsAtTheStoreLimits) {
  // First channel alone: all 32,000 slots, then nothing more is stored.
  receive("m 40000 1 M 0 0 1");
  for (int k = 0; k < 40000; ++k) receive("d " + std::to_string(k % 1000));
  EXPECT_EQ(loggerStore.loggerCount, 32000);
  EXPECT_EQ(loggerStore.loggerReadings, 40000);
  EXPECT_TRUE(stateFlags.has(stateBit::downloadDone));
  EXPECT_NEAR(loggerStore.firstChannel()[31999], 999 / 10.0 + 0.00001, 1e-9);

  // Both channels: 16,000 slots; the first channel never reaches into the second's room.
  receive("m 32000 1 M 0 0 3");
  for (int k = 0; k < 16003; ++k) receive("d 100 200");
  EXPECT_EQ(loggerStore.loggerCount, 16000);
  EXPECT_EQ(loggerStore.loggerReadings, 32006);
  EXPECT_EQ(loggerStore.secondChannel()[15999], 200 / 10.0 + 0.00001);
  EXPECT_EQ(loggerStore.times()[16000], 0u);
}

// How a download ends: the hooks that draw the store are called once, when it ends.
TEST_F(LinkTest, ADownloadIsDrawnOnceWhenItEnds) {
  struct Row {
    const char* name;
    std::string settings;  // the settings reply ("" for none)
    int records;           // record replies, both channels
    int complete, stopped; // hook calls once the records are in
    int completeAfterSilence, stoppedAfterSilence;
    int stored;
  };
  const Row rows[] = {
      {"as announced", "m 6 10 M 0 0 3", 3, 1, 0, 1, 0, 3},
      // 100,000 records: 16,000 stored, the rest only counted, drawn once at the last.
      {"larger than the store", "m 200000 1 M 0 0 3", 100000, 1, 0, 1, 0, 16000},
      {"short of its length", "m 8000 10 M 0 0 3", 2000, 0, 0, 0, 1, 2000},
      {"a length never said", "m", 5, 0, 0, 0, 1, 5},
      {"past its length", "m 4 10 M 0 0 3", 5, 1, 0, 2, 0, 5},
      {"no records", "m 0 10 M 0 0 3", 0, 0, 0, 0, 1, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    resetLogger();
    HookCounts counts;
    receive(r.settings);
    for (int k = 0; k < r.records; ++k) receive("d 215 456");
    EXPECT_EQ(counts.complete, r.complete);
    EXPECT_EQ(counts.stopped, r.stopped);
    EXPECT_EQ(loggerStore.loggerCount, r.stored);
    EXPECT_EQ(loggerDownload.records, r.records);
    for (int t = 0; t < 3 * downloadSilenceTicks; ++t) watchLoggerDownload();
    EXPECT_EQ(counts.complete, r.completeAfterSilence);
    EXPECT_EQ(counts.stopped, r.stoppedAfterSilence);
    EXPECT_EQ(loggerDownload.receiving, 0);
  }
}

TEST_F(LinkTest, EveryReplyRestartsTheSilence) {
  HookCounts counts;
  receive("m 8 10 M 0 0 3");
  const char* replies[] = {"d 215 456", "i ROOM1 41674", "v 215 456", "d 216 457"};
  for (const char* reply : replies) {
    for (int t = 1; t < downloadSilenceTicks; ++t) watchLoggerDownload();
    receive(reply);
  }
  receive("ZAN41617 T 23.5c R 45.6%");  // a reading line is no reply
  receive(">");                         // nor is the prompt part of a download
  for (int t = 1; t < downloadSilenceTicks; ++t) watchLoggerDownload();
  EXPECT_EQ(counts.stopped, 0);
  watchLoggerDownload();
  EXPECT_EQ(counts.stopped, 1);
  EXPECT_EQ(loggerDownload.records, 2);
  EXPECT_EQ(announcedRecords(), 4);
}

TEST_F(LinkTest, EndEndsTheDownloadWithoutAWord) {
  HookCounts counts;
  receive("m 8 10 M 0 0 3");
  receive("d 215 456");
  endLoggerDownload();
  for (int t = 0; t < 3 * downloadSilenceTicks; ++t) watchLoggerDownload();
  EXPECT_EQ(counts.complete + counts.stopped, 0);
  EXPECT_EQ(loggerStore.loggerCount, 1);
}

TEST_F(LinkTest, RecordsCountByTheirChannels) {
  struct Row { int32_t mask; int channels; int32_t length, records; };
  const Row rows[] = {{0, 0, 7, 7}, {1, 1, 7, 7}, {2, 1, 7, 7}, {3, 2, 7, 3}, {7, 2, 8, 4}, {4, 0, 9, 9}, {-1, 2, -6, -3}};
  for (const Row& r : rows) {
    EXPECT_EQ(channelsOf(r.mask), r.channels) << r.mask;
    EXPECT_EQ(recordsOfLength(r.length, r.mask), r.records) << r.mask;
  }
}

TEST_F(LinkTest, NothingIsStoredWithoutTheBlock) {
  LoggerStore saved = loggerStore;
  loggerStore = LoggerStore{};
  receive("m 2 1 M 0 0 3 d 1 2 v 3 4");
  EXPECT_EQ(loggerStore.loggerCount, 0);
  EXPECT_EQ(loggerStore.loggerReadings, 4);
  loggerStore = saved;
}

TEST_F(LinkTest, RealTimeValues) {
  std::tm t{};
  t.tm_year = 125; t.tm_mon = 6; t.tm_mday = 4; t.tm_hour = 10; t.tm_min = 20; t.tm_sec = 30;
  vclock::setManual(t);
  sLocal = LocalSettings{};
  meterState.eUnit = 'I';
  meterState.eSampleSensor = 1;
  PlotPoint(panels.mainPanel, 10, 5.0, 5.0, 1, colour::red);  // cleared by the first value

  receive("v 215 456");
  EXPECT_EQ(meterState.eSampleSensor, 3);
  EXPECT_EQ(loggerStore.loggerCount, 1);
  EXPECT_EQ(loggerStore.loggerReadings, 2);
  EXPECT_NEAR(loggerStore.firstChannel()[0], 21.50001, 1e-12);  // shown as sent: no conversion
  EXPECT_EQ(ctrlText(36), "21.5");
  EXPECT_EQ(ctrlText(34), "45.6");
  EXPECT_EQ(ctrlText(33), "07-04-2025");
  EXPECT_EQ(ctrlText(35), "10:20:30");
  int led = 0;
  GetCtrlVal(panels.mainPanel, 23, &led);
  EXPECT_EQ(led, 1);
  EXPECT_EQ(loggerView.loggerTableStale, 1);
  EXPECT_EQ(loggerStore.times()[0], 489320430u);  // the PC's time as cRtc

  for (int k = 2; k <= 201; ++k) receive("v 215 456");
  // The unseen points that stretch the x range: at the 1st, 101st and 201st value.
  std::vector<double> stretch;
  bool red = false;
  std::size_t green = 0, yellow = 0;
  for (const GraphModel::Series& s : graph().series()) {
    if (s.colour == colour::transparent) stretch.insert(stretch.end(), s.xs.begin(), s.xs.end());
    if (s.colour == colour::red) red = true;
    if (s.colour == colour::green) { green += s.xs.size(); EXPECT_EQ(s.xAxis, GraphModel::bottom); }
    if (s.colour == colour::yellow) { yellow += s.xs.size(); EXPECT_EQ(s.yAxis, GraphModel::right); }
  }
  EXPECT_FALSE(red);
  EXPECT_EQ(stretch, (std::vector<double>{100, 200, 300}));
  EXPECT_EQ(green, 201u);
  EXPECT_EQ(yellow, 201u);
  EXPECT_EQ(graph().activeY(), GraphModel::left);
  vclock::useRealClock();
}

TEST_F(LinkTest, RealTimeValueWithAFullStoreIsShownNotStored) {
  loggerStore.loggerCount = 16000;
  receive("v 123 456");
  EXPECT_EQ(loggerStore.loggerCount, 16000);
  EXPECT_EQ(loggerStore.loggerReadings, 2);
  EXPECT_EQ(ctrlText(36), "12.3");
  EXPECT_EQ(loggerStore.times()[16000], 0u);
}

TEST_F(LinkTest, ClearLoggerBufferEmptiesBothChannels) {
  receive("m 4 1 M 0 1 3 d 1 2 d 3 4");
  clearLoggerBuffer();
  EXPECT_EQ(loggerStore.loggerCount, 0);
  EXPECT_EQ(loggerStore.loggerReadings, 0);
  EXPECT_EQ(loggerStore.times()[0], 0u);
  EXPECT_EQ(loggerStore.secondChannel()[0], 0.0);
  EXPECT_EQ(getLoggerCount(), 0);
}

TEST_F(LinkTest, ReplyLinesOfAnyBytesWithTheRealHandlers) {
  std::mt19937 rng(777);
  for (int round = 0; round < 2000; ++round) {
    std::size_t len = rng() % 513;
    std::vector<char> storage(len);
    const char alphabet[] = "imdv> 0123456789-ABCDEF";
    for (char& c : storage)
      c = (round % 2) ? static_cast<char>(rng() & 0xFF) : alphabet[rng() % (sizeof alphabet - 1)];
    linkProcessLine(storage);
    ASSERT_LE(loggerStore.loggerCount, 32000);
  }
}

}  // namespace

namespace {

TEST_F(LinkTest, TheReceiveBufferIsParsedInPlace) {
  const char line[] = "41674 T23.5 i ROOM7 41674V1.2";
  std::memcpy(liveReading.rxBuffer.data(), line, sizeof line);
  linkProcessReply();
  EXPECT_EQ(meterState.eId, "ROOM7");
  EXPECT_EQ(meterState.eDeviceId, 2);
  EXPECT_EQ(liveReading.rxBuffer[5], '\0');  // split where the tokens end
}

}  // namespace
