// Reply tokenizer and keyword dispatcher: plain logic over the bytes of one line.
#include "core/replyline.h"

#include <array>
#include <charconv>
#include <limits>

MeterState meterState;

namespace {

// Keywords in the order they are compared, and the letter each stands for.
struct Keyword {
  std::string_view text;
  char letter;
};
// isCommand tries these in order and takes the first that the token matches. '>' has no decoder in
// replyKinds, so its token is recognized but no field is read for it.
constexpr std::array<Keyword, 5> keywords{{{">", '>'}, {"i", 'i'}, {"m", 'm'}, {"d", 'd'}, {"v", 'v'}}};

// The fields of each reply, decoded into the meter state, then its handlers.
void decodeId(ReplyScan& s, MeterState& m, const ReplyHandlers& h) {
  isString(s, m.eId);
  isString(s, m.eDeviceName);  // a longer name keeps its first 15 characters
  // Each handler is optional and is called only when set, after the fields are stored.
  if (h.onLoggerId) h.onLoggerId();
  if (h.onLoggerDevice) h.onLoggerDevice();
}

void decodeSettings(ReplyScan& s, MeterState& m, const ReplyHandlers& h) {
  m.eLength = isNumber(s);
  m.eSampleRate = isNumber(s);
  m.eUnit = isCharacter(s);
  // The high word is read in its own statement so that it comes from the earlier token; within one
  // expression the order of the two calls would be unspecified. Each part holds at most four hex
  // digits, so "1" and "2A30" give 65536 + 10800 = 76336.
  uint32_t high = isHexNumber(s);
  m.eSampleTime = high * 65536u + isHexNumber(s);
  m.eSampleSensor = isNumber(s);
  if (h.onLoggerSettings) h.onLoggerSettings();
}

void decodeRecord(ReplyScan& s, MeterState& m, const ReplyHandlers& h) {
  // A record reply's fields follow the sensor bits of the latest settings reply. A bit that is not
  // set reads no token, so the next field moves up.
  if (m.eSampleSensor & sensorBit::temperature) m.eValue = isNumber(s);
  if (m.eSampleSensor & sensorBit::humidity) m.eValueRh = isNumber(s);
  if (h.onLoggerRecord) h.onLoggerRecord();
}

void decodeValue(ReplyScan& s, MeterState& m, const ReplyHandlers& h) {
  m.eValue = isNumber(s);
  m.eValueRh = isNumber(s);
  if (h.onLoggerValue) h.onLoggerValue();
}

struct ReplyKind {
  char letter;
  void (*decode)(ReplyScan&, MeterState&, const ReplyHandlers&);
};
constexpr std::array<ReplyKind, 4> replyKinds{{
    {'i', decodeId}, {'m', decodeSettings}, {'d', decodeRecord}, {'v', decodeValue}}};

// Sets the scan's current token for the number readers; an empty or missing field makes them
// return 0.
bool obtain(ReplyScan& s) {
  std::string_view t;
  s.havePToken = nextToken(s, false, t);
  s.pToken = t;
  return s.havePToken;
}

}  // namespace

// ---------------------------------------------------------------------------------------

int delimits(ReplyScan& scan, char c) {
  switch (c) {
    // A NUL ends the token and also marks the end of the line, which stops later reads.
    case '\0': scan.endOfBuf = 1; return 1;
    case '\r': case '\n': case '\t': case ' ': return 1;
    default: return 0;
  }
}

bool nextToken(ReplyScan& scan, bool restart, std::string_view& token) {
  token = {};
  const std::size_t size = scan.line.size();
  if (restart) scan.mLast = 0;
  if (scan.endOfBuf) return false;
  // The end of the storage is the line's end, as its NUL would be.
  auto charAt = [&](std::size_t i) { return i < size ? scan.line[i] : '\0'; };

  scan.mPre = scan.mLast;
  // A run longer than maxTokenLength is cut there, and the rest becomes the next token.
  for (std::size_t n = 0; n < maxTokenLength; ++n) {
    if (delimits(scan, charAt(scan.mLast))) break;
    ++scan.mLast;
  }
  // Two delimiters in a row give an empty field: the position moves past one delimiter and the
  // caller gets false. In "a  b", the reader after "a" gets 0, and "b" goes to the reader after
  // that.
  if (scan.mLast == scan.mPre) {  // a delimiter here: an empty field
    if (!scan.endOfBuf) ++scan.mLast;
    return false;
  }
  token = std::string_view(scan.line.data() + scan.mPre, scan.mLast - scan.mPre);
  if (charAt(scan.mLast) == '\0') scan.endOfBuf = 1;
  // The delimiter is overwritten with a NUL and stepped over; at the end of the storage there is
  // nothing to overwrite.
  if (scan.mLast < size) {
    scan.line[scan.mLast] = '\0';
    ++scan.mLast;
  }
  return true;
}

