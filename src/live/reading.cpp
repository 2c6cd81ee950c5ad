// Reading lines, meter to PC.
//
// The meter sends them of its own accord. A line is a run of 8-bit characters ended by a
// carriage return (13), which is not part of the line:
//
//   <model code> ' ' <fields...>            e.g. "ZAN41617 T 23.5c R 45.6%"
//
// - Model code: the characters up to the first blank; at most 10 are kept.
// - A field starts at any of the upper-case letters T R C W V X H, wherever it stands (in
//   the model code or in any other text too). Positions counted from the letter:
//     0       the letter
//     1       a separator, never examined ("T 2", "T=2", "T:2" read alike)
//     2       '-' for a negative value, else the first integer digit
//     ..p+11  integer digits, at most 10 (9 after '-'); the first other character ends them
//     next    one character, normally the decimal point; skipped whatever it is
//     +10     fraction digits, at most 10; the first other character ends them
//     next    (T only) the temperature unit letter, 'c' or 'f'
//   Digits that fill their whole window: the window's last position ends them (so the
//   10th integer digit stands in the decimal point's place).
// - W not negative: the last fraction digit is the wind unit code (0 M/S ... 5 KNT), not
//   part of the value: "W 3.450" is 3.45 m/s shown in M/S, "W 12.34" 12.3 m/s in BFT.
// - Quantities: T temperature, R humidity %, C CO2 ppm, W wind m/s, V VOC ppm, X CO ppm,
//   H HCHO ppm. The line's last field letter decides the meter kind.
// - Only positions 0 to 255 of a line are scanned; later ones read as NUL.
// - A line whose first word is a logger reply keyword (> i m d v, link/reply.h) is a
//   reply, never a reading: "i ROOM1 41674V1.2" must not set the humidity from its R.
//
// Values are built in double arithmetic: integer digits left to right, fraction digits
// right to left (0.1 x (d1 + 0.1 x (d2 + ...))), then cut toward zero through a 32-bit
// integer where a quantity keeps 0.1 or 0.01 (saturated at the 32-bit bounds).
#include "live/reading.h"

#include "link/link.h"
#include "link/reply.h"
#include "platform/clock/utility.h"
#include "platform/serial/device.h"
#include "platform/serial/rs232.h"
#include "shell/vetra.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

LiveReading liveReading;

namespace {
void resetReceiveLine();
}
void resetLiveReading() {
  liveReading = LiveReading{};
  resetReceiveLine();
}

namespace {

constexpr int lastScannedPosition = 255;
constexpr int modelCodeMax = 10;
constexpr char carriageReturn = 13;

// A line as the parser sees it: positions past its end or past 255 read as NUL.
struct Line {
  const unsigned char* text;
  int length;
  unsigned char at(int k) const {
    return k >= 0 && k < length && k <= lastScannedPosition ? text[k] : 0;
  }
};

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

bool isFieldLetter(unsigned char c) {
  switch (c) {
    case 'T': case 'R': case 'C': case 'W': case 'V': case 'X': case 'H': return true;
    default: return false;
  }
}

// The integer part toward zero through a signed 32-bit integer, saturated at its bounds.
double truncated(double v) {
  if (std::isnan(v)) return 0.0;
  if (v >= 2147483647.0) return 2147483647.0;
  if (v <= -2147483648.0) return -2147483648.0;
  return static_cast<double>(static_cast<int32_t>(v));
}

// Parses the field whose letter stands at p and stores its value.
void parseField(const Line& line, int p, LiveReading& r) {
  const unsigned char letter = line.at(p);
  const bool negative = line.at(p + 2) == '-';
  const int start = negative ? p + 3 : p + 2;

  int intEnd = p + 11;  // the window's last position when every place holds a digit
  for (int k = start; k <= p + 11; ++k) {
    r.digitIndex = static_cast<uint8_t>(k);
    if (!isDigit(line.at(k))) { intEnd = k; break; }
  }
  int fracEnd = intEnd + 10;
  for (int k = intEnd + 1; k <= intEnd + 10; ++k) {
    r.digitIndex = static_cast<uint8_t>(k);
    if (!isDigit(line.at(k))) { fracEnd = k; break; }
  }
  r.intEnd = static_cast<uint16_t>(intEnd);
  r.fracEnd = static_cast<uint16_t>(fracEnd);

  for (int k = start; k < intEnd; ++k) r.parseInt = r.parseInt * 10.0 + (line.at(k) - '0');
  const bool windUnitDigit = letter == 'W' && !negative;
  const int lastFraction = windUnitDigit ? fracEnd - 2 : fracEnd - 1;
  for (int k = lastFraction; k >= intEnd + 1; --k)
    r.parseFrac = 0.1 * r.parseFrac + 0.1 * (line.at(k) - '0');
  r.parseInt = r.parseInt + r.parseFrac;
  if (negative) r.parseInt = -1.0 * r.parseInt;
  if (windUnitDigit)
    r.liveWindUnit = static_cast<int8_t>(static_cast<uint8_t>(line.at(fracEnd - 1) - '0'));
  if (letter == 'T') r.liveTempUnit = static_cast<char>(line.at(fracEnd));

  const double v = r.parseInt;
  switch (letter) {
    case 'T': r.liveTemperature = truncated(v * 10.0) / 10.0; r.meterKind = meterKinds::tempHumidity; break;
    case 'R': r.liveHumidity = truncated(v * 10.0) / 10.0; r.meterKind = meterKinds::tempHumidity; break;
    case 'C': r.liveCo2 = v; r.meterKind = meterKinds::co2; break;
    case 'W': r.liveWindSpeed = v; r.liveWindSpeedMs = v; r.meterKind = meterKinds::wind; break;
    case 'V': {
      const double whole = truncated(v);
      r.liveVoc = whole >= 50.0 ? 50.0 : whole;
      r.meterKind = meterKinds::voc;
      break;
    }
    case 'X': r.liveCo = v; r.meterKind = meterKinds::co; break;
    case 'H': r.liveHcho = truncated(v * 100.0) / 100.0; r.meterKind = meterKinds::hcho; break;
    default: break;
  }
}

}  // namespace

