// Date and time texts into the logger's time base: rtc2CRtc over any two texts in any date
// order (both split in place, in buffers exactly as long as the texts and their NUL), and
// the promise that rtc2CRtc of the texts cRtc2Rtc made from a time gives that time back.
//
// Input: byte 0 is the date order (sLocal.dateFormat, any value). Bit 7 of byte 1 set and
// four more bytes: those four are a cRtc for the round trip. Otherwise the bytes after byte
// 0 are the date text, up to the first line feed, and the time text after it.
#include "base/clock.h"
#include "base/local.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  sLocal.dateFormat = data[0];
  if ((data[1] & 0x80) && size >= 6) {
    uint32_t t = 0;
    std::memcpy(&t, data + 2, 4);
    if (t >= 2871676800u) t %= 2871676800u;
    char date[11], time[9];
    cRtc2Rtc(t, date, time);
    if (std::strlen(date) != 10 || std::strlen(time) != 8) std::abort();
    uint32_t back = 0;
    rtc2CRtc(date, time, &back);
    if (back != t) std::abort();
    return 0;
  }
  const uint8_t* p = data + 1;
  const uint8_t* end = data + size;
  const uint8_t* lf = std::find(p, end, uint8_t{'\n'});
  std::vector<char> date(p, lf);
  date.push_back('\0');
  std::vector<char> time(lf == end ? end : lf + 1, end);
  time.push_back('\0');
  uint32_t out = 0;
  rtc2CRtc(date.data(), time.data(), &out);
  // The split texts still end within their buffers.
  if (std::find(date.begin(), date.end(), '\0') == date.end()) std::abort();
  // Every cRtc converts back to texts of the fixed widths.
  char d[11], t[9];
  cRtc2Rtc(out, d, t);
  if (std::strlen(d) > 10 || std::strlen(t) > 8) std::abort();
  return 0;
}
