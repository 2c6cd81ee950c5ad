// The reply tokenizer, the field conversions and the dispatcher, over plain lines.
#include "core/replyline.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// Every request until the line's end: a token, or nullopt for "no token".
std::vector<std::optional<std::string>> tokensOf(std::string text, bool withNul = true) {
  // Without the NUL, only the span's end can stop the scan, which StorageWithoutNulEndsAtItsEdge
  // relies on.
  std::vector<char> storage(text.begin(), text.end());
  if (withNul) storage.push_back('\0');
  ReplyScan scan;
  scan.line = storage;
  std::vector<std::optional<std::string>> out;
  // Only the first call restarts the scan at the line's start; later calls go on from where the
  // last one stopped.
  bool restart = true;
  // The guard ends the test after 1000 calls if endOfBuf is never set, instead of hanging.
  for (int guard = 0; guard < 1000; ++guard) {
    std::string_view t;
    bool have = nextToken(scan, restart, t);
    restart = false;
    // A call with no token is recorded as nullopt, e.g. the empty field between two blanks.
    if (have) out.emplace_back(std::string(t)); else out.emplace_back(std::nullopt);
    // The call that reaches the end is still recorded, so a trailing blank shows as a final empty
    // field.
    if (scan.endOfBuf) break;
  }
  return out;
}

using Tokens = std::vector<std::optional<std::string>>;
// Shorthand for "no token" in the expected lists.
const std::nullopt_t none = std::nullopt;

// Each delimiter ends a field, so two in a row make an empty one: "a\t\r\nb" gives two empty
// fields between a and b. A token keeps at most 23 characters: in a 30-character word the 24th is
// lost and the remaining 6 become the next token.
TEST(NextToken, SplitsAsTheWireFormatSays) {
  const std::string t23 = "ABCDEFGHIJKLMNOPQRSTUVW";
  struct Case { const char* name; std::string line; Tokens want; };
  const std::vector<Case> cases = {
      {"one blank", "m 2000", {"m", "2000"}},
      {"two blanks make an empty field", "m  2000", {"m", none, "2000"}},
      {"every delimiter kind", "a\t\r\nb", {"a", none, none, "b"}},
      {"trailing blank", "a ", {"a", none}},
      {"empty line", "", {none}},
      {"leading line feed", "\nm", {none, "m"}},
      {"30 characters: 23, one lost, 6", t23 + "X" + "YZ1234", {t23, "YZ1234"}},
      {"exactly 23 at the end ends the line", t23, {t23}},
      {"24 at the end: the NUL is not the 24th", t23 + "X", {t23, none}},
      {"23 then a blank", t23 + " z", {t23, "z"}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "case " << i << ": " << cases[i].name);
    EXPECT_EQ(tokensOf(cases[i].line), cases[i].want);
  }
}

// The storage's end ends the last token just as a NUL would; a trailing blank still yields one
// empty field.
TEST(NextToken, StorageWithoutNulEndsAtItsEdge) {
  EXPECT_EQ(tokensOf("abc", false), (Tokens{"abc"}));
  EXPECT_EQ(tokensOf("ab ", false), (Tokens{"ab", none}));
  EXPECT_EQ(tokensOf(std::string(23, 'x'), false), (Tokens{std::string(23, 'x')}));
  EXPECT_EQ(tokensOf("", false), (Tokens{none}));
}

// The delimiter after each token is overwritten with NUL in the caller's buffer, so the line
// changes as it is scanned and each token is a C string in place.
TEST(NextToken, OverwritesTheTerminatorInPlace) {
  char line[] = "i ROOM1 41674";
  ReplyScan scan;
  scan.line = std::span<char>(line, sizeof line);
  std::string_view t;
  ASSERT_TRUE(nextToken(scan, true, t));
  EXPECT_EQ(line[1], '\0');
  ASSERT_TRUE(nextToken(scan, false, t));
  EXPECT_STREQ(line + 2, "ROOM1");
}

// Both letter cases count; any other character is 0, not an error.
TEST(Conversions, Hex2Dec) {
  struct Case { char c; int want; };
  for (Case k : {Case{'0', 0}, {'9', 9}, {'A', 10}, {'F', 15}, {'a', 10}, {'f', 15}, {'g', 0},
                 {'G', 0}, {'-', 0}, {' ', 0}, {'\xff', 0}})
    EXPECT_EQ(hex2Dec(k.c), k.want) << "char " << int(k.c);
}