void parseReadingLine(const char* text, int length) {
  if (!text || length <= 0) return;
  LiveReading& r = liveReading;
  const Line line{reinterpret_cast<const unsigned char*>(text), length};

  int k = 0;
  for (; k < modelCodeMax && k < length && line.at(k) != ' '; ++k)
    r.meterModel[static_cast<std::size_t>(k)] = static_cast<char>(line.at(k));
  for (std::size_t i = static_cast<std::size_t>(k); i < r.meterModel.size(); ++i) r.meterModel[i] = '\0';

  r.parseInt = r.parseFrac = 0.0;
  for (int p = 0; p < length && p <= lastScannedPosition; ++p) {
    r.scanIndex = static_cast<uint8_t>(p);
    if (isFieldLetter(line.at(p))) parseField(line, p, r);
    r.parseInt = r.parseFrac = 0.0;
  }
}

void handleReceivedLine() {
  LiveReading& r = liveReading;
  const int n = std::clamp(r.rxLength, 0, static_cast<int>(rxLineMax));
  r.lineReceived = 1;
  // Decided before the reply parser splits the buffer in place.
  if (!isReplyLine(std::string_view(r.rxBuffer.data(), static_cast<std::size_t>(n)))) {
    r.replyReceived = 1;
    parseReadingLine(r.rxBuffer.data(), n);
  }
  if (pendingCommands.pendingStop == 0) linkProcessReply();
}

namespace {

// The line being received: what has come of it since the last line was handed over.
struct ReceiveLine {
  std::array<char, rxLineMax> bytes{};
  int length = 0;
  int port = 0;            // the port its characters came from
  double since = 0.0;      // Timer() when its first character was read
  bool deferred = false;   // the rest waits for a posted call from the event loop
  bool running = false;    // a receive pass is on the stack
  ReceivedLineHook hook = nullptr;
};
ReceiveLine receiveLine;

void resetReceiveLine() {
  const ReceivedLineHook hook = receiveLine.hook;
  receiveLine = ReceiveLine{};
  receiveLine.hook = hook;
}

void handOver(ReceiveLine& in) {
  LiveReading& r = liveReading;
  const int length = in.length;
  in.length = 0;
  if (length == 0) return;  // a lone carriage return
  std::copy(in.bytes.begin(), in.bytes.begin() + length, r.rxBuffer.begin());
  r.rxLength = length;
  r.rxBuffer[static_cast<std::size_t>(length)] = '\0';
  handleReceivedLine();
  if (in.hook) in.hook(in.bytes.data(), length);  // the reply parser split rxBuffer
}

void receivePass(int portNumber);
void receiveLater(int portNumber, int, void*) {
  receiveLine.deferred = false;
  receivePass(portNumber);
}

// Takes what waits in the input queue without ever waiting for more: reads are never
// longer than what is there, so ComRdTerm stops early only at a carriage return.
void receivePass(int portNumber) {
  ReceiveLine& in = receiveLine;
  if (in.deferred && in.port == portNumber) return;  // the posted call goes on from here
  if (in.running) {         // a line's handler ran the event loop (a modal popup)
    PostComCallback(portNumber, 0.0, receiveLater, nullptr);
    return;
  }
  in.running = true;
  if (in.port != portNumber) {
    in.length = 0;
    in.deferred = false;
    in.port = portNumber;
  }
  const double timeout = comConfig::timeout;
  int lines = 0;
  while (lines < receiveLinesPerTurn) {
    const int waiting = GetInQLen(portNumber);
    if (waiting < 0) break;
    if (waiting == 0) {
      // Nothing more has come: a partial line whose time-out has passed is a line, unless
      // the device went away meanwhile (a line cut by an unplug is no line).
      if (in.length == 0 || Timer() - in.since < timeout) break;
      if (!vserial::isConnected(portNumber)) in.length = 0;
      handOver(in);
      ++lines;
      continue;
    }
    const int room = static_cast<int>(rxLineMax) - in.length;
    const int want = waiting < room ? waiting : room;
    const int n = ComRdTerm(portNumber, in.bytes.data() + in.length, static_cast<std::size_t>(want), carriageReturn);
    if (n < 0 || n > want) break;
    if (in.length == 0 && n > 0) in.since = Timer();
    in.length += n;
    if (n < want || in.length == static_cast<int>(rxLineMax)) {
      handOver(in);
      ++lines;
    }
  }
  if (lines >= receiveLinesPerTurn && GetInQLen(portNumber) > 0) {
    in.deferred = PostComCallback(portNumber, 0.0, receiveLater, nullptr) == 0;
  } else if (in.length > 0) {
    const double left = in.since + timeout - Timer();
    PostComCallback(portNumber, left > 0.0 ? left : 0.0, receiveLater, nullptr);
  }
  in.running = false;
}

}  // namespace

void comReceiveCallBack(int portNumber, int /*eventMask*/, void* /*callbackData*/) { receivePass(portNumber); }

void flushReceiveLine() {
  receiveLine.length = 0;
  receiveLine.deferred = false;
}

void setReceivedLineHook(ReceivedLineHook hook) { receiveLine.hook = hook; }
