// The receive callback over the in-memory serial port: one line per burst, lone carriage
// returns, a line without its carriage return, the stop request, failing ports.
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
  ports->feed(port, "i ROOM1 ZAN41617 T 20.0c\r");
  EXPECT_EQ(meterState.eId, "");              // not decoded
  EXPECT_DOUBLE_EQ(liveReading.liveTemperature, 20.0);  // still read
  EXPECT_STREQ(liveReading.meterModel.data(), "i");

  pendingCommands.pendingStop = 0;
  ports->feed(port, "i ROOM1 ZAN41617\r");
  EXPECT_EQ(meterState.eId, "ROOM1");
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
