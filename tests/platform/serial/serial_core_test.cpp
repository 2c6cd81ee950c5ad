// The serial core with in-memory devices: ports, queues, the receive callback, reads,
// writes and error texts.

#include "platform/clock/utility.h"
#include "platform/serial/device.h"
#include "platform/serial/memory_device.h"
#include "platform/serial/rs232.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Opens port n at 19200 baud, parity 0, 8 data bits and 1 stop bit, with 512-byte input and output
// queues and an empty device name. It returns 0 on success or an rs232Err code.
int openPort(int n) { return OpenComConfig(n, "", 19200, 0, 8, 1, 512, 512); }

// What the callbacks of these tests saw.
struct Seen {
  // Each line the receive callback read, without its carriage return. A read that returns 0 bytes
  // adds no entry.
  std::vector<std::string> lines;
  // The event mask of every callback call, in call order.
  std::vector<int> masks;
  // calls counts every entry into either callback. depth counts the readLineCallback frames still
  // running, and maxDepth keeps the highest value, so anything above 1 means the core called back
  // into a running callback.
  int calls = 0, depth = 0, maxDepth = 0;
  std::function<void(int)> extra;  // runs inside the callback, after reading
};
// It is global because the callbacks get only the port, the mask and a null pointer. SetUp
// replaces it with a fresh Seen before each test.
Seen seen;

// Reads the way the program's receive callback does: one line, then drop the rest.
void readLineCallback(int port, int eventMask, void*) {
  ++seen.calls;
  seen.masks.push_back(eventMask);
  // depth goes up before reading and comes down only after extra has run, so a callback raised by
  // anything extra does counts as nested.
  seen.maxDepth = std::max(seen.maxDepth, ++seen.depth);
  // A read that returns 0 bytes (a lone carriage return) only took the terminator, so the loop
  // tries again. After a line is stored, FlushInQ empties the queue, GetInQLen becomes 0 and the
  // loop ends.
  while (GetInQLen(port) > 0) {
    // 520 bytes leaves room beyond the 512-byte count passed to the read.
    std::array<char, 520> buffer{};
    const int n = ComRdTerm(port, buffer.data(), 512, 13);
    // A negative result is an error code. Breaking here stops the loop from spinning on a port
    // that failed or was closed.
    if (n < 0) break;
    if (n == 0) continue;
    seen.lines.emplace_back(buffer.data(), static_cast<std::size_t>(n));
    // Drops everything queued after the first line, so a burst of two lines yields only the first.
    FlushInQ(port);
  }
  // extra runs after the queue has been emptied and while depth still counts this call.
  if (seen.extra) seen.extra(port);
  --seen.depth;
}

// It never reads, so every fed byte stays queued.
void countingCallback(int, int eventMask, void*) {
  ++seen.calls;
  seen.masks.push_back(eventMask);
}

class SerialCore : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes before the memory ports are chosen, so no port, callback or posted call from
    // an earlier test is left.
    vserial::reset();
    // ports gives each in-memory device's state directly: open flag, settings, open count, written
    // bytes, discard counts and failure switches.
    ports = &vserial::useMemoryPorts();
    seen = Seen{};
  }
  // Resetting again keeps the memory ports from leaking into later tests.
  void TearDown() override { vserial::reset(); }
  vserial::MemoryPorts* ports = nullptr;
};

TEST_F(SerialCore, OpensAndClosesAPort) {
  ASSERT_EQ(OpenComConfig(3, "", 19200, 0, 8, 1, 512, 512), 0);
  EXPECT_TRUE(vserial::isOpen(3));
  EXPECT_TRUE((*ports)[3].isOpen);
  EXPECT_EQ((*ports)[3].settings.baudRate, 19200);
  EXPECT_EQ((*ports)[3].settings.dataBits, 8);
  EXPECT_EQ((*ports)[3].settings.stopBits, 1);
  EXPECT_EQ((*ports)[3].settings.parity, 0);
  EXPECT_EQ(CloseCom(3), 0);
  EXPECT_FALSE(vserial::isOpen(3));
  EXPECT_FALSE((*ports)[3].isOpen);
  // A second close of the same port is refused rather than treated as done.
  EXPECT_EQ(CloseCom(3), rs232Err::portNotOpen);
}

