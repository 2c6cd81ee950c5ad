// The receive callback over the in-memory serial port: every line of a burst, lone
// carriage returns, lines split anywhere, a line without its carriage return (handed over
// by a posted call once the time-out has passed), floods handled a turn at a time, the stop
// request, logger replies that are no readings, failing ports. The port's reads never wait.
#include "live/reading.h"

#include "link/link.h"
#include "link/reply.h"
#include "platform/clock/utility.h"
#include "platform/serial/device.h"
#include "platform/serial/memory_device.h"
#include "platform/serial/rs232.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int port = 3;

std::vector<std::string> handed;  // every line handed over, in order
void recordLine(const char* line, int length) { handed.emplace_back(line, static_cast<std::size_t>(length)); }

// Runs the posted calls that are due until none is left (the event loop, without waiting).
void runEventLoop() {
  for (int turn = 0; turn < 100000 && vserial::hasPostedCall(port); ++turn) {
    vserial::runPostedCalls();
    if (vserial::hasPostedCall(port)) vclock::advanceTimer(0.001);
  }
}

class Receive : public ::testing::Test {
 protected:
  void SetUp() override {
    ports = &vserial::useMemoryPorts();
    vserial::reset();
    resetLiveReading();
    resetLink();
    resetReply();
    handed.clear();
    setReceivedLineHook(recordLine);
    vclock::setManualTimer(100.0);
    ASSERT_GE(OpenComConfig(port, "", 19200, 0, 8, 1, 512, 512), 0);
    SetComTime(port, 1.0);
    ASSERT_GE(InstallComCallback(port, comEvt::eventChar | comEvt::charReceived, 0, 13, comReceiveCallBack, nullptr), 0);
  }
  void TearDown() override {
    EXPECT_EQ((*ports)[port].inputWaits, 0) << "a read waited for the port";
    vserial::reset();
    setReceivedLineHook(nullptr);
    vclock::useRealTimer();
  }
  vserial::MemoryPorts* ports = nullptr;
};

TEST_F(Receive, LineIsParsedAndFlagged) {
  ports->feed(port, "ZAN41617 T 23.5c R 45.6%\r");
  EXPECT_EQ(liveReading.readingReceived, 1);
  EXPECT_EQ(liveReading.lineReceived, 1);
  EXPECT_DOUBLE_EQ(liveReading.liveTemperature, 23.5);
  EXPECT_DOUBLE_EQ(liveReading.liveHumidity, 45.6);
  EXPECT_STREQ(liveReading.meterModel.data(), "ZAN41617");
  EXPECT_EQ(liveReading.rxLength, 24);
  EXPECT_EQ(GetInQLen(port), 0);
}

TEST_F(Receive, EveryLineOfABurstIsHandledInOrder) {
  ports->feed(port, "T 1.0c\rT 2.0c\r");
  EXPECT_EQ(handed, (std::vector<std::string>{"T 1.0c", "T 2.0c"}));
  EXPECT_DOUBLE_EQ(liveReading.liveTemperature, 2.0);
  EXPECT_EQ(GetInQLen(port), 0);
  ports->feed(port, "T 3.0c\r");
  EXPECT_DOUBLE_EQ(liveReading.liveTemperature, 3.0);
  EXPECT_EQ(handed.size(), 3u);
  EXPECT_FALSE(vserial::hasPostedCall(port));
}

TEST_F(Receive, LoneCarriageReturnsAreSkipped) {
  ports->feed(port, "\r");
  EXPECT_EQ(liveReading.readingReceived, 0);
  EXPECT_STREQ(liveReading.meterModel.data(), "");
  ports->feed(port, "\r\rT 2.0c\r");  // blank lines before a line in one burst
  EXPECT_EQ(liveReading.readingReceived, 1);
  EXPECT_DOUBLE_EQ(liveReading.liveTemperature, 2.0);
}

