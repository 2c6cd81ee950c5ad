// Logger replies: the tokenizer, eiPaser and the program's real handlers (logger store,
// chart, data table, main-panel texts), over one to eight lines.
//
// Input: byte 0 chooses how the lines are handed over (bit 0: the data-table window is
// open; bit 1: through the receive buffer as the receive callback does, else each line in
// storage of exactly its length with no NUL behind it, so the end of the storage is the
// line's end). The rest is split at carriage returns into lines, which run in order on
// one logger state (a settings reply, then records, ...).
#include "fuzz_link_common.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzlink::setUpOnce();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  fuzzlink::resetForInput((mode & 1) != 0);
  const bool viaRxBuffer = (mode & 2) != 0;

  const uint8_t* p = data + 1;
  const uint8_t* end = data + size;
  for (int lines = 0; p <= end && lines < 8; ++lines) {
    const uint8_t* cr = std::find(p, end, uint8_t{'\r'});
    const size_t n = static_cast<size_t>(cr - p);
    if (viaRxBuffer) {
      auto& rx = liveReading.rxBuffer;
      const size_t len = std::min(n, rxLineMax);
      std::memcpy(rx.data(), p, len);
      rx[len] = '\0';
      liveReading.rxLength = static_cast<int>(len);
      linkProcessReply();
    } else {
      std::vector<char> line(p, p + n);
      linkProcessLine(line);
    }
    fuzzlink::checkInvariants();
    if (cr == end) break;
    p = cr + 1;
  }
  fuzzlink::cleanUpAfterInput();
  return 0;
}
