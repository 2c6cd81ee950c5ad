// Writing record files: header, record lines and trailers, byte for byte as existing
// files of the meter family look, with CR LF line ends. Numbers are formatted without the
// C locale's help (to_chars), so a desktop locale with a decimal comma cannot change a file.
#include "core/recordfile.h"

#include "common/ascii.h"
#include "core/heldrecords.h"
#include "core/kinds.h"
#include "core/wind.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>

namespace {

constexpr const char* knownModels[] = {"ZAN41617", "ZAN40357", "ZAN41693", "ZAN41645",
                                       "ZAN40369", "ZAN40326", "ZAN43219", "ZAN40384K"};

// A line under construction; record lines are far below its size.
class Line {
 public:
  void clear() { len_ = 0; }
  std::string_view view() const { return {buf_, len_}; }

  void put(char c) {
    if (len_ < sizeof buf_) buf_[len_++] = c;
  }
  void put(std::string_view s) {
    for (char c : s) put(c);
  }
  // printf "%<width>d", or "%0<width>d" when zero is set (zeros after the sign).
  void integer(long long v, int width, bool zero) {
    char digits[24];
    auto r = std::to_chars(digits, digits + sizeof digits, v < 0 ? -v : v);
    int n = static_cast<int>(r.ptr - digits) + (v < 0 ? 1 : 0);
    if (!zero)
      for (int i = n; i < width; ++i) put(' ');
    if (v < 0) put('-');
    if (zero)
      for (int i = n; i < width; ++i) put('0');
    put(std::string_view(digits, static_cast<std::size_t>(r.ptr - digits)));
  }
  // printf "%<width>.<precision>f".
  void fixed(double v, int width, int precision) {
    char text[400];  // the longest double in fixed form has 309 integer digits
    auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, precision);
    std::size_t n = r.ec == std::errc() ? static_cast<std::size_t>(r.ptr - text) : 0;
    for (int i = static_cast<int>(n); i < width; ++i) put(' ');
    put(std::string_view(text, n));
  }

 private:
  char buf_[2048];
  std::size_t len_ = 0;
};

void header(Line& l, const MeterKindInfo& f, RecordLayout layout) {
  std::string_view h = layout == RecordLayout::tab ? f.tabHeader : f.commaHeader;
  // Every header begins with "#%d": the digit, then the rest.
  l.put('#');
  l.integer(f.kind, 0, false);
  l.put(h.substr(3));
  l.put("\r\n");
}

// The record line of element i, numbered `number`.
void record(Line& l, const MeterKindInfo& f, RecordLayout layout, const LiveRecordStore& s, int i, int number) {
  const bool tab = layout == RecordLayout::tab;
  const int32_t date = s.recDate[i], time = s.recTime[i];
  l.integer(number, 5, false);
  l.put(tab ? "\t" : ",\t");
  l.integer(date >> 16, 4, false);
  l.put('-');
  l.integer((date >> 8) & 0xFF, 2, true);
  l.put('-');
  l.integer(date & 0xFF, 2, true);
  l.put(tab ? "\t" : " , ");
  l.integer(time >> 16, 2, true);
  l.put(':');
  l.integer((time >> 8) & 0xFF, 2, true);
  l.put(':');
  l.integer(time & 0xFF, 2, true);
  l.put(tab ? "   \t" : " , ");
  l.fixed(s.recTemperature[i], 6, 1);
  // A unit never set would be a NUL byte in the file: a blank stands in for it.
  char unit = s.recTempUnit[i] == '\0' ? ' ' : s.recTempUnit[i];
  if (tab) {
    l.put(unit);
  } else {
    l.put(',');
    l.put(unit);
    l.put(',');
  }
  if (f.humidity) {
    if (tab) l.put(' ');
    l.fixed(s.recHumidity[i], 6, 1);
    l.put(tab ? "%" : ",%,");
  }
  double third = 0;
  const char* unitName = "ppm";
  if (const double* values = storeValues(s, f.own)) third = values[i];
  if (f.own == Channel::wind) unitName = windUnitName(s.recWindUnit[i]);
  if (f.own != Channel::none) {
    if (tab) l.put(' ');
    l.fixed(third, 6, f.filePrecision);
    if (!tab) l.put(',');
    l.put(unitName);
    if (!tab) l.put(',');
  }
  if (tab) l.put('\t');
}

// Writes the file line by line into a sink: sink(view) returns false on a failed write.
template <class Sink>
bool emit(const RecordFileSource& src, Sink&& sink) {
  if (src.layout == RecordLayout::none || !src.store) return true;
  const MeterKindInfo& f = kindInfo(src.meterKind);
  const char* model = meterModelText(src.meterModel ? src.meterModel : "", src.meterKind);
  Line l;
  header(l, f, src.layout);
  if (!sink(l.view())) return false;
  const int count = src.recCount > liveStoreSize ? liveStoreSize : src.recCount;
  // Oldest first, numbered from 1. Once the store has wrapped, the write position no
  // longer counts the records: the total is then the records written.
  const int total = count < liveStoreSize ? src.recWriteIndex : count;
  for (int i = 0; i < count; ++i) {
    l.clear();
    record(l, f, src.layout, *src.store, heldRecordElement(count, src.recWriteIndex, i), i + 1);
    if (i == 0 && model) {
      l.put("  MACHINE_SERIAL = ");
      l.put(model);
    } else if (i == 1) {
      l.put("  Total_Records= ");
      l.integer(total, 0, false);
    }
    l.put("\r\n");
    if (!sink(l.view())) return false;
  }
  return true;
}

}  // namespace

RecordLayout layoutOfFileName(const char* path) {
  if (!path) return RecordLayout::none;
  if (ascii::endsWithNoCase(path, "txt")) return RecordLayout::tab;
  if (ascii::endsWithNoCase(path, "csv")) return RecordLayout::comma;
  return RecordLayout::none;
}

const char* meterModelText(const char* model, int kind) {
  if (model) {
    for (const char* m : knownModels)
      if (std::strcmp(model, m) == 0) return m;
  }
  return kindInfo(kind).modelFamily;
}

std::string formatRecordFile(const RecordFileSource& src) {
  std::string out;
  if (src.layout != RecordLayout::none) out.reserve(80 + static_cast<std::size_t>(src.recCount) * 80);
  emit(src, [&](std::string_view v) {
    out.append(v);
    return true;
  });
  return out;
}

bool writeRecordFile(std::FILE* stream, const RecordFileSource& src) {
  if (!stream) {
    errno = EBADF;
    return false;
  }
  // Lines gather in a block that goes out whole: one write call per 64 KiB.
  std::string block;
  block.reserve(1 << 16);
  auto flush = [&] {
    if (block.empty()) return true;
    bool ok = std::fwrite(block.data(), 1, block.size(), stream) == block.size();
    block.clear();
    return ok;
  };
  bool ok = emit(src, [&](std::string_view v) {
    block.append(v);
    return block.size() < (1 << 16) - 256 || flush();
  });
  ok = ok && flush();
  ok = ok && std::fflush(stream) == 0;
  return ok && !std::ferror(stream);
}
