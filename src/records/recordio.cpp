#include "records/recordio.h"

#include "platform/fileio/formatio.h"

uint8_t readRecordHeader(int fileHandle, char* lineBuf, std::size_t capacity) {
  if (ReadLine(fileHandle, lineBuf, capacity, recordLineMax) < 0 && capacity > 0) lineBuf[0] = '\0';
  return headerMeterKind(lineBuf);
}

void readRecordRows(int fileHandle, RecordReader& reader, char* lineBuf, std::size_t capacity) {
  if (reader.layout == RecordLayout::none) return;
  while (ReadLine(fileHandle, lineBuf, capacity, recordLineMax) >= 0) {
    if (!reader.readLine(lineBuf)) break;
  }
}