TEST_F(SerialCore, OpeningAnOpenPortAgainStartsItAfresh) {
  ASSERT_EQ(openPort(3), 0);
  ASSERT_TRUE(ports->feed(3, "half a line"));
  // Reopening counts as a second open on the device and discards the partial line that was left in
  // the input queue.
  ASSERT_EQ(openPort(3), 0);
  EXPECT_EQ((*ports)[3].openCount, 2);
  EXPECT_EQ(GetInQLen(3), 0);
  EXPECT_TRUE(vserial::isOpen(3));
}

TEST_F(SerialCore, EveryCallRefusesABadPortNumberAndAClosedPort) {
  char buffer[8];
  // Each entry fixes valid arguments for one call, so only the port number changes.
  const std::vector<std::function<int(int)>> calls = {
      [](int n) { return CloseCom(n); },
      [](int n) { return SetComTime(n, 1.0); },
      [](int n) { return FlushInQ(n); },
      [](int n) { return FlushOutQ(n); },
      [](int n) { return InstallComCallback(n, 2, 0, 13, countingCallback, nullptr); },
      [](int n) { return GetInQLen(n); },
      [](int n) { return GetOutQLen(n); },
      [&](int n) { return ComRdTerm(n, buffer, sizeof buffer, 13); },
      [](int n) { return ComWrt(n, "D\r", 2); },
  };
  for (std::size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE("call " + std::to_string(i));
    // 0, 256 and -1 give invalidPort even though those ports are also not open, so the range check
    // decides before the open check. Port 4 is in range but was never opened.
    EXPECT_EQ(calls[i](0), rs232Err::invalidPort);
    EXPECT_EQ(calls[i](256), rs232Err::invalidPort);
    EXPECT_EQ(calls[i](-1), rs232Err::invalidPort);
    EXPECT_EQ(calls[i](4), rs232Err::portNotOpen);
  }
  // OpenComConfig is kept out of the loop because opening port 4 would succeed. Only its range
  // check is tested.
  EXPECT_EQ(OpenComConfig(0, "", 19200, 0, 8, 1, 512, 512), rs232Err::invalidPort);
  EXPECT_EQ(OpenComConfig(256, "", 19200, 0, 8, 1, 512, 512), rs232Err::invalidPort);
}

TEST_F(SerialCore, RefusesBadParameters) {
  struct Row { long baud; int parity, dataBits, stopBits, inQ, outQ; };
  // Each row breaks one setting: baud 0, parity 5 or -1, 4 or 9 data bits, 3 stop bits, or an
  // input queue of 1 << 21 bytes.
  const Row rows[] = {
      {0, 0, 8, 1, 512, 512}, {19200, 5, 8, 1, 512, 512}, {19200, -1, 8, 1, 512, 512},
      {19200, 0, 4, 1, 512, 512}, {19200, 0, 9, 1, 512, 512}, {19200, 0, 8, 3, 512, 512},
      {19200, 0, 8, 1, 1 << 21, 512},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    const Row& r = rows[i];
    EXPECT_EQ(OpenComConfig(3, "", r.baud, r.parity, r.dataBits, r.stopBits, r.inQ, r.outQ),
              rs232Err::invalidParameter);
    // A refused open leaves the port closed.
    EXPECT_FALSE(vserial::isOpen(3));
  }
  ASSERT_EQ(openPort(3), 0);
  // With the port open, these are refused: a negative time-out, an event character of 300 (beyond
  // one byte), and null read or write buffers.
  EXPECT_EQ(SetComTime(3, -1.0), rs232Err::invalidParameter);
  EXPECT_EQ(InstallComCallback(3, 2, 0, 300, countingCallback, nullptr), rs232Err::invalidParameter);
  EXPECT_EQ(ComRdTerm(3, nullptr, 10, 13), rs232Err::invalidParameter);
  EXPECT_EQ(ComWrt(3, nullptr, 2), rs232Err::invalidParameter);
}

