// The receive path: bytes arriving on the in-memory serial port reach comReceiveCallBack,
// which hands every complete line to the reading parser and to the reply parser with the
// program's real handlers. Checks that each line arrives whole, once, in order, against a
// model of the line rules (carriage return, 512 characters, the time-out), and that the
// buffers stay bounded.
//
// Input: byte 0, bit 0: a stop request is pending (lines are not decoded as replies); bit
// 1: the data-table window is open. The rest is split into bursts at 0xFF (the next burst
// comes 1/16 s later) and 0xFE (it comes 1.5 s later, past the port's time-out); each burst
// arrives at once, as the bytes of one serial event. Posted calls run when due.
#include "fuzz_link_common.h"

#include "platform/clock/utility.h"
#include "platform/serial/device.h"
#include "platform/serial/memory_device.h"
#include "platform/serial/rs232.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {
constexpr int port = 3;
constexpr double timeout = 1.0;
vserial::MemoryPorts* ports = nullptr;
std::vector<std::string> handed;
void recordLine(const char* line, int length) { handed.emplace_back(line, static_cast<std::size_t>(length)); }

// The line rules, on the same clock.
struct Model {
  std::vector<std::string> lines;
  std::string current;
  double since = 0.0;
  void emit() {
    if (!current.empty()) lines.push_back(current);
    current.clear();
  }
  void arrive(std::string_view bytes, double now) {
    for (const char c : bytes) {
      if (current.empty()) since = now;
      if (c == '\r') {
        emit();
        continue;
      }
      current += c;
      if (current.size() == rxLineMax) emit();
    }
  }
  void timePassed(double now) {
    if (!current.empty() && now - since >= timeout) emit();
  }
};

// The event loop at this moment: every posted call that is due, until none is.
void runDue() {
  for (int turn = 0; turn < 10000 && vserial::runPostedCalls() > 0; ++turn) {
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzlink::setUpOnce();
  ports = &vserial::useMemoryPorts();
  // Opened once: an open looks through the system's serial devices, which costs more than
  // an input.
  if (OpenComConfig(port, "", 19200, 0, 8, 1, 512, 512) < 0) fuzzsupport::fail("OpenComConfig");
  SetComTime(port, timeout);
  if (InstallComCallback(port, comEvt::eventChar | comEvt::charReceived, 0, 13, comReceiveCallBack, nullptr) < 0)
    fuzzsupport::fail("InstallComCallback");
  setReceivedLineHook(recordLine);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  fuzzlink::resetForInput((mode & 2) != 0);
  FlushInQ(port);
  flushReceiveLine();
  pendingCommands.pendingStop = (mode & 1) ? 1 : 0;
  handed.clear();
  double now = 64.0;  // whole sixteenths: every sum of gaps is exact
  vclock::setManualTimer(now);
  Model model;

  const uint8_t* p = data + 1;
  const uint8_t* end = data + size;
  for (int bursts = 0; p <= end && bursts < 64; ++bursts) {
    const uint8_t* cut = std::find_if(p, end, [](uint8_t b) { return b >= 0xFE; });
    std::string_view burst(reinterpret_cast<const char*>(p), static_cast<size_t>(cut - p));
    ports->feed(port, burst);
    model.arrive(burst, now);
    runDue();  // a flood goes on a turn at a time without new bytes

    const int n = liveReading.rxLength;
    if (n < 0 || n > static_cast<int>(rxLineMax)) std::abort();
    // Whatever the reply parser split in place, the buffer's text ends within its 512
    // characters.
    const auto& rx = liveReading.rxBuffer;
    if (std::find(rx.begin(), rx.begin() + rxLineMax + 1, '\0') == rx.begin() + rxLineMax + 1) std::abort();
    fuzzlink::checkInvariants();
    if (cut == end) break;
    now += *cut == 0xFE ? 1.5 : 0.0625;
    vclock::setManualTimer(now);
    runDue();
    model.timePassed(now);
    p = cut + 1;
  }
  now += 1.5;
  vclock::setManualTimer(now);
  runDue();
  model.timePassed(now);
  if (handed != model.lines) std::abort();  // a line lost, cut, joined or handed twice
  if (GetInQLen(port) != 0 || vserial::hasPostedCall(port)) std::abort();
  fuzzlink::cleanUpAfterInput();
  return 0;
}
