// Reading lines from the meter: parseReadingLine over any bytes of 1 to 512 characters, in
// a buffer exactly as long as the line (no NUL behind it), so a read past the line's end
// is caught. The model code must stay within its ten characters and end with a NUL.
#include "core/readingline.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (size > rxLineMax) size = rxLineMax;
  std::vector<char> line(data, data + size);
  // Half the runs start from the state an earlier line left, half from a fresh one.
  if (data[0] & 1) liveReading = LiveReading{};
  parseReadingLine(line.data(), static_cast<int>(size));

  const auto& model = liveReading.meterModel;
  if (std::memchr(model.data(), '\0', 11) == nullptr) std::abort();
  for (std::size_t i = 10; i < model.size(); ++i)
    if (model[i] != '\0') std::abort();
  if (liveReading.liveVoc > 50.0) std::abort();
  return 0;
}
