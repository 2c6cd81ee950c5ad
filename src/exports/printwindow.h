// Printing the main window: the graph print (scaled to the page, the whole panel) and the
// window print (full size, the visible area), cPrintGraphCallBack and cPrintWindowCallBack,
// and the print title text.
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

// Callbacks of the resource file (bound by name in shell/callbacks.cpp).
int cPrintGraphCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int cPrintWindowCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
