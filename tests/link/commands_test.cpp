// The command texts and the one-per-tick service of the pending requests.
#include "link_fixture.h"

#include "base/clock.h"
#include "platform/serial/memory_device.h"
#include "platform/serial/rs232.h"

#include <string>

namespace {

using linktest::LinkTest;

std::string format(int letter, const LoggerSetup& setup, uint32_t clock = 0) {
  FixedString<512> out;
  out = "untouched";
  bool written = formatCommand(letter, setup, clock, out);
  return written ? std::string(out.view()) : std::string("<none>");
}

// D, Q, I, M and F are sent as the bare letter and CR; X and k both give "A\r"; J carries the
// identifier and the sleep mode; C carries the clock count; A carries the alarm enable, the four
// limits and the option bits.
TEST(CommandText, EveryLetter) {
  LoggerSetup s;
  s.setId = "ROOM1";
  s.setSleepMode = 1;
  s.setAlarmEnable = 9;
  s.setAlarmLimit = {237, 999, -55, 4};
  s.setOptionBits = 2;
  LoggerSetup empty;
  LoggerSetup longest;
  longest.setId = std::string(23, 'x');
  longest.setSleepMode = -128;
  LoggerSetup wide;
  // 300 is 0x12C, and keeping the low byte gives 0x2C, which is 44.
  wide.setSleepMode = 300;  // only its low eight bits: 44

  struct Case { int letter; const LoggerSetup* setup; uint32_t clock; std::string want; };
  // The C cases subtract 100,000,000 from a clock at or above it, as pc2Log does below, and print
  // at least eight digits: 100000005 gives "00000005", and 4294967295 gives 4194967295.
  const Case cases[] = {
      {'D', &s, 0, "D\r"}, {'Q', &s, 0, "Q\r"}, {'I', &s, 0, "I\r"}, {'M', &s, 0, "M\r"},
      {'F', &s, 0, "F\r"}, {'X', &s, 0, "A\r"}, {'k', &s, 0, "A\r"}, {'S', &s, 0, "<none>"},
      {'J', &s, 0, "J ROOM1 1\r"}, {'J', &empty, 0, "J  0\r"},
      {'J', &longest, 0, "J " + std::string(23, 'x') + " -128\r"}, {'J', &wide, 0, "J  44\r"},
      {'C', &s, 20292288u, "C 20292288\r"}, {'C', &s, 5u, "C 00000005\r"},
      {'C', &s, 100000005u, "C 00000005\r"}, {'C', &s, 0xFFFFFFFFu, "C 4194967295\r"},
      {'A', &s, 0, "A 9 237 999 -55 4 2\r"}, {'A', &empty, 0, "A 0 0 0 0 0 0\r"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(format(cases[i].letter, *cases[i].setup, cases[i].clock), cases[i].want) << "case " << i;
  // A J command with the 23-character identifier and sleep mode -128 is 2 + 23 + 5 + 1 = 31
  // characters.
  EXPECT_EQ(format('J', longest).size(), 31u);
}

// pc2Log subtracts 100,000,000 from counts at or above it; log2Pc adds it to counts below
// 63,158,400; counts from 63,158,400 to 99,999,999 pass both ways unchanged.
TEST(CommandText, ClockCounterConversions) {
  struct Case { uint32_t t, log, pc; };
  const Case cases[] = {
      {0, 0, 100000000}, {63158399, 63158399, 163158399}, {63158400, 63158400, 63158400},
      {99999999, 99999999, 99999999}, {100000000, 0, 100000000},
      {163158400, 63158400, 163158400}, {0xFFFFFFFFu, 0xFFFFFFFFu - 100000000u, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pc2Log(c.t), c.log) << c.t;
    EXPECT_EQ(log2Pc(c.t), c.pc) << c.t;
  }
}

// What each tick serves, seen in the command buffer (and the rate for S).
std::string tick() {
  // The "-" marker stays when the tick event 'k' formats nothing.
  linkBuffers.cmdBuffer = "-";
  linkEventHandler('k');
  return std::string(linkBuffers.cmdBuffer.view());
}

// Each tick clears only the one request it served, so Stop is still pending after D; the rate 5
// from the fixture becomes 90 only at the S tick.
TEST_F(LinkTest, RequestsDrainOnePerTickInServiceOrder) {
  loggerSetup.setId = "ROOM1";
  loggerSetup.setSampleRate = 90;
  // Raised in reverse order; served D, Q, J, C, A, S.
  pendingCommands.pendingSetup = pendingCommands.pendingAlarm = pendingCommands.pendingClock = 1;
  pendingCommands.pendingId = pendingCommands.pendingStop = pendingCommands.pendingStart = 1;
  EXPECT_EQ(tick(), "D\r");
  EXPECT_EQ(pendingCommands.pendingStart, 0);
  EXPECT_EQ(pendingCommands.pendingStop, 1);
  EXPECT_EQ(tick(), "Q\r");
  EXPECT_EQ(tick(), "J ROOM1 0\r");
  EXPECT_EQ(tick().substr(0, 2), "C ");
  EXPECT_EQ(tick(), "A 0 0 0 0 0 0\r");
  EXPECT_EQ(meterState.eSampleRate, 5);
  EXPECT_EQ(tick(), "-");  // S formats nothing
  EXPECT_EQ(meterState.eSampleRate, 90);
  EXPECT_EQ(tick(), "-");  // nothing left
  EXPECT_EQ(pendingCommands.pendingSetup, 0);
}

// The requests are flags, not counts, so raising one twice serves it once.
TEST_F(LinkTest, ARequestRaisedTwiceIsServedOnce) {
  pendingCommands.pendingStart = 1;
  pendingCommands.pendingStart = 1;
  EXPECT_EQ(tick(), "D\r");
  EXPECT_EQ(tick(), "-");
}

// Clearing a flag before the tick withdraws the request with nothing sent for it.
TEST_F(LinkTest, AWithdrawnStopSendsOnlyTheStart) {
  pendingCommands.pendingStop = 1;   // End
  pendingCommands.pendingStart = 1;  // then Start/Pause, which withdraws the stop
  pendingCommands.pendingStop = 0;
  EXPECT_EQ(tick(), "D\r");
  EXPECT_EQ(tick(), "-");
}

TEST_F(LinkTest, OtherEventsServeNothing) {
  pendingCommands.pendingStart = 1;
  for (char e : {'>', 'i', 'm', 'd', 'v', '\0', 'x'}) {
    linkBuffers.cmdBuffer = "-";
    linkEventHandler(e);
    EXPECT_EQ(linkBuffers.cmdBuffer, "-") << int(e);
    EXPECT_EQ(pendingCommands.pendingStart, 1);
  }
  linkEventHandler('n');
  EXPECT_EQ(linkBuffers.cmdBuffer, "I\r");
  linkEventHandler('s');
  EXPECT_EQ(linkBuffers.cmdBuffer, "M\r");
}

// The bytes on the wire, through an in-memory port.
class LinkPortTest : public LinkTest {
 protected:
  // Serial I/O goes to in-memory ports; port 3 is opened at 19200 baud and named in com so the
  // link writes there.
  void SetUp() override {
    LinkTest::SetUp();
    ports = &vserial::useMemoryPorts();
    ASSERT_GE(OpenComConfig(3, "", 19200, 0, 8, 1, 512, 512), 0);
    com.comPort = 3;
    sLocal = LocalSettings{};
  }
  // Closes the port and resets com, so later tests do not write to a port that is no longer open.
  void TearDown() override {
    CloseCom(3);
    vserial::reset();
    com = ComSettings{};
  }
  // Takes what port 3 was given, so each check sees only the latest tick's bytes.
  std::string sent() { return ports->takeWritten(3); }
  vserial::MemoryPorts* ports = nullptr;
};

TEST_F(LinkPortTest, EachTickWritesOneWholeCommand) {
  loggerSetup.setId = "ROOM1";
  loggerSetup.setSleepMode = 1;
  loggerSetup.setClockDate = "07-04-2025";
  loggerSetup.setClockTime = "10:20:30";
  loggerSetup.setAlarmEnable = 3;
  loggerSetup.setAlarmLimit = {237, 999, -55, 4};
  loggerSetup.setOptionBits = 1;
  loggerSetup.setSampleRate = 90;
  pendingCommands = PendingCommands{1, 1, 1, 1, 1, 1};
  // The clock 07-04-2025 10:20:30 becomes the count 489320430; less 100,000,000 that is 389320430.
  // S, served last, writes nothing.
  const char* want[] = {"D\r", "Q\r", "J ROOM1 1\r", "C 389320430\r", "A 3 237 999 -55 4 1\r", ""};
  for (const char* w : want) {
    linkEventHandler('k');
    EXPECT_EQ(sent(), w);
  }
  EXPECT_EQ(meterState.eSampleRate, 90);
  // The scratch keeps the count before the subtraction.
  EXPECT_EQ(linkBuffers.scratchCRtc, 489320430u);
  // The confirmed clock fields are not consumed by the conversion.
  EXPECT_EQ(loggerSetup.setClockDate, "07-04-2025");
  EXPECT_EQ(loggerSetup.setClockTime, "10:20:30");
  linkEventHandler('k');
  EXPECT_EQ(sent(), "");
}

// The identifier goes before the clock whatever the order the requests were raised in; an empty
// identifier with sleep mode 0 gives "J  0".
TEST_F(LinkPortTest, IdentifierAndClockBetweenTwoTicks) {
  pendingCommands.pendingClock = 1;
  pendingCommands.pendingId = 1;
  linkEventHandler('k');
  EXPECT_EQ(sent(), "J  0\r");
  linkEventHandler('k');
  EXPECT_EQ(sent().substr(0, 2), "C ");
}

// S copies the rate into the meter state and clears its request without writing to the port.
TEST_F(LinkPortTest, TheSetupRequestAloneWritesNothing) {
  loggerSetup.setSampleRate = 90;
  pendingCommands.pendingSetup = 1;
  linkEventHandler('k');
  EXPECT_EQ(sent(), "");
  EXPECT_EQ(meterState.eSampleRate, 90);
  EXPECT_EQ(pendingCommands.pendingSetup, 0);
}

// The request is cleared and the text is formatted even though port 9 was never opened, so a
// failed write is not retried.
TEST_F(LinkPortTest, AFailedWriteStillClearsTheRequest) {
  com.comPort = 9;  // not open
  pendingCommands.pendingStart = 1;
  linkEventHandler('k');
  EXPECT_EQ(pendingCommands.pendingStart, 0);
  EXPECT_EQ(linkBuffers.cmdBuffer, "D\r");
}

// From a zeroed meter state, linkInit sets unit 'M' and sensor 3.
TEST_F(LinkTest, InitSetsUnitAndSensors) {
  meterState = MeterState{};
  linkInit();
  EXPECT_EQ(meterState.eUnit, 'M');
  EXPECT_EQ(meterState.eSampleSensor, 3);
}

}  // namespace
