// The receive path: bytes arriving on the in-memory serial port reach comReceiveCallBack,
// which reads one line, parses it as a reading line, hands it to the reply parser with the
// program's real handlers, and drops the rest of the burst.
//
// Input: byte 0, bit 0: a stop request is pending (lines are not decoded as replies); bit
// 1: the data-table window is open. The rest is split at 0xFF bytes into bursts, each fed
// at once (as the bytes of one serial event). A burst without a carriage return is read
// once more as the engine does after the port's time-out.
#include "fuzz_link_common.h"

#include "platform/serial/device.h"
#include "platform/serial/memory_device.h"
#include "platform/serial/rs232.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace {
constexpr int port = 3;
vserial::MemoryPorts* ports = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzlink::setUpOnce();
  ports = &vserial::useMemoryPorts();
  // Opened once: an open looks through the system's serial devices, which costs more than
  // an input.
  if (OpenComConfig(port, "", 19200, 0, 8, 1, 512, 512) < 0) fuzzsupport::fail("OpenComConfig");
  SetComTime(port, 1.0);
  if (InstallComCallback(port, comEvt::eventChar, 0, 13, comReceiveCallBack, nullptr) < 0)
    fuzzsupport::fail("InstallComCallback");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  fuzzlink::resetForInput((mode & 2) != 0);
  FlushInQ(port);
  pendingCommands.pendingStop = (mode & 1) ? 1 : 0;

  const uint8_t* p = data + 1;
  const uint8_t* end = data + size;
  for (int bursts = 0; p <= end && bursts < 8; ++bursts) {
    const uint8_t* cut = std::find(p, end, uint8_t{0xFF});
    std::string_view burst(reinterpret_cast<const char*>(p), static_cast<size_t>(cut - p));
    ports->feed(port, burst);
    if (burst.find('\r') == std::string_view::npos) comReceiveCallBack(port, comEvt::eventChar, nullptr);

    const int n = liveReading.rxLength;
    if (n < 0 || n > static_cast<int>(rxLineMax)) std::abort();
    // Whatever the reply parser split in place, the buffer's text ends within its 512
    // characters.
    const auto& rx = liveReading.rxBuffer;
    if (std::find(rx.begin(), rx.begin() + rxLineMax + 1, '\0') == rx.begin() + rxLineMax + 1) std::abort();
    fuzzlink::checkInvariants();
    if (cut == end) break;
    p = cut + 1;
  }
  fuzzlink::cleanUpAfterInput();
  return 0;
}