TEST_F(Receive, LineWithoutCarriageReturnIsHandledAfterTheTimeOut) {
  ports->feed(port, "T 23.5c");  // waits for its carriage return, the call returns
  EXPECT_EQ(liveReading.readingReceived, 0);
  ASSERT_TRUE(vserial::hasPostedCall(port));
  vclock::advanceTimer(0.625);
  ports->feed(port, "R 4");  // more of the same line, still no carriage return
  vserial::runPostedCalls();
  EXPECT_EQ(liveReading.readingReceived, 0);
  vclock::advanceTimer(0.375);  // one second since its first character
  vserial::runPostedCalls();
  EXPECT_EQ(liveReading.readingReceived, 1);
  EXPECT_DOUBLE_EQ(liveReading.liveTemperature, 23.5);
  EXPECT_EQ(liveReading.rxLength, 10);
  EXPECT_EQ(handed, (std::vector<std::string>{"T 23.5cR 4"}));
  EXPECT_FALSE(vserial::hasPostedCall(port));
}

TEST_F(Receive, BlankLineThenAReadingLineInTwoPieces) {
  ports->feed(port, "\r");
  ports->feed(port, "ZAN41617 T 2");
  EXPECT_EQ(liveReading.readingReceived, 0) << "half a line is no line yet";
  vclock::advanceTimer(0.05);
  vserial::runPostedCalls();
  ports->feed(port, "3.5c R 45.6%\r");
  EXPECT_EQ(handed, (std::vector<std::string>{"ZAN41617 T 23.5c R 45.6%"}));
  EXPECT_DOUBLE_EQ(liveReading.liveTemperature, 23.5);
  EXPECT_DOUBLE_EQ(liveReading.liveHumidity, 45.6);
  vclock::advanceTimer(2.0);
  runEventLoop();
  EXPECT_EQ(handed.size(), 1u) << "the time-out of a line that was completed hands nothing over";
}