// An optional sign, then digits up to the first non-digit; beyond the 32-bit range the value
// saturates: "2147483648" gives INT32_MAX and "-2147483649" gives INT32_MIN.
TEST(Conversions, DecimalSaturatesAtThe32BitLimits) {
  struct Case { const char* text; int32_t want; };
  const Case cases[] = {
      {"215", 215}, {"-5", -5}, {"+7", 7}, {"12ab", 12}, {"abc", 0}, {"-", 0}, {"--1", 0},
      {"2147483647", INT32_MAX}, {"2147483648", INT32_MAX}, {"99999999999999999999999", INT32_MAX},
      {"-2147483648", INT32_MIN}, {"-2147483649", INT32_MIN}, {"-99999999999999999999999", INT32_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(decimalValue(c.text), c.want) << c.text;
}

// Each of up to four characters is a hex digit, and a non-hex character counts as 0 instead of
// stopping the number: "1G" is 1 * 16 + 0 = 0x10 and "-1" is 0 * 16 + 1; a fifth character is
// dropped.
TEST(Conversions, HexReadsAtMostFourCharacters) {
  struct Case { const char* text; uint32_t want; };
  const Case cases[] = {
      {"0135", 0x135}, {"A2C0", 0xA2C0}, {"a2c0", 0xA2C0}, {"ABCDE", 0xABCD}, {"1G", 0x10},
      {"FFFF", 0xFFFF}, {"zz", 0}, {"-1", 0x01},
  };
  for (const Case& c : cases) EXPECT_EQ(hexValue(c.text), c.want) << c.text;
}

// Hexadecimal forms read as 0, and out-of-range exponents saturate: 1e999 gives the largest double
// rather than infinity, and 1e-999 gives 0.
TEST(Conversions, RealReadsDecimalForms) {
  struct Case { const char* text; double want; };
  const Case cases[] = {{"1.2", 1.2}, {"3", 3.0}, {".5", 0.5}, {"5.", 5.0}, {"-2.5e1", -25.0},
                        {"5e", 5.0}, {"abc", 0.0}, {"", 0.0}, {"0x10", 0.0}, {"1e999", 1.7976931348623157e308},
                        {"1e-999", 0.0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(realValue(c.text), c.want) << c.text;
}

// A match needs the whole token and the same case; the result is 1 or 0.
TEST(Conversions, KeywordsMatchExactlyAndWithCase) {
  EXPECT_EQ(lookupCommand("v", "v"), 1);
  EXPECT_EQ(lookupCommand("vx", "v"), 0);
  EXPECT_EQ(lookupCommand("V", "v"), 0);
  EXPECT_EQ(lookupCommand(">", ">"), 1);
}

// Only the first token after leading delimiters decides, and it must be a keyword exactly. A NUL
// ends the line, so "\0i ROOM1" is empty, while in "i\0x" it only ends the word "i".
TEST(ReplyLine, TheFirstWordDecides) {
  const struct { const char* name; std::string line; bool reply; } cases[] = {
      {"identity", "i ROOM1 41674V1.2", true},
      {"settings", "m 2000 10 M 0135 A2C0 3", true},
      {"record", "d 215 456", true},
      {"real-time value", "v 215 456", true},
      {"prompt alone", ">", true},
      {"keyword alone", "i", true},
      {"after a line feed (CR LF)", "\ni ROOM1 41674V1.2", true},
      {"after blanks and a tab", "  \td 215", true},
      {"reading line", "ZAN41617 T 23.5c R 45.6%", false},
      {"keyword later in the line", "ZAN41617 T 23.5c d 215", false},
      {"keyword with more letters", "id ROOM1", false},
      {"upper case", "V 215 456", false},
      {"empty", "", false},
      {"delimiters only", " \r\n\t", false},
      {"a NUL ends the line first", std::string("\0i ROOM1", 8), false},
      {"a NUL ends the word", std::string("i\0x", 3), true},
  };
  for (const auto& c : cases) EXPECT_EQ(isReplyLine(c.line), c.reply) << c.name;
}

// ---------------------------------------------------------------------------------------
// The dispatcher with counting handlers.

struct Calls {
  // Calls per handler, reset by each parse.
  int id = 0, device = 0, settings = 0, record = 0, value = 0;
  // Snapshot of the two values at each record call, taken through observed.
  std::vector<std::pair<int32_t, int32_t>> records;  // eValue, eValueRh at each record
};
Calls calls;
// Points at the state being parsed, so the record handler sees the values as they are at its call;
// null outside a parse.
MeterState* observed = nullptr;
// The tests read these handlers as id, device, settings, record and value, in that order.
const ReplyHandlers counting{
    [] { ++calls.id; }, [] { ++calls.device; }, [] { ++calls.settings; },
    [] { ++calls.record; calls.records.emplace_back(observed->eValue, observed->eValueRh); },
    [] { ++calls.value; }};

// Clears the counts, NUL-terminates a copy of the text and runs the dispatcher on a copy of start,
// so tests can seed earlier field values.
MeterState parse(const std::string& text, MeterState start = MeterState{}) {
  calls = Calls{};
  std::vector<char> storage(text.begin(), text.end());
  storage.push_back('\0');
  ReplyScan scan;
  scan.line = storage;
  MeterState m = start;
  observed = &m;
  eiPaser(scan, m, counting);
  observed = nullptr;
  return m;
}

// The start time joins two four-digit hex fields: 0x0135 (309) * 65536 + 0xA2C0 (41664) =
// 20292288.
TEST(Dispatcher, SettingsReplyAsInTheExample) {
  MeterState m = parse("m 2000 10 M 0135 A2C0 3");
  EXPECT_EQ(calls.settings, 1);
  EXPECT_EQ(m.eLength, 2000);
  EXPECT_EQ(m.eSampleRate, 10);
  EXPECT_EQ(m.eUnit, 'M');
  EXPECT_EQ(m.eSampleTime, 20292288u);
  EXPECT_EQ(m.eSampleSensor, 3);
}

// The empty field moves every later field one place: eUnit takes the first character of "10", the
// high half reads "M" as 0, and the sensor reads "A2C0" as a decimal, which gives 0.
TEST(Dispatcher, TwoBlanksShiftTheSettingsFields) {
  MeterState m = parse("m  2000 10 M 0135 A2C0 3");
  EXPECT_EQ(calls.settings, 1);
  EXPECT_EQ(m.eLength, 0);
  EXPECT_EQ(m.eSampleRate, 2000);
  EXPECT_EQ(m.eUnit, '1');
  EXPECT_EQ(m.eSampleTime, 0x135u);  // high from "M" (0), low from "0135"
  EXPECT_EQ(m.eSampleSensor, 0);     // "A2C0" read as a decimal
}

// Fields missing from a short reply are zeroed, not kept from the state before, and the handler is
// still called; a bare "i" calls both the id and the device handler with empty texts.
TEST(Dispatcher, CutShortRepliesStillCallTheirHandlers) {
  MeterState before;
  before.eSampleRate = 9; before.eUnit = 'I'; before.eSampleTime = 7; before.eSampleSensor = 3;
  before.eValue = 11; before.eValueRh = 12;
  MeterState m = parse("m 2000", before);
  EXPECT_EQ(calls.settings, 1);
  EXPECT_EQ(m.eLength, 2000);
  EXPECT_EQ(m.eSampleRate, 0);
  EXPECT_EQ(m.eUnit, 0);
  EXPECT_EQ(m.eSampleTime, 0u);
  EXPECT_EQ(m.eSampleSensor, 0);

  m = parse("v", before);
  EXPECT_EQ(calls.value, 1);
  EXPECT_EQ(m.eValue, 0);
  EXPECT_EQ(m.eValueRh, 0);

  m = parse("i", before);
  EXPECT_EQ(calls.id, 1);
  EXPECT_EQ(calls.device, 1);
  EXPECT_EQ(m.eId, "");
  EXPECT_EQ(m.eDeviceName, "");
}

// Four characters make each half: "ABCDE" gives 0xABCD, "1G" gives 0x10, and FFFF FFFF fills all
// 32 bits.
TEST(Dispatcher, HexadecimalStartTimeFields) {
  EXPECT_EQ(parse("m 1 1 M ABCDE 1G 3").eSampleTime, 0xABCDu * 65536u + 0x10u);
  EXPECT_EQ(parse("m 1 1 M a2c0 A2C0 3").eSampleTime, 0xA2C0u * 65536u + 0xA2C0u);
  EXPECT_EQ(parse("m 1 1 M FFFF FFFF 3").eSampleTime, 0xFFFFFFFFu);
}

// The sensor mask decides the fields of a record: 3 reads value and humidity, 2 only humidity, 1
// only the value. A field not read keeps its earlier value, and two records on one line call the
// handler twice with their own values.
TEST(Dispatcher, RecordFieldsFollowTheSensorMask) {
  MeterState start;
  start.eSampleSensor = 3;
  parse("d 215 456 d 216 455", start);
  EXPECT_EQ(calls.record, 2);
  EXPECT_EQ(calls.records, (std::vector<std::pair<int32_t, int32_t>>{{215, 456}, {216, 455}}));

  start.eSampleSensor = 2;
  start.eValue = 77;
  MeterState m = parse("d 456", start);
  EXPECT_EQ(calls.record, 1);
  EXPECT_EQ(m.eValue, 77);
  EXPECT_EQ(m.eValueRh, 456);

  start.eSampleSensor = 1;
  start.eValueRh = 88;
  m = parse("d 215 999", start);  // the 999 is no keyword: skipped
  EXPECT_EQ(m.eValue, 215);
  EXPECT_EQ(m.eValueRh, 88);
}

// None of these lines starts with an exact keyword, so no handler runs and eCmd stays 0; a lone
// ">" sets eCmd.
TEST(Dispatcher, WhatIsNoReply) {
  struct Case { const char* line; };
  for (const char* line : {"V 215 456", "vx 215 456", "41674 T23.5 H45.6", "", "   ", "MI 1 2", "D"}) {
    MeterState m = parse(line);
    EXPECT_EQ(calls.id + calls.settings + calls.record + calls.value, 0) << line;
    EXPECT_EQ(m.eCmd, 0) << line;
  }
  MeterState m = parse(">");
  EXPECT_EQ(m.eCmd, '>');
}

// The id keeps 23 characters and the device name 15: "41674V1.2345678" is 15 long.
TEST(Dispatcher, IdentityReplyAndLongNames) {
  MeterState m = parse("i ROOM1 41674V1.2");
  EXPECT_EQ(m.eId, "ROOM1");
  EXPECT_EQ(m.eDeviceName, "41674V1.2");
  EXPECT_EQ(m.eCmd, 'i');

  m = parse("i " + std::string(23, 'a') + " 41674V1.2345678901234567");
  EXPECT_EQ(m.eId, std::string(23, 'a'));
  EXPECT_EQ(m.eDeviceName, "41674V1.2345678");  // 15 characters kept
}

// Unlike isReplyLine, the dispatcher finds a keyword after other text; numbers beyond 32 bits
// saturate here as in decimalValue.
TEST(Dispatcher, RepliesAfterOtherTextAndNumbersBeyond32Bits) {
  MeterState m = parse("41674 T23.5 v 99999999999 -99999999999");
  EXPECT_EQ(calls.value, 1);
  EXPECT_EQ(m.eValue, INT32_MAX);
  EXPECT_EQ(m.eValueRh, INT32_MIN);
  m = parse("m 99999999999 -99999999999 M 0 0 99999999999");
  EXPECT_EQ(m.eLength, INT32_MAX);
  EXPECT_EQ(m.eSampleRate, INT32_MIN);
  EXPECT_EQ(m.eSampleSensor, INT32_MAX);
}

// Random lines up to 512 bytes without a NUL, alternating between raw bytes and the reply
// alphabet, with each sensor mask from 0 to 3 so that every record path runs.
TEST(Dispatcher, AnyBytesUpTo512NeverLeaveTheLine) {
  std::mt19937 rng(12345);
  const char alphabet[] = "imdv> \t\r\n0123456789ABCDEFabcdefG-+.V";
  for (int round = 0; round < 3000; ++round) {
    std::size_t len = rng() % 513;
    // Exactly-sized storage, so any read or write past it is caught by the sanitizer.
    std::vector<char> storage(len);
    for (char& c : storage)
      c = (round % 2) ? static_cast<char>(rng() & 0xFF) : alphabet[rng() % (sizeof alphabet - 1)];
    ReplyScan scan;
    scan.line = storage;
    MeterState m;
    m.eSampleSensor = static_cast<int32_t>(rng() % 4);
    calls = Calls{};
    observed = &m;
    eiPaser(scan, m, counting);
    observed = nullptr;
    // Every run must end at the buffer's end, with mLast never past the line's length.
    EXPECT_EQ(scan.endOfBuf, 1);
    EXPECT_LE(scan.mLast, len);
  }
}

}  // namespace