int lookupCommand(std::string_view token, std::string_view keyword) {
  // The keyword is padded with NULs, so a longer token fails while a non-empty prefix of the
  // keyword matches; with these one-letter keywords that means an exact match.
  for (std::size_t i = 0; i < token.size(); ++i) {
    char k = i < keyword.size() ? keyword[i] : '\0';
    if (token[i] != k) return 0;
  }
  return token.empty() ? 0 : 1;
}

char isCommand(ReplyScan& scan) {
  std::string_view t;
  // istEvent, set by eiPaser, restarts the scan from the start of the line on the first call only.
  bool have = nextToken(scan, scan.istEvent != 0, t);
  scan.istEvent = 0;
  scan.havePToken = have;
  scan.pToken = t;
  if (!have) return 0;
  for (const Keyword& k : keywords)
    if (lookupCommand(t, k.text)) return k.letter;
  return 0;
}

int hex2Dec(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

int32_t decimalValue(std::string_view t) {
  std::size_t i = 0;
  bool negative = false;
  // Digits stop at the first non-digit: "12abc" gives 12 and "" gives 0. "3000000000" saturates to
  // INT32_MAX and "-3000000000" to INT32_MIN.
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  // Accumulate in 64 bits and stop growing once past the 32-bit range: saturate.
  constexpr int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t v = 0;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
    v = v * 10 + (t[i] - '0');
    if (v > limit) v = limit;
  }
  if (negative) return static_cast<int32_t>(-v);  // -limit is INT32_MIN exactly
  return v >= limit ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(v);
}

uint32_t hexValue(std::string_view t) {
  uint32_t v = 0;
  // Only the first four characters count, and a non-hex character adds 0: "12345" gives 0x1234,
  // which is 4660.
  for (std::size_t i = 0; i < t.size() && i < 4; ++i) v = v * 16 + static_cast<uint32_t>(hex2Dec(t[i]));
  return v;
}

double realValue(std::string_view t) {
  // Locale-free, and without the library's hexadecimal forms.
  std::size_t i = 0;
  bool negative = false;
  // The sign is taken here because from_chars accepts no leading "+". Text after the number is
  // ignored, so "12.5x" gives 12.5.
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  if (i < t.size() && t[i] == '-') return 0.0;  // from_chars would take a second sign
  double v = 0.0;
  auto r = std::from_chars(t.data() + i, t.data() + t.size(), v, std::chars_format::general);
  if (r.ec == std::errc::invalid_argument) return 0.0;
  if (r.ec == std::errc::result_out_of_range) {
    // Saturate: too large reads as the largest real, too small as 0.
    std::string_view rest = t.substr(i);
    std::size_t e = rest.find_first_of("eE");
    // Out of range with a negative exponent, as in "1e-400", reads as 0; "1e400" reads as the
    // largest double.
    bool tiny = e != std::string_view::npos && e + 1 < rest.size() && rest[e + 1] == '-';
    v = tiny ? 0.0 : std::numeric_limits<double>::max();
  }
  return negative ? -v : v;
}

int32_t isNumber(ReplyScan& scan) { return obtain(scan) ? decimalValue(scan.pToken) : 0; }
uint32_t isHexNumber(ReplyScan& scan) { return obtain(scan) ? hexValue(scan.pToken) : 0; }
char isCharacter(ReplyScan& scan) { return obtain(scan) ? scan.pToken[0] : '\0'; }
double isDouble(ReplyScan& scan) { return obtain(scan) ? realValue(scan.pToken) : 0.0; }

bool isReplyLine(std::string_view line) {
  // Unlike isCommand, this needs the first word to equal a keyword exactly: "> 12" is a reply
  // line, "id 5" is not.
  line = line.substr(0, line.find('\0'));
  const std::size_t start = line.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return false;
  const std::size_t end = line.find_first_of(" \t\r\n", start);
  const std::string_view word = line.substr(start, end == std::string_view::npos ? end : end - start);
  for (const Keyword& k : keywords)
    if (word == k.text) return true;
  return false;
}

void eiPaser(ReplyScan& scan, MeterState& state, const ReplyHandlers& handlers) {
  // Each call starts a fresh scan of scan.line. A line may hold several replies, and tokens that
  // are no command are read and passed over until the line ends.
  scan.istEvent = 1;
  scan.endOfBuf = 0;
  scan.mLast = scan.mPre = 0;
  while (!scan.endOfBuf) {
    state.eCmd = isCommand(scan);
    // An eCmd of 0 or '>' matches no decoder, and the loop moves on to the next token.
    for (const ReplyKind& k : replyKinds)
      if (k.letter == state.eCmd) {
        k.decode(scan, state, handlers);
        break;
      }
  }
}