// Bytes in pieces, each piece arriving `gap` seconds after the one before; a piece may
// end anywhere. Then the time-out passes. Expected: the lines by the carriage returns, at
// 512 characters, and what was left when the time-out passed.
TEST_F(Receive, LinesSplitAnywhereArriveWholeOnceEach) {
  struct Row {
    const char* name;
    std::vector<std::string> pieces;
    double gap;
    std::vector<std::string> lines;
  };
  const std::string full(512, 'a');
  const std::string nul("T 2\0" "1.5c", 8);
  const std::vector<Row> rows = {
      {"one piece, three lines", {"A 1\rB 2\rC 3\r"}, 0.0, {"A 1", "B 2", "C 3"}},
      {"split inside lines", {"A", " 1\rB ", "2", "\rC 3\r"}, 0.05, {"A 1", "B 2", "C 3"}},
      {"split before a carriage return", {"A 1", "\r", "B 2", "\r"}, 0.3, {"A 1", "B 2"}},
      {"blank lines between", {"\r\rA 1\r\r", "\rB 2\r"}, 0.0, {"A 1", "B 2"}},
      {"NUL bytes stay in the line", {nul + "\r"}, 0.0, {nul}},
      {"no carriage return at all", {"abc"}, 0.0, {"abc"}},
      {"a line of 512 then its carriage return", {full + "\r"}, 0.0, {full}},
      {"600 characters: 512, then the rest", {std::string(600, 'a') + "\r"}, 0.0, {full, std::string(88, 'a')}},
      {"10,000 characters without a carriage return", {std::string(10000, 'a')}, 0.01,
       [&] {
         std::vector<std::string> v(19, full);
         v.push_back(std::string(10000 - 19 * 512, 'a'));
         return v;
       }()},
      {"the time-out parts a slow line", {"A 1", "B 2\r"}, 1.5, {"A 1", "B 2"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    handed.clear();
    for (const std::string& piece : row.pieces) {
      ports->feed(port, piece);
      vclock::advanceTimer(row.gap);
      vserial::runPostedCalls();
    }
    vclock::advanceTimer(1.0);
    runEventLoop();
    EXPECT_EQ(handed, row.lines);
    EXPECT_EQ(GetInQLen(port), 0);
  }
}

TEST_F(Receive, AFloodIsHandledATurnAtATimeAndNothingIsLost) {
  // 2,000 record replies in one arrival: far more than the input queue holds.
  std::string burst;
  std::vector<std::string> sent;
  for (int k = 0; k < 2000; ++k) {
    sent.push_back("d " + std::to_string(k) + " " + std::to_string(500 + k));
    burst += sent.back() + "\r";
  }
  ports->feed(port, burst);
  EXPECT_EQ(handed.size(), static_cast<std::size_t>(receiveLinesPerTurn)) << "one turn's worth, then back to the loop";
  EXPECT_TRUE(vserial::hasPostedCall(port));
  ports->feed(port, "\r");  // arrivals meanwhile wait for the posted call too
  EXPECT_EQ(handed.size(), static_cast<std::size_t>(receiveLinesPerTurn));
  int turns = 0;
  while (vserial::hasPostedCall(port) && turns < 100) {
    vserial::runPostedCalls();  // no new bytes needed to go on
    ++turns;
  }
  EXPECT_EQ(turns, (2000 + receiveLinesPerTurn - 1) / receiveLinesPerTurn - 1);
  EXPECT_EQ(handed, sent);
  EXPECT_EQ(GetInQLen(port), 0);
}

TEST_F(Receive, ALineCutByAnUnplugIsNoLine) {
  ports->feed(port, "ZAN41617 T 2");
  (*ports)[port].unplugged = true;
  vclock::advanceTimer(1.0);
  vserial::runPostedCalls();
  EXPECT_TRUE(handed.empty());
  EXPECT_EQ(liveReading.readingReceived, 0);
  (*ports)[port].unplugged = false;  // back: the next line is whole
  ports->feed(port, "ZAN41617 T 23.5c\r");
  EXPECT_EQ(handed, (std::vector<std::string>{"ZAN41617 T 23.5c"}));
}

TEST_F(Receive, OpeningAPortForgetsAPartialLine) {
  ports->feed(port, "ZAN41617 T 9");
  FlushInQ(port);
  flushReceiveLine();
  ports->feed(port, "T 21.0c\r");
  EXPECT_EQ(handed, (std::vector<std::string>{"T 21.0c"}));
}

TEST_F(Receive, RepliesReachTheReplyParserUnlessAStopIsPending) {
  pendingCommands.pendingStop = 1;
  ports->feed(port, "i ROOM1 ZAN41617\r");
  EXPECT_EQ(meterState.eId, "");  // not decoded
  EXPECT_EQ(liveReading.lineReceived, 1);

  pendingCommands.pendingStop = 0;
  ports->feed(port, "i ROOM1 ZAN41617\r");
  EXPECT_EQ(meterState.eId, "ROOM1");

  // A reading line still reaches the reply parser, which skips what is no reply.
  meterState.eSampleSensor = sensorBit::temperature | sensorBit::humidity;
  ports->feed(port, "ZAN41617 T 20.0c d 215 456\r");
  EXPECT_DOUBLE_EQ(liveReading.liveTemperature, 20.0);
  EXPECT_EQ(meterState.eValue, 215);
}

// A CO2 meter's readings, then logger replies whose identifier and device name hold the
// field letters T, R, V, X and H: the replies change no reading, unit, kind or model
// code, and flag no sample; they only keep the link alive.
TEST_F(Receive, LoggerRepliesAreNotReadings) {
  ports->feed(port, "ZAN41693 T 23.5c R 45.6% C 812.0ppm\r");
  ASSERT_EQ(liveReading.meterKind, 1);
  const LiveReading before = liveReading;
  liveReading.readingReceived = 0;  // as a sample leaves it
  liveReading.lineReceived = 0;

  const char* replies[] = {
      "i T1R2V3X4H5 41674VTRXH",  // identity
      "\ni ROOM1 41674V1.2",      // after the line feed of a CR LF pair
      "m 2000 10 M 0135 A2C0 3",
      "d 215 456 d 216 455",
      "v 215 456",
      ">",
  };
  for (const char* reply : replies) {
    ports->feed(port, std::string(reply) + "\r");
    EXPECT_EQ(liveReading.lineReceived, 1) << reply;
    EXPECT_EQ(liveReading.readingReceived, 0) << reply;
    EXPECT_EQ(liveReading.meterKind, before.meterKind) << reply;
    EXPECT_STREQ(liveReading.meterModel.data(), "ZAN41693") << reply;
    EXPECT_DOUBLE_EQ(liveReading.liveTemperature, before.liveTemperature) << reply;
    EXPECT_EQ(liveReading.liveTempUnit, 'c') << reply;
    EXPECT_DOUBLE_EQ(liveReading.liveHumidity, before.liveHumidity) << reply;
    EXPECT_DOUBLE_EQ(liveReading.liveCo2, before.liveCo2) << reply;
    EXPECT_DOUBLE_EQ(liveReading.liveVoc, before.liveVoc) << reply;
    EXPECT_DOUBLE_EQ(liveReading.liveCo, before.liveCo) << reply;
    EXPECT_DOUBLE_EQ(liveReading.liveHcho, before.liveHcho) << reply;
    EXPECT_EQ(liveReading.liveWindUnit, before.liveWindUnit) << reply;
    liveReading.lineReceived = 0;
  }
  EXPECT_EQ(meterState.eId, "ROOM1");  // the reply parser still had them all
  EXPECT_EQ(meterState.eValueRh, 456);

  // Reading lines are read as before.
  ports->feed(port, "ZAN41693 T 24.0c R 40.0% C 900.0ppm\r");
  EXPECT_DOUBLE_EQ(liveReading.liveCo2, 900.0);
  EXPECT_EQ(liveReading.meterKind, 1);
}

// Junk between readings: each line keeps the link alive, none flags a sample or changes
// the reading; the logger's reply parser still gets every line.
TEST_F(Receive, LinesThatSetNoReadingGiveNoSample) {
  ports->feed(port, "ZAN41693 T 23.5c R 45.6% C 812.0ppm\r");
  const LiveReading before = liveReading;
  const std::string junk[] = {
      "hello world", std::string(20, ' '), std::string(8, '\0'), std::string(16, '\xFF'),
      "ZAN41693 Q 1.0 Z 2.0", "OK", "ERROR",
  };
  for (const std::string& line : junk) {
    liveReading.readingReceived = 0;  // as a sample leaves it
    liveReading.lineReceived = 0;
    handed.clear();
    ports->feed(port, line + "\r");
    EXPECT_EQ(handed, std::vector<std::string>{line}) << "handed over whole";
    EXPECT_EQ(liveReading.lineReceived, 1) << line;
    EXPECT_EQ(liveReading.readingReceived, 0) << line;
    EXPECT_STREQ(liveReading.meterModel.data(), "ZAN41693") << line;
    EXPECT_EQ(liveReading.meterKind, before.meterKind) << line;
    EXPECT_DOUBLE_EQ(liveReading.liveTemperature, before.liveTemperature) << line;
    EXPECT_DOUBLE_EQ(liveReading.liveCo2, before.liveCo2) << line;
  }
  ports->feed(port, "ZAN41693 T 24.0c R 40.0% C 900.0ppm\r");
  EXPECT_EQ(liveReading.readingReceived, 1);
  EXPECT_DOUBLE_EQ(liveReading.liveCo2, 900.0);
}

TEST_F(Receive, LongLines) {
  std::string line = "ZAN41617 T 21.5c" + std::string(284, 'x');
  ASSERT_EQ(line.size(), 300u);
  ports->feed(port, line + "\r");
  EXPECT_EQ(liveReading.rxLength, 300);
  EXPECT_EQ(liveReading.rxBuffer[300], '\0');
  EXPECT_DOUBLE_EQ(liveReading.liveTemperature, 21.5);

  // More than the queue holds: the line is cut at 512 and stays terminated; the rest is
  // the next line.
  resetLiveReading();
  ports->feed(port, std::string(600, 'y') + "\r");
  EXPECT_EQ(liveReading.lineReceived, 1);
  EXPECT_EQ(handed.back(), std::string(88, 'y'));
  EXPECT_EQ(liveReading.rxLength, 88);
  EXPECT_EQ(liveReading.rxBuffer[static_cast<std::size_t>(liveReading.rxLength)], '\0');
  EXPECT_EQ(GetInQLen(port), 0);
}

TEST_F(Receive, PortThatIsNotOpenChangesNothing) {
  comReceiveCallBack(7, comEvt::eventChar, nullptr);
  EXPECT_EQ(liveReading.readingReceived, 0);
  CloseCom(port);
  comReceiveCallBack(port, comEvt::eventChar, nullptr);
  EXPECT_EQ(liveReading.readingReceived, 0);
}

}  // namespace
