// The meter-to-PC half of the logger link: the reply tokenizer, the keyword dispatcher and
// the meter state that the replies fill. Plain logic, no platform.
//
// Wire format, meter to PC. A line ends with a carriage return (not kept). Tokens are
// separated by exactly one delimiter: blank, TAB, carriage return or line feed; each
// further delimiter in a row is an empty field. A token is at most 23 characters; in a
// longer run the 24th character is taken as the terminator (lost) and the next token
// begins at the 25th. Replies are a keyword token and its fields; tokens that are no
// keyword are skipped, so reading lines pass through and one line may carry several
// replies. Keywords match exactly, with case:
//   ">"                                      prompt, nothing follows
//   "i" <identifier> <device name>           text, text (device name kept to 15)
//   "m" <length> <rate> <unit> <hi> <lo> <sensors>
//                                            decimal, decimal seconds, first character,
//                                            hex (first four characters), hex, decimal;
//                                            start time = hi * 65536 + lo
//   "d" [<temperature>] [<humidity>]         decimal tenths; each present only when its
//                                            bit (1, 2) of the sensor mask is set
//   "v" <temperature> <humidity>             decimal tenths
// A missing field reads as 0 or the empty text; a decimal field reads its sign and
// digits up to the first other character and saturates at the 32-bit limits; a hex
// character that is no hex digit counts as 0.
#pragma once

#include "common/fixedstring.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The logger's state as its replies give it.
struct MeterState {
  char eCmd = 0;                  // keyword letter of the last token examined, or 0
  FixedString<23> eId;            // logger identifier
  FixedString<15> eDeviceName;    // model number, optionally 'V' and a version
  int8_t eDeviceId = 0;           // LoggerClass 1..5
  float eVersion = 0.0f;
  // Seconds between logger records. Written by the settings reply (core/replyline.cpp),
  // the set-up request S (link/link.cpp) and start-up, 5 (shell/vetra.cpp). Read by the
  // record times of a download (link/logger.cpp), the logger chart's x gain and the
  // settings line (logview/loggerview.cpp), the live chart's x gain at each sample
  // (live/display.cpp) and the heading of the printed record table (exports/prttable.cpp).
  int32_t eSampleRate = 0;
  int32_t eSampleSensor = 0;      // SensorMask: 1 temperature, 2 humidity
  int32_t eLength = 0;            // readings announced by the settings reply
  char eUnit = 0;                 // 'M' metric, 'I' or 'F' imperial
  uint32_t eSampleTime = 0;       // cRtc of the logger's first record
  int32_t eValue = 0;             // temperature, tenths
  int32_t eValueRh = 0;           // humidity, tenths
};
extern MeterState meterState;

namespace sensorBit {
constexpr int32_t temperature = 1, humidity = 2;
}

// Scan state over one line. The line is split in place: the character that ends a token
// is overwritten with a NUL when it lies inside the line's storage. The end of the
// storage counts as the line's NUL, so nothing outside it is ever read or written.
struct ReplyScan {
  std::span<char> line;           // the line's storage (its NUL, if any, inside)
  std::size_t mLast = 0;          // where the next token search begins
  std::size_t mPre = 0;           // start of the token being scanned
  std::string_view pToken;        // token that the last field reader obtained (empty: none)
  bool havePToken = false;
  uint8_t endOfBuf = 0;           // 1 once the line's end has been met
  uint8_t istEvent = 0;           // 1 while the next request is the line's first
};

constexpr std::size_t maxTokenLength = 23;

// The handlers that the dispatcher calls after decoding each reply's fields.
struct ReplyHandlers {
  void (*onLoggerId)() = nullptr;
  void (*onLoggerDevice)() = nullptr;
  void (*onLoggerSettings)() = nullptr;
  void (*onLoggerRecord)() = nullptr;
  void (*onLoggerValue)() = nullptr;
};
// True when the line's first word, as the tokenizer would find it (leading delimiters
// skipped, the line ending at its first NUL), is one of the reply keywords: the line is a
// logger reply, not a reading.
bool isReplyLine(std::string_view line);

// Parses a line into `state`, calling `handlers` for each reply.
void eiPaser(ReplyScan& scan, MeterState& state, const ReplyHandlers& handlers);
// Next token; the keyword letter of the first keyword equal to it, else 0.
char isCommand(ReplyScan& scan);
// 1 when the token equals the keyword, else 0.
int lookupCommand(std::string_view token, std::string_view keyword);

// Field readers: each obtains the next token and converts it.
int32_t isNumber(ReplyScan& scan);
uint32_t isHexNumber(ReplyScan& scan);
char isCharacter(ReplyScan& scan);
template <std::size_t N>
void isString(ReplyScan& scan, FixedString<N>& destination);
double isDouble(ReplyScan& scan);

// Conversions of one token, as the readers use them.
int32_t decimalValue(std::string_view token);   // sign and digits, saturating
uint32_t hexValue(std::string_view token);      // first four characters
double realValue(std::string_view token);       // decimal real; 0.0 when none
int hex2Dec(char c);

// Next token of the line, or false when there is none (an empty field or the line's end).
bool nextToken(ReplyScan& scan, bool restart, std::string_view& token);
// 1 for CR, LF, TAB, blank and NUL; a NUL also sets endOfBuf.
int delimits(ReplyScan& scan, char c);

// ---------------------------------------------------------------------------------------
template <std::size_t N>
void isString(ReplyScan& scan, FixedString<N>& destination) {
  std::string_view t;
  scan.havePToken = nextToken(scan, false, t);
  scan.pToken = t;
  if (scan.havePToken) destination = t; else destination.clear();
}
