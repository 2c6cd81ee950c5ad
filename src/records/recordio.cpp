#include "records/recordio.h"

#include "platform/fileio/formatio.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

enum class Line { read, end, failed };

// The next whole line: the first `max` characters into lineBuf. A last line without its
// line end counts as the end of the file, and is noted as cut.
Line nextLine(int fileHandle, char* lineBuf, std::size_t capacity, int max, RecordFileEnd& end) {
  errno = 0;
  const int n = ReadLine(fileHandle, lineBuf, capacity, max);
  if (n == fileErr::ioError) {
    end.error = errno != 0 ? errno : EIO;
    return Line::failed;
  }
  if (n < 0) return Line::end;
  if (!LastLineEnded(fileHandle)) {
    end.lastLineCut = true;
    if (capacity > 0) lineBuf[0] = '\0';
    return Line::end;
  }
  ++end.lines;
  return Line::read;
}

}  // namespace

uint8_t readRecordHeader(int fileHandle, char* lineBuf, std::size_t capacity, RecordFileEnd* end) {
  RecordFileEnd own;
  RecordFileEnd& e = end ? *end : own;
  if (nextLine(fileHandle, lineBuf, capacity, recordLineMax, e) != Line::read && capacity > 0) lineBuf[0] = '\0';
  return headerMeterKind(lineBuf);
}

void readRecordRows(int fileHandle, RecordReader& reader, char* lineBuf, std::size_t capacity, RecordFileEnd* end) {
  RecordFileEnd own;
  RecordFileEnd& e = end ? *end : own;
  if (reader.layout == RecordLayout::none || e.error != 0 || e.lastLineCut) return;
  for (int record = 0;; ++record) {
    // The second record line carries the Total_Records trailer, which can run past the
    // characters a line gives the reader: that line is read wider, then cut to them.
    const bool trailerLine = record == 1;
    char wide[160];
    const Line got = trailerLine ? nextLine(fileHandle, wide, sizeof wide, sizeof wide - 1, e)
                                 : nextLine(fileHandle, lineBuf, capacity, recordLineMax, e);
    if (got != Line::read) return;
    if (trailerLine) {
      e.total = totalRecordsOf(wide);
      const std::size_t keep = std::min(std::strlen(wide), std::min<std::size_t>(recordLineMax, capacity - 1));
      std::memcpy(lineBuf, wide, keep);
      lineBuf[keep] = '\0';
    }
    if (!reader.readLine(lineBuf)) {
      e.stopLine = e.lines;
      return;
    }
  }
}