TEST_F(SerialCore, FailedOpensExplainThemselves) {
  // The ini maps COM6, COM8 and COM9 to device paths and leaves COM7 out.
  const std::string ini = ::testing::TempDir() + "/serial_core_comports.ini";
  FILE* f = std::fopen(ini.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("[Ports]\nCOM6 = /dev/ttyUSB7\nCOM8 = /dev/ttyUSB8\nCOM9 = /dev/ttyUSB9\nScanDevices = 0\n", f);
  std::fclose(f);
  // The core reads its port-to-device mapping from this file.
  vserial::setConfigFile(ini);

  (*ports)[7].present = false;
  (*ports)[6].openFailure = {vserial::OpenFailure::permission, "Permission denied"};
  (*ports)[8].openFailure = {vserial::OpenFailure::busy, "Device or resource busy"};
  (*ports)[9].openFailure = {vserial::OpenFailure::notFound, "No such file or directory"};
  // The port, the code its open must return, and the words the error text must contain.
  struct Row {
    int port, code;
    std::vector<std::string> words;
  };
  // COM7 has no mapping and its device is not present, so the open gives noDevice and the text
  // names the ini file. The other three are mapped but fail to open, so their text names the port,
  // the mapped path and the system message, with a hint for each kind of failure.
  const Row rows[] = {
      {7, rs232Err::noDevice, {"COM7", "comports.ini"}},
      {6, rs232Err::cannotOpenPort, {"COM6", "/dev/ttyUSB7", "Permission denied", "dialout", "README"}},
      {8, rs232Err::cannotOpenPort, {"COM8", "/dev/ttyUSB8", "busy"}},
      {9, rs232Err::cannotOpenPort, {"COM9", "/dev/ttyUSB9", "No such file", "plugged in"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("COM" + std::to_string(r.port));
    EXPECT_EQ(openPort(r.port), r.code);
    EXPECT_FALSE(vserial::isOpen(r.port));
    // The text is read right after each failed open, because it describes only the most recent
    // failure.
    const std::string text = GetRS232ErrorString(r.code);
    for (const std::string& w : r.words) EXPECT_NE(text.find(w), std::string::npos) << text;
  }
  // Only the last failed open is described; other codes keep their plain texts.
  EXPECT_EQ(std::string(GetRS232ErrorString(rs232Err::noDevice)), "No serial device for this port number.");
}

TEST_F(SerialCore, ErrorTextsForEveryCode) {
  const int codes[] = {rs232Err::noError, rs232Err::unknownSystemError, rs232Err::invalidPort,
                       rs232Err::portNotOpen, rs232Err::cannotOpenPort, rs232Err::invalidParameter,
                       rs232Err::noDevice, rs232Err::timeout, rs232Err::writeFailed, rs232Err::readFailed};
  std::vector<std::string> texts;
  for (int c : codes) {
    texts.emplace_back(GetRS232ErrorString(c));
    EXPECT_FALSE(texts.back().empty()) << c;
  }
  std::sort(texts.begin(), texts.end());
  // After sorting, unique returns end only when no two texts are equal.
  EXPECT_EQ(std::unique(texts.begin(), texts.end()), texts.end()) << "texts are distinct";
  // An unknown code still gets a text, and that text carries the number.
  EXPECT_NE(std::string(GetRS232ErrorString(-1234)).find("-1234"), std::string::npos);
}

TEST_F(SerialCore, InputQueueHoldsAtMostItsSizeAndTheRestWaitsBehindIt) {
  ASSERT_EQ(openPort(3), 0);
  // Of 600 bytes, 512 enter the queue and 88 wait behind it. GetInQLen counts only the queue.
  ports->feed(3, std::string(600, 'a'));
  EXPECT_EQ(GetInQLen(3), 512);
  // "more" waits behind the queue as well, making 92 bytes there.
  ports->feed(3, "more");
  EXPECT_EQ(GetInQLen(3), 512);
  std::vector<char> buffer(700, '#');
  // With no carriage return, the read stops at its count of 512 and leaves buffer[512] as it was.
  EXPECT_EQ(ComRdTerm(3, buffer.data(), 512, 13), 512);
  EXPECT_EQ(buffer[511], 'a');
  EXPECT_EQ(buffer[512], '#');
  // Once the queue is emptied, the 92 waiting bytes move in: 88 'a' followed by "more".
  EXPECT_EQ(GetInQLen(3), 92) << "what waited behind the queue moved in";
  EXPECT_EQ(ComRdTerm(3, buffer.data(), 700, 13), 92);
  // Bytes 84 to 91 of that read are the last four of the 88 'a' and then "more".
  EXPECT_EQ(std::string(buffer.data() + 84, 8), "aaaamore");
  EXPECT_EQ(GetInQLen(3), 0);

  // Behind the queue a megabyte waits; beyond that bytes are dropped.
  const std::string chunk(1 << 16, 'b');
  // Twenty 64 KiB chunks make 1280 KiB. Only 1 MiB can wait behind the 512-byte queue, so 256 KiB
  // is dropped.
  for (int k = 0; k < 20; ++k) ports->feed(3, chunk);
  std::size_t total = 0;
  // Each read asks for exactly the queued length, and the loop ends when both the queue and the
  // bytes behind it are empty.
  for (int n; (n = GetInQLen(3)) > 0;) total += static_cast<std::size_t>(ComRdTerm(3, buffer.data(), static_cast<std::size_t>(n), 13));
  EXPECT_EQ(total, 512u + (1u << 20));
  ports->feed(3, std::string(600, 'c'));
  EXPECT_EQ(FlushInQ(3), 0);
  EXPECT_EQ(GetInQLen(3), 0) << "a flush drops what waits behind the queue too";
}

TEST_F(SerialCore, SmallQueueSizesMeanTheDefault) {
  // An input size of 0 falls back to 512.
  ASSERT_EQ(OpenComConfig(3, "", 19200, 0, 8, 1, 0, 10), 0);
  ports->feed(3, std::string(1000, 'a'));
  EXPECT_EQ(GetInQLen(3), 512);
  // 64 is used as given.
  ASSERT_EQ(OpenComConfig(4, "", 19200, 0, 8, 1, 64, 64), 0);
  ports->feed(4, std::string(1000, 'a'));
  EXPECT_EQ(GetInQLen(4), 64);
}

TEST_F(SerialCore, CallbackRunsOncePerEventCharacter) {
  ASSERT_EQ(openPort(3), 0);
  // Event character 13 is the carriage return. The notify count of 0 plays no part in this event.
  ASSERT_EQ(InstallComCallback(3, comEvt::eventChar, 0, 13, countingCallback, nullptr), 0);
  ports->feed(3, "T 23.5c");
  EXPECT_EQ(seen.calls, 0);
  ports->feed(3, "\r");
  EXPECT_EQ(seen.calls, 1);
  ports->feed(3, "x\ry\r\r");
  // "x\ry\r\r" holds three carriage returns, so three more calls, four in all. countingCallback
  // never reads, so the queue keeps growing.
  EXPECT_EQ(seen.calls, 4);
  EXPECT_EQ(seen.masks, std::vector<int>(4, comEvt::eventChar));
  // Removed: no more calls.
  ASSERT_EQ(InstallComCallback(3, 0, 0, 13, countingCallback, nullptr), 0);
  ports->feed(3, "\r");
  EXPECT_EQ(seen.calls, 4);
  // Another port's bytes never reach it.
  ASSERT_EQ(InstallComCallback(3, comEvt::eventChar, 0, 13, countingCallback, nullptr), 0);
  ASSERT_EQ(openPort(4), 0);
  // Port 4 has no callback, so its carriage return leaves port 3's count unchanged.
  ports->feed(4, "\r");
  EXPECT_EQ(seen.calls, 4);
}

TEST_F(SerialCore, ReceivedCharactersEventHonoursTheNotifyCount) {
  ASSERT_EQ(openPort(3), 0);
  // With a notify count of 5, the call comes once 5 bytes are queued: "abc" gives 3, and "de"
  // brings it to 5.
  ASSERT_EQ(InstallComCallback(3, comEvt::charReceived, 5, 0, countingCallback, nullptr), 0);
  ports->feed(3, "abc");
  EXPECT_EQ(seen.calls, 0);
  ports->feed(3, "de");
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.masks.back(), comEvt::charReceived);
}

TEST_F(SerialCore, AFullQueueStillRaisesTheCallbackAndIsEmptied) {
  ASSERT_EQ(openPort(3), 0);
  ASSERT_EQ(InstallComCallback(3, comEvt::eventChar, 0, 13, readLineCallback, nullptr), 0);
  ports->feed(3, std::string(512, 'x'));
  ports->feed(3, "\r");  // no room for it, but it arrived
  // The callback's 512-byte read returns the whole full queue as one line. Its FlushInQ then drops
  // the carriage return that had been waiting behind the queue.
  ASSERT_EQ(seen.lines.size(), 1u);
  EXPECT_EQ(seen.lines[0], std::string(512, 'x'));
  EXPECT_EQ(GetInQLen(3), 0);
  // After the overflow the port reads lines normally again.
  ports->feed(3, "T 20.0c\r");
  ASSERT_EQ(seen.lines.size(), 2u);
  EXPECT_EQ(seen.lines[1], "T 20.0c");
}

TEST_F(SerialCore, ReadUntilTerminator) {
  // Bytes queued, count passed, expected result, bytes expected in the buffer, queue length left,
  // and the status from ReturnRS232Err.
  struct Row {
    std::string queued;
    std::size_t count;
    int result;
    std::string stored;
    int left;
    int status;
  };
  // Traces: "L1\rL2\r" stops at the first carriage return, which is consumed but not stored, so
  // "L2\r" (3 bytes) is left. "abcd\r" with count 4 fills the count first, so the carriage return
  // stays (1 byte). A lone "\r" gives 0 with no error, while an empty queue gives 0 with a
  // time-out.
  const Row rows[] = {
      {"T 23.5c R 45.6%\r", 512, 15, "T 23.5c R 45.6%", 0, 0},
      {"\r", 512, 0, "", 0, 0},
      {"L1\rL2\r", 512, 2, "L1", 3, 0},
      {"abc", 512, 3, "abc", 0, rs232Err::timeout},  // nothing more can come: the time-out
      {"", 512, 0, "", 0, rs232Err::timeout},
      {"abcdef\r", 4, 4, "abcd", 3, 0},
      {"abcd\r", 4, 4, "abcd", 1, 0},
      {"ab\r", 0, 0, "", 3, 0},
  };
  ASSERT_EQ(openPort(3), 0);
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    const Row& r = rows[i];
    // Clears whatever the previous row left queued.
    FlushInQ(3);
    ports->feed(3, r.queued);
    std::vector<char> buffer(600, '#');
    EXPECT_EQ(ComRdTerm(3, buffer.data(), r.count, 13), r.result);
    EXPECT_EQ(std::string(buffer.data(), r.stored.size()), r.stored);
    EXPECT_EQ(buffer[r.stored.size()], '#') << "nothing stored past the count";
    // ReturnRS232Err reports the read's status even when the read returned a non-negative count.
    EXPECT_EQ(ReturnRS232Err(), r.status);
    EXPECT_EQ(GetInQLen(3), r.left);
  }
}

TEST_F(SerialCore, ALineAtATimeTheRestOfABurstIsDropped) {
  ASSERT_EQ(openPort(3), 0);
  ASSERT_EQ(InstallComCallback(3, comEvt::eventChar, 0, 13, readLineCallback, nullptr), 0);
  ports->feed(3, "\r");
  EXPECT_TRUE(seen.lines.empty()) << "a lone carriage return is no line";
  // The first carriage return's call stores the first line and flushes the second. The second
  // carriage return's call finds an empty queue, which makes three calls counting the lone one
  // before.
  ports->feed(3, "ZAN41617 T 23.5c R 45.6%\rZAN41617 T 24.0c R 45.0%\r");
  ASSERT_EQ(seen.lines.size(), 1u);
  EXPECT_EQ(seen.lines[0], "ZAN41617 T 23.5c R 45.6%");
  EXPECT_EQ(seen.calls, 3) << "one call per carriage return, the last finds nothing";
  ports->feed(3, "next\r");
  ASSERT_EQ(seen.lines.size(), 2u);
  EXPECT_EQ(seen.lines[1], "next");
}

TEST_F(SerialCore, CallbacksNeverNestAndArrivalsInsideOneAreDeliveredAfterIt) {
  ASSERT_EQ(openPort(3), 0);
  ASSERT_EQ(InstallComCallback(3, comEvt::eventChar, 0, 13, readLineCallback, nullptr), 0);
  int fed = 0;
  seen.extra = [&](int port) {
    // fed is compared before it is incremented, so the first two runs inject "inner1" and "inner2"
    // while the callback is still running.
    if (fed++ < 2) vserial::injectReceived(port, "inner" + std::to_string(fed) + "\r");
  };
  ports->feed(3, "outer\r");
  // A maxDepth of 1 shows the injected lines were held until the running call returned, then
  // delivered one per call, in order.
  EXPECT_EQ(seen.maxDepth, 1);
  EXPECT_EQ(seen.lines, (std::vector<std::string>{"outer", "inner1", "inner2"}));
}

TEST_F(SerialCore, ClosingOrReopeningThePortInsideItsCallbackIsSafe) {
  ASSERT_EQ(openPort(3), 0);
  ASSERT_EQ(InstallComCallback(3, comEvt::eventChar, 0, 13, readLineCallback, nullptr), 0);
  // The first call closes the port. The carriage returns for "b" and "c" then raise no call.
  seen.extra = [](int port) { CloseCom(port); };
  ports->feed(3, "a\rb\rc\r");
  EXPECT_EQ(seen.calls, 1) << "a closed port raises no more callbacks";
  EXPECT_FALSE(vserial::isOpen(3));
  EXPECT_FALSE((*ports)[3].isOpen);

  seen = Seen{};
  ASSERT_EQ(openPort(3), 0);
  ASSERT_EQ(InstallComCallback(3, comEvt::eventChar, 0, 13, readLineCallback, nullptr), 0);
  seen.extra = [](int port) {
    // extra clears itself first so it runs only once, then reopens the port and reinstalls the
    // callback from inside the callback.
    seen.extra = nullptr;
    openPort(port);
    InstallComCallback(port, comEvt::eventChar, 0, 13, readLineCallback, nullptr);
  };
  ports->feed(3, "first\rsecond\r");
  EXPECT_TRUE(vserial::isOpen(3));
  ports->feed(3, "third\r");
  // "second" was dropped by the first call's FlushInQ, so only "first" and the later "third"
  // arrive.
  EXPECT_EQ(seen.lines, (std::vector<std::string>{"first", "third"}));
}

TEST_F(SerialCore, WritesGoToTheDevice) {
  ASSERT_EQ(openPort(3), 0);
  EXPECT_EQ(ComWrt(3, "D\r", 2), 2);
  EXPECT_EQ(ComWrt(3, "J ROOM1 1\r", 10), 10);
  // A zero-length write returns 0 and sends nothing.
  EXPECT_EQ(ComWrt(3, "", 0), 0);
  EXPECT_EQ((*ports)[3].written, "D\rJ ROOM1 1\r");
  // The device took every byte, so nothing is left in the output queue.
  EXPECT_EQ(GetOutQLen(3), 0);
}

TEST_F(SerialCore, OutputQueueFillsWhileTheDeviceTakesNothing) {
  ASSERT_EQ(openPort(3), 0);
  // A time-out of 0 makes a blocked write return at once.
  ASSERT_EQ(SetComTime(3, 0.0), 0);
  ports->setStalled(3, true);
  const std::string big(600, 'w');
  // With the device stalled, only the 512-byte output queue fills. The write returns 512 and sets
  // timeout.
  EXPECT_EQ(ComWrt(3, big.data(), big.size()), 512);
  EXPECT_EQ(ReturnRS232Err(), rs232Err::timeout);
  EXPECT_EQ(GetOutQLen(3), 512);
  // A full queue takes nothing more.
  EXPECT_EQ(ComWrt(3, "x", 1), 0);
  ports->setStalled(3, false);
  // Unstalling drains the queue to the device. The 88 bytes that were not taken, and "x", never
  // arrive.
  EXPECT_EQ(GetOutQLen(3), 0);
  EXPECT_EQ((*ports)[3].written, std::string(512, 'w'));

  ports->setStalled(3, true);
  EXPECT_EQ(ComWrt(3, "Q\r", 2), 2);
  // The flush discards the queued "Q\r" before the stalled device takes it, so written stays the
  // same after unstalling.
  EXPECT_EQ(FlushOutQ(3), 0);
  EXPECT_EQ(GetOutQLen(3), 0);
  EXPECT_EQ((*ports)[3].outputDiscards, 1);
  ports->setStalled(3, false);
  EXPECT_EQ((*ports)[3].written, std::string(512, 'w'));
}

TEST_F(SerialCore, AnUnpluggedDeviceFailsWritesButThePortStaysOpen) {
  ASSERT_EQ(openPort(3), 0);
  EXPECT_TRUE(vserial::isConnected(3));
  (*ports)[3].unplugged = true;
  EXPECT_FALSE(vserial::isConnected(3));
  // The write fails, but the port stays open and closes normally.
  EXPECT_EQ(ComWrt(3, "D\r", 2), rs232Err::writeFailed);
  EXPECT_TRUE(vserial::isOpen(3));
  EXPECT_EQ(CloseCom(3), 0);
}

TEST_F(SerialCore, FlushInQEmptiesTheQueueAndTheDevice) {
  ASSERT_EQ(openPort(3), 0);
  ports->feed(3, "abc\r");
  EXPECT_EQ(GetInQLen(3), 4);
  EXPECT_EQ(FlushInQ(3), 0);
  EXPECT_EQ(GetInQLen(3), 0);
  // inputDiscards counts each input flush on the device.
  EXPECT_EQ((*ports)[3].inputDiscards, 1);
}

TEST_F(SerialCore, PostedCallsRunFromTheEventLoopWhenDue) {
  // The clock is set by hand here, so due times below are reached only through advanceTimer.
  vclock::setManualTimer(10.0);
  std::vector<double> wakes;
  // The hook records each wake-up delay requested, in seconds.
  vserial::setWakeHook([&](double s) { wakes.push_back(s); });
  ASSERT_EQ(openPort(3), 0);
  ASSERT_EQ(openPort(4), 0);
  // Port 5 is not open. A negative delay and a null function are each refused.
  EXPECT_EQ(PostComCallback(5, 0.0, countingCallback, nullptr), rs232Err::portNotOpen);
  EXPECT_EQ(PostComCallback(3, -1.0, countingCallback, nullptr), rs232Err::invalidParameter);
  EXPECT_EQ(PostComCallback(3, 0.0, nullptr, nullptr), rs232Err::invalidParameter);

  ASSERT_EQ(PostComCallback(3, 0.5, countingCallback, nullptr), 0);
  // Both posts call the wake hook, but the port keeps the earlier due time, so the last delay
  // recorded is 0.5.
  ASSERT_EQ(PostComCallback(3, 2.0, countingCallback, nullptr), 0);  // the earlier time stays
  ASSERT_EQ(wakes.size(), 2u);
  EXPECT_DOUBLE_EQ(wakes.back(), 0.5);
  vserial::runPostedCalls();
  EXPECT_EQ(seen.calls, 0) << "not due yet";
  vclock::advanceTimer(0.5);
  vserial::runPostedCalls();
  EXPECT_EQ(seen.calls, 1);
  // A posted call gets event mask 0.
  EXPECT_EQ(seen.masks.back(), 0);
  // A posted call that has run is removed, so the next run does nothing.
  EXPECT_FALSE(vserial::hasPostedCall(3));
  vserial::runPostedCalls();
  EXPECT_EQ(seen.calls, 1) << "once";

  // Closing the port drops its call; another port's call is not touched.
  ASSERT_EQ(PostComCallback(3, 0.0, countingCallback, nullptr), 0);
  ASSERT_EQ(PostComCallback(4, 0.0, countingCallback, nullptr), 0);
  ASSERT_EQ(CloseCom(3), 0);
  vserial::runPostedCalls();
  // Closing port 3 dropped its call, so only port 4's call ran: two calls in all.
  EXPECT_EQ(seen.calls, 2);
  EXPECT_FALSE(vserial::hasPostedCall(4));

  // Never inside the port's own callback (a modal popup there runs the event loop).
  ASSERT_EQ(InstallComCallback(4, comEvt::eventChar, 0, 13, readLineCallback, nullptr), 0);
  // During the call for "x\r" (call 3), it posts a call and runs posted calls. The call stays
  // pending because port 4's own callback is still running.
  seen.extra = [](int port) {
    if (seen.calls == 3) {
      PostComCallback(port, 0.0, countingCallback, nullptr);
      vserial::runPostedCalls();
    }
  };
  ports->feed(4, "x\r");
  EXPECT_EQ(seen.calls, 3);
  EXPECT_TRUE(vserial::hasPostedCall(4));
  vclock::advanceTimer(1.0);
  vserial::runPostedCalls();
  // Once the callback has returned, the pending call runs on the next pass.
  EXPECT_EQ(seen.calls, 4);
  // Restores the hook and the real clock so later tests are not affected.
  vserial::setWakeHook(nullptr);
  vclock::useRealTimer();
}

TEST_F(SerialCore, InjectingIntoAClosedPortIsRefused) {
  // injectReceived returns false while port 3 is closed and true once it is open.
  EXPECT_FALSE(vserial::injectReceived(3, "abc\r"));
  ASSERT_EQ(openPort(3), 0);
  EXPECT_TRUE(vserial::injectReceived(3, "abc\r"));
}

}  // namespace
