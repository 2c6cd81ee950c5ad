// The serial receive side of the reading lines: the receive callback that hands each line
// to the reading parser (core/readingline.h) and to the logger link's reply parser.
#pragma once

#include "core/readingline.h"

// Tests: back to the program-start state (every value 0, model empty).
void resetLiveReading();

// One received line, in rxBuffer (rxLength characters, then a NUL; not empty). A logger
// reply (its first word a reply keyword), and any line that sets no reading field (junk,
// blanks, unknown letters), only keeps the link alive: it changes no reading, unit, kind
// or model code and gives no sample. A reading line is parsed into liveReading and
// flagged for the next sample. Either way the line then goes to the reply parser unless a
// stop request is pending.
void handleReceivedLine();

// The serial receive callback (installed for the carriage-return event and for received
// characters). It never waits for the port: each complete line waiting in the input queue
// is copied into rxBuffer, parsed and handed to the reply parser unless a stop request is
// pending, in order, once each. A line is complete at its carriage return, at 512
// characters, or when the port's time-out has passed since its first character arrived
// with no carriage return; until then it waits in the receive line. One call handles at
// most receiveLinesPerTurn lines and comes back for the rest from the event loop.
void comReceiveCallBack(int portNumber, int eventMask, void* callbackData);
constexpr int receiveLinesPerTurn = 256;

// Forgets a partial line (when a port is opened, with FlushInQ).
void flushReceiveLine();

// Tests and benchmarks: called with each line, whole, once both parsers have had it;
// null: none.
using ReceivedLineHook = void (*)(const char* line, int length);
void setReceivedLineHook(ReceivedLineHook hook);
