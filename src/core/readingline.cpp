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
// - A line is a reading only when it sets a field: a field letter with at least one digit
//   in its integer or fraction window. Any other line (blanks, NUL or 0xFF bytes, text, a
//   letter that names no field) changes nothing, not even the model code, and gives no
//   sample: it would store the last reading again under a new time.
// - A line whose first word is a logger reply keyword (> i m d v, core/replyline.h) is a
//   reply, never a reading: "i ROOM1 41674V1.2" must not set the humidity from its R.
//
// Values are built in double arithmetic: integer digits left to right, fraction digits
// right to left (0.1 x (d1 + 0.1 x (d2 + ...))), then cut toward zero through a 32-bit
// integer where a quantity keeps 0.1 or 0.01 (saturated at the 32-bit bounds).
#include "core/readingline.h"

#include <cmath>
#include <cstdint>

LiveReading liveReading;

namespace {

constexpr int lastScannedPosition = 255;
constexpr int modelCodeMax = 10;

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

// Where the digits of the field at p stand: integer digits [start, intEnd), fraction
// digits [intEnd + 1, fracEnd).
struct FieldWindows {
  bool negative;
  int start;
  int intEnd;
  int fracEnd;
  int lastExamined;  // the position that ended the fraction digits
  bool hasDigits() const { return intEnd > start || fracEnd > intEnd + 1; }
};

FieldWindows windowsOf(const Line& line, int p) {
  FieldWindows w{};
  w.negative = line.at(p + 2) == '-';
  w.start = w.negative ? p + 3 : p + 2;
  w.intEnd = p + 11;  // the window's last position when every place holds a digit
  for (int k = w.start; k <= p + 11; ++k)
    if (!isDigit(line.at(k))) { w.intEnd = k; break; }
  w.fracEnd = w.intEnd + 10;
  w.lastExamined = w.intEnd + 10;
  for (int k = w.intEnd + 1; k <= w.intEnd + 10; ++k)
    if (!isDigit(line.at(k))) { w.fracEnd = w.lastExamined = k; break; }
  return w;
}

// Does the line set any field? Looks only; changes nothing.
bool setsAField(const Line& line) {
  for (int p = 0; p < line.length && p <= lastScannedPosition; ++p)
    if (isFieldLetter(line.at(p)) && windowsOf(line, p).hasDigits()) return true;
  return false;
}

// Parses the field whose letter stands at p and stores its value.
void parseField(const Line& line, int p, LiveReading& r) {
  const unsigned char letter = line.at(p);
  const FieldWindows w = windowsOf(line, p);
  const bool negative = w.negative;
  const int start = w.start;
  const int intEnd = w.intEnd;
  const int fracEnd = w.fracEnd;
  r.digitIndex = static_cast<uint8_t>(w.lastExamined);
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

bool parseReadingLine(const char* text, int length) {
  if (!text || length <= 0) return false;
  LiveReading& r = liveReading;
  const Line line{reinterpret_cast<const unsigned char*>(text), length};
  if (!setsAField(line)) return false;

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
  return true;
}
