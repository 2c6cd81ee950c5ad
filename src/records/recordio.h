// Record files read from an open file through the plain-logic reader of core/recordfile.h.
#pragma once

#include "core/recordfile.h"

#include <cstddef>
#include <cstdint>

// Reading an open file (a handle of CVI_OpenFile) through a line buffer of `capacity`
// bytes (at least 79): the header line's kind digit (208 for a missing header), then the
// record lines from line 2 until one ends the reading, the file ends or a read fails.
uint8_t readRecordHeader(int fileHandle, char* lineBuf, std::size_t capacity);
void readRecordRows(int fileHandle, RecordReader& reader, char* lineBuf, std::size_t capacity);
