// Formatting and I/O library of our run-time engine: files by handle, reading a line,
// and Scan (common/scan.h), which fills typed targets from a text by a pattern of
// conversions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "common/fixedstring.h"
#include "common/scan.h"  // Scan belongs to this library; it lives with the pure helpers

// ---------------------------------------------------------------------------------------
// Files. A handle is positive; a failed open gives a negative result.
namespace fileMode {
constexpr int readWrite = 0, readOnly = 1, writeOnly = 2;
}
namespace fileAction {
constexpr int truncate = 0, append = 1, openOnly = 2;  // openOnly: keep the content
}
namespace fileType {
constexpr int binary = 0, ascii = 1;
}
namespace fileErr {
constexpr int endOfFile = -2;
constexpr int ioError = -1;
}

// Opens `fileName`. readOnly needs an existing regular file (anything else fails with
// EINVAL, a folder with EISDIR, without waiting on a FIFO); the write modes create it. Text
// (ascii) files read a carriage return before a line feed as part of the line end.
// Returns the handle, or -1 when the file cannot be opened (errno says why).
int CVI_OpenFile(const char* fileName, int readWriteMode, int action, int fileType);
// Closes a handle; 0, or -1 for a handle that names no open file or a failed close.
int CVI_CloseFile(int fileHandle);

// Reads the next line: at most maxNumberOfBytes of it go into lineBuffer (always
// NUL-terminated within `capacity`), the rest of the line up to and including its line
// feed is skipped. A carriage return just before the line feed is not part of the line.
// Returns the bytes stored (the line feed not counted), -2 at the end of the file before
// any byte, -1 on an error or a bad handle. A read that fails is never taken for the end
// of the file: it gives -1 with errno set, and so does every later ReadLine of the handle.
int ReadLine(int fileHandle, char* lineBuffer, std::size_t capacity, int maxNumberOfBytes);
template <std::size_t N>
int ReadLine(int fileHandle, char (&lineBuffer)[N], int maxNumberOfBytes) {
  return ReadLine(fileHandle, lineBuffer, N, maxNumberOfBytes);
}
// Whether the line the last ReadLine of the handle gave ended in a line feed: false for a
// last line that the file ends in without one (a copy cut short, a file still being
// written) and for a handle that names no open file.
bool LastLineEnded(int fileHandle);

// Tests: closes every open handle (and clears an injected read fault).
void resetFormatIo();

// Tests: the `nth` ReadLine from now (1: the next one), of any handle, fails as a failing
// disk makes a read fail, with the system error `err`.
namespace readLineFaults {
void inject(int nth, int err);
void clear();
}  // namespace readLineFaults
