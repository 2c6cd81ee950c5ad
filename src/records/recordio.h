// Record files read from an open file through the plain-logic reader of core/recordfile.h.
#pragma once

#include "core/recordfile.h"

#include <cstddef>
#include <cstdint>

// Reading an open file (a handle of CVI_OpenFile) through a line buffer of `capacity`
// bytes (at least 79): the header line's kind digit (208 for a missing header), then the
// record lines from line 2 until one ends the reading, the file ends or a read fails.
// A last line without its line end is not read. `end`, when given, learns how the reading
// ended: a failed read (the reading stops there), the lines read, a cut last line, the
// line that ended the reading and the Total_Records value of the second record line.
uint8_t readRecordHeader(int fileHandle, char* lineBuf, std::size_t capacity, RecordFileEnd* end = nullptr);
void readRecordRows(int fileHandle, RecordReader& reader, char* lineBuf, std::size_t capacity,
                    RecordFileEnd* end = nullptr);
