// The logger reply handlers and the logger store, fed through the reply parser.
#include "link_fixture.h"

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
  receive("m 2000 10 M 0135 A2C0 3");
  EXPECT_EQ(ctrlText(20), "2000 Records (Temperature + Humidity) , Rate = 10 sec., Unit = Metric(oC)");
  EXPECT_TRUE(stateFlags.has(stateBit::settingsKnown));

  receive("m 10 5 f 0000 0000 1");
  EXPECT_EQ(meterState.eUnit, 'F');
  EXPECT_EQ(ctrlText(20), "10 Records (Temperature) , Rate = 5 sec., Unit = Imperial(oF)");
  receive("d 215");
  ASSERT_EQ(loggerStore.loggerCount, 1);
  EXPECT_NEAR(loggerStore.firstChannel()[0], 70.700018, 1e-9);

  receive("m 10 5 M 0 0 7");  // an unknown mask: no channel word
  EXPECT_EQ(ctrlText(20), "10 Records , Rate = 5 sec., Unit = Metric(oC)");
}

TEST_F(LinkTest, SettingsLengthAbove32000IsShownThenCapped) {
  receive("m 40000 10 M 0 0 3");
  EXPECT_EQ(ctrlText(20).rfind("40000 Records", 0), 0u);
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

TEST_F(LinkTest, RecordsBeforeAnySettingsCompleteEveryTime) {
  meterState.eLength = 0;
  receive("d 215 456");
  EXPECT_TRUE(stateFlags.has(stateBit::downloadDone));
}

TEST_F(LinkTest, AFloodOfRecordsStopsAtTheStoreLimits) {
  // First channel alone: all 32,000 slots, then nothing more is stored.
  receive("m 40000 1 M 0 0 1");
  for (int k = 0; k < 32005; ++k) receive("d " + std::to_string(k % 1000));
  EXPECT_EQ(loggerStore.loggerCount, 32000);
  EXPECT_EQ(loggerStore.loggerReadings, 32005);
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
