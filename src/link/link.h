// The PC-to-meter half of the logger link: the pending requests that the user interface
// raises, the one-per-tick service of them, the command texts and the conversions between
// the PC's logger time base and the logger's eight-digit clock counter.
//
// Commands, PC to meter (ASCII, each ended by a carriage return, no line feed):
//   D            "D\r"                     start (Start/Pause)
//   Q            "Q\r"                     stop (End)
//   J            "J <id> <sleep>\r"        identifier (at most 23 characters) and sleep
//                                          mode as a signed 8-bit decimal
//   C            "C <counter>\r"           logger clock: eight decimal digits, zero-padded
//   A            "A <en> <l1> <l2> <l3> <l4> <opt>\r"
//                                          alarm enable bits, four limits in tenths,
//                                          option bits, all decimal
//   I, M, F      "I\r", "M\r", "F\r"       identity, settings, (unused)
//   any other    "A\r"
// The set-up request S writes nothing: it only takes the confirmed sample interval.
#pragma once

#include "common/fixedstring.h"

#include <cstdint>
#include <string_view>

struct LoggerSetup;

// Request flags, each 0 or 1; served one per tick in the order below.
struct PendingCommands {
  uint8_t pendingStart = 0;  // D
  uint8_t pendingStop = 0;   // Q; while raised, received lines are not decoded as replies
  uint8_t pendingId = 0;     // J
  uint8_t pendingClock = 0;  // C
  uint8_t pendingAlarm = 0;  // A
  uint8_t pendingSetup = 0;  // S
};
extern PendingCommands pendingCommands;

// The command side's own buffers.
struct LinkBuffers {
  FixedString<512> cmdBuffer;  // text of the last formatted command
  uint32_t scratchCRtc = 0;    // the converted clock time of the last clock request
};
extern LinkBuffers linkBuffers;

// Link events: 'k' serves one pending request, 'n' asks for the identity, 's' for the
// settings; every other character (the reply letters included) does nothing.
using LinkEvent = char;

// Start-up reset of the link state: eUnit 'M', eSampleSensor 3.
void linkInit();
void linkEventHandler(LinkEvent event);
// Produces the command of one letter (see the table above) and writes it.
void sendCommand(int letter);
// Writes the whole NUL-terminated text to the open port in one write; the result is not
// examined.
void txCommand(const char* text);

// Formats the command text of `letter` into `out` from the set-up values and, for the
// clock command, the clock time as cRtc. Returns false for S, which writes nothing.
bool formatCommand(int letter, const LoggerSetup& setup, uint32_t clockCRtc, FixedString<512>& out);

// cRtc <-> the logger's clock counter, which wraps after 100,000,000 seconds.
uint32_t pc2Log(uint32_t t);
uint32_t log2Pc(uint32_t t);

// Tests: back to the state before start-up (flags down, buffer empty).
void resetLink();
