// The receive callback over the in-memory serial port: one line per burst, lone carriage
// returns, a line without its carriage return, the stop request, logger replies that are
// no readings, failing ports.
#include "live/reading.h"

#include "link/link.h"
#include "link/reply.h"
#include "platform/serial/device.h"
#include "platform/serial/memory_device.h"
#include "platform/serial/rs232.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int port = 3;

class Receive : public ::testing::Test {
 protected:
  void SetUp() override {
    ports = &vserial::useMemoryPorts();
    vserial::reset();
    resetLiveReading();
    resetLink();
    resetReply();
    ASSERT_GE(OpenComConfig(port, "", 19200, 0, 8, 1, 512, 512), 0);
    SetComTime(port, 1.0);
    ASSERT_GE(InstallComCallback(port, comEvt::eventChar, 0, 13, comReceiveCallBack, nullptr), 0);
  }
  void TearDown() override { vserial::reset(); }
  vserial::MemoryPorts* ports = nullptr;
};

TEST_F(Receive, LineIsParsedAndFlagged) {
  ports->feed(port, "ZAN41617 T 23.5c R 45.6%\r");
  EXPECT_EQ(liveReading.replyReceived, 1);
  EXPECT_EQ(liveReading.lineReceived, 1);
  EXPECT_DOUBLE_EQ(liveReading.liveTemperature, 23.5);
  EXPECT_DOUBLE_EQ(liveReading.liveHumidity, 45.6);
  EXPECT_STREQ(liveReading.meterModel.data(), "ZAN41617");
  EXPECT_EQ(liveReading.rxLength, 24);
  EXPECT_EQ(GetInQLen(port), 0);
}

TEST_F(Receive, SecondLineOfABurstIsDropped) {
  ports->feed(port, "T 1.0c\rT 2.0c\r");
  EXPECT_DOUBLE_EQ(liveReading.liveTemperature, 1.0);
  EXPECT_EQ(GetInQLen(port), 0);
  ports->feed(port, "T 3.0c\r");  // the next burst is read again
  EXPECT_DOUBLE_EQ(liveReading.liveTemperature, 3.0);
}

TEST_F(Receive, LoneCarriageReturnsAreSkipped) {
  ports->feed(port, "\r");
  EXPECT_EQ(liveReading.replyReceived, 0);
  EXPECT_STREQ(liveReading.meterModel.data(), "");
  ports->feed(port, "\r\rT 2.0c\r");  // blank lines before a line in one burst
  EXPECT_EQ(liveReading.replyReceived, 1);
  EXPECT_DOUBLE_EQ(liveReading.liveTemperature, 2.0);
}

TEST_F(Receive, LineWithoutCarriageReturnIsHandledAfterTheTimeOut) {
  ports->feed(port, "T 23.5c");  // no event character: no callback yet
  EXPECT_EQ(liveReading.replyReceived, 0);
  comReceiveCallBack(port, comEvt::eventChar, nullptr);  // the engine calls it later
  EXPECT_EQ(liveReading.replyReceived, 1);
  EXPECT_DOUBLE_EQ(liveReading.liveTemperature, 23.5);
  EXPECT_EQ(liveReading.rxLength, 7);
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
  liveReading.replyReceived = 0;  // as a sample leaves it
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
    EXPECT_EQ(liveReading.replyReceived, 0) << reply;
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

  // Reading lines are read as before, a line with no field letter included.
  ports->feed(port, "OK\r");
  EXPECT_EQ(liveReading.replyReceived, 1);
  EXPECT_STREQ(liveReading.meterModel.data(), "OK");
  ports->feed(port, "ZAN41693 T 24.0c R 40.0% C 900.0ppm\r");
  EXPECT_DOUBLE_EQ(liveReading.liveCo2, 900.0);
  EXPECT_EQ(liveReading.meterKind, 1);
}

TEST_F(Receive, LongLines) {
  std::string line = "ZAN41617 T 21.5c" + std::string(284, 'x');
  ASSERT_EQ(line.size(), 300u);
  ports->feed(port, line + "\r");
  EXPECT_EQ(liveReading.rxLength, 300);
  EXPECT_EQ(liveReading.rxBuffer[300], '\0');
  EXPECT_DOUBLE_EQ(liveReading.liveTemperature, 21.5);

  // More than the queue holds: the line is cut at 512 and stays terminated.
  resetLiveReading();
  ports->feed(port, std::string(600, 'y') + "\r");
  EXPECT_EQ(liveReading.replyReceived, 1);
  EXPECT_LE(liveReading.rxLength, 512);
  EXPECT_EQ(liveReading.rxBuffer[static_cast<std::size_t>(liveReading.rxLength)], '\0');
  EXPECT_EQ(GetInQLen(port), 0);
}

TEST_F(Receive, PortThatIsNotOpenChangesNothing) {
  comReceiveCallBack(7, comEvt::eventChar, nullptr);
  EXPECT_EQ(liveReading.replyReceived, 0);
  CloseCom(port);
  comReceiveCallBack(port, comEvt::eventChar, nullptr);
  EXPECT_EQ(liveReading.replyReceived, 0);
}

}  // namespace
