// Printing the main window: the graph print (scaled to the page, the whole panel) and the
// window print (full size, the visible area), cPrintGraphCallBack and cPrintWindowCallBack
// (declared in shell/callbacks.h), and the print title text.
#pragma once

#include "common/fixedstring.h"

#include <cstddef>

// "<wStatistic>: ID1=<eId> " when a logger has identified itself, else
// "<wStatistic>: FILE= <filePath>"; cut to the buffer (capacity counts the NUL).
void formatPrintTitle(char* buffer, std::size_t capacity);
template <std::size_t N>
void formatPrintTitle(FixedString<N>& buffer) {
  formatPrintTitle(buffer.data(), buffer.bufferSize());
  buffer.sync();
}
