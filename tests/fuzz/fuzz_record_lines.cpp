// Record-file lines: the header's kind digit, Scan with the reader's patterns, and the row
// loop that stores each scanned line into the live record store (record number, date and
// time texts, chart time, units).
//
// Input: byte 0 is the meter kind (any value: the header digit minus '0', modulo 256, so
// every byte can come from a file); byte 1, bit 0 chooses the comma layout, else the tab
// layout. The rest is split at line feeds; the first line is also read as a header line;
// every line goes to the row loop, which stops at the first line that ends the reading.
#include "core/recordfile.h"
#include "core/store.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t kind = data[0];
  const RecordLayout layout = (data[1] & 1) ? RecordLayout::comma : RecordLayout::tab;
  RecordReader reader(liveStore, kind, layout);

  const uint8_t* p = data + 2;
  const uint8_t* end = data + size;
  bool first = true;
  while (p <= end) {
    const uint8_t* lf = std::find(p, end, uint8_t{'\n'});
    // The line as the reader gets it: NUL-terminated, nothing after it.
    std::vector<char> line(p, lf);
    line.push_back('\0');
    if (first) {
      (void)headerMeterKind(line.data());
      first = false;
    }
    if (!reader.readLine(line.data())) break;
    if (lf == end) break;
    p = lf + 1;
  }

  if (reader.n() < 0 || reader.n() > liveStoreSize) std::abort();
  if (reader.rowsStored > 0) {
    const int e = reader.n() - 1;
    if (e < 0) std::abort();
    // The texts of a stored row stay within their room and are terminated.
    if (liveStore.tblDatePtr[static_cast<size_t>(e)] != nullptr &&
        std::strlen(liveStore.tblDatePtr[static_cast<size_t>(e)]) > 11)
      std::abort();
  }
  double seconds = 0;
  (void)reader.interval(seconds);
  return 0;
}
