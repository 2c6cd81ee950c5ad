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
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  fuzzlink::resetForInput((mode & 2) != 0);
  vserial::reset();
  if (OpenComConfig(port, "", 19200, 0, 8, 1, 512, 512) < 0) fuzzsupport::fail("OpenComConfig");
  SetComTime(port, 1.0);
  if (InstallComCallback(port, comEvt::eventChar, 0, 13, comReceiveCallBack, nullptr) < 0)
    fuzzsupport::fail("InstallComCallback");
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
    if (liveReading.replyReceived && liveReading.rxBuffer[static_cast<size_t>(n)] != '\0') {
      // The reply parser may have split the line, but its end stays a NUL.
      std::abort();
    }
    fuzzlink::checkInvariants();
    if (cut == end) break;
    p = cut + 1;
  }
  CloseCom(port);
  return 0;
}
