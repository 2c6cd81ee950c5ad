// Files by handle, ReadLine and Scan.
#include "platform/fileio/formatio.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string writeTemp(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
  return name;
}

std::vector<std::string> readAll(const std::string& path, int maxBytes, std::vector<int>* results = nullptr) {
  std::vector<std::string> lines;
  int fh = CVI_OpenFile(path.c_str(), fileMode::readOnly, fileAction::openOnly, fileType::ascii);
  EXPECT_GT(fh, 0);
  char buf[80];
  for (;;) {
    int n = ReadLine(fh, buf, maxBytes);
    if (results) results->push_back(n);
    if (n < 0) break;
    EXPECT_EQ(static_cast<std::size_t>(n), std::string(buf, n).size());
    lines.emplace_back(buf, n);
  }
  EXPECT_EQ(CVI_CloseFile(fh), 0);
  return lines;
}

class FormatIo : public ::testing::Test {
 protected:
  void TearDown() override { resetFormatIo(); }
};

TEST_F(FormatIo, OpenFailsForMissingFileAndDirectory) {
  EXPECT_LT(CVI_OpenFile("no-such-file.txt", fileMode::readOnly, fileAction::openOnly, fileType::ascii), 0);
  EXPECT_LT(CVI_OpenFile(".", fileMode::readOnly, fileAction::openOnly, fileType::ascii), 0);
  EXPECT_LT(CVI_OpenFile("", fileMode::readOnly, fileAction::openOnly, fileType::ascii), 0);
  EXPECT_LT(CVI_OpenFile(nullptr, fileMode::readOnly, fileAction::openOnly, fileType::ascii), 0);
  EXPECT_EQ(CVI_CloseFile(7), -1);
  char buf[8];
  EXPECT_EQ(ReadLine(7, buf, 5), -1);
}

TEST_F(FormatIo, WriteModesCreateOpenOnlyKeepsContent) {
  writeTemp("keep.txt", "abc\n");
  int fh = CVI_OpenFile("keep.txt", fileMode::writeOnly, fileAction::openOnly, fileType::ascii);
  ASSERT_GT(fh, 0);
  char buf[8];
  EXPECT_EQ(ReadLine(fh, buf, 5), -1);  // write-only handle
  CVI_CloseFile(fh);
  EXPECT_EQ(readAll("keep.txt", 78), std::vector<std::string>{"abc"});
  fh = CVI_OpenFile("fresh.txt", fileMode::writeOnly, fileAction::truncate, fileType::ascii);
  ASSERT_GT(fh, 0);
  CVI_CloseFile(fh);
  std::vector<int> r;
  EXPECT_TRUE(readAll("fresh.txt", 78, &r).empty());
  EXPECT_EQ(r, std::vector<int>{-2});
}

TEST_F(FormatIo, ReadLineCases) {
  struct Case {
    const char* name;
    std::string bytes;
    int max;
    std::vector<std::string> lines;
  };
  const std::string longLine(5000, 'x');
  const Case cases[] = {
      {"crlf", "ab\r\ncd\r\n", 78, {"ab", "cd"}},
      {"lf", "ab\ncd\n", 78, {"ab", "cd"}},
      {"last line without line feed", "ab\ncd", 78, {"ab", "cd"}},
      {"empty lines kept", "\r\n\nx\n", 78, {"", "", "x"}},
      {"lone carriage return stays", "a\rb\r\n", 78, {"a\rb"}},
      {"carriage return at the end of the file", "a\r", 78, {"a\r"}},
      {"cut at max, rest skipped", "abcdef\r\nxy\n", 3, {"abc", "xy"}},
      {"cut right before the carriage return", "abc\r\nxy", 3, {"abc", "xy"}},
      {"thousands of characters", longLine + "\r\nnext\r\n", 78, {longLine.substr(0, 78), "next"}},
      {"NUL bytes counted", std::string("a\0b\n", 4), 78, {std::string("a\0b", 3)}},
      {"binary", std::string("\xff\xfe\x00\x01\n\x80", 6), 78, {std::string("\xff\xfe\x00\x01", 4), "\x80"}},
      {"max larger than the buffer is held to it", std::string(200, 'y'), 500, {std::string(79, 'y')}},
      {"zero max", "abc\nd\n", 0, {"", ""}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    writeTemp("case.txt", cases[i].bytes);
    EXPECT_EQ(readAll("case.txt", cases[i].max), cases[i].lines);
  }
}

// Lines are read from blocks of the file: what a line is must not depend on where a block
// ends, inside a line, between a carriage return and its line feed, or right at a line feed.
TEST_F(FormatIo, ReadLineGivesTheSameLinesWhereverTheReadBlocksEnd) {
  constexpr std::size_t block = 64 * 1024;
  std::string bytes;
  std::vector<std::string> expected;
  auto add = [&](std::size_t length, const char* end) {
    std::string line(length, 'a');
    for (std::size_t i = 0; i < length; ++i) line[i] = static_cast<char>('a' + (bytes.size() + i) % 26);
    bytes += line + end;
    expected.push_back(line.substr(0, 78));
  };
  auto fillTo = [&](std::size_t at) {  // short lines up to `at` bytes
    while (bytes.size() + 12 < at) add(10, "\r\n");
    add(at - bytes.size() - 2, "\r\n");
  };
  fillTo(block - 1);
  add(0, "\r\n");  // the carriage return is the block's last byte, its line feed the next's first
  fillTo(2 * block - 40);
  add(100, "\n");  // a cut line across the end of a block
  fillTo(3 * block);
  add(5, "\n");  // starts a block
  add(3 * block, "\r\n");  // longer than a block
  add(77, "\r\n");
  add(78, "\r\n");
  add(79, "\r\n");
  add(6, "");  // the last line, without a line feed
  ASSERT_EQ(bytes.substr(block - 1, 2), "\r\n");
  writeTemp("blocks.txt", bytes);
  EXPECT_EQ(readAll("blocks.txt", 78), expected);
}

TEST_F(FormatIo, ReadLineReportsEndOfFileRepeatedly) {
  writeTemp("one.txt", "x\n");
  int fh = CVI_OpenFile("one.txt", fileMode::readOnly, fileAction::openOnly, fileType::ascii);
  char buf[80];
  EXPECT_EQ(ReadLine(fh, buf, 78), 1);
  EXPECT_EQ(ReadLine(fh, buf, 78), -2);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(ReadLine(fh, buf, 78), -2);
  CVI_CloseFile(fh);
  EXPECT_EQ(ReadLine(fh, buf, 78), -1);  // closed
}

TEST_F(FormatIo, BinaryFilesKeepTheCarriageReturn) {
  writeTemp("bin.txt", "ab\r\n");
  int fh = CVI_OpenFile("bin.txt", fileMode::readOnly, fileAction::openOnly, fileType::binary);
  char buf[80];
  EXPECT_EQ(ReadLine(fh, buf, 78), 3);
  EXPECT_STREQ(buf, "ab\r");
  CVI_CloseFile(fh);
}

TEST_F(FormatIo, HandlesRunOutWithoutHarm) {
  writeTemp("many.txt", "x\n");
  std::vector<int> handles;
  for (int i = 0; i < 100; ++i) {
    int fh = CVI_OpenFile("many.txt", fileMode::readOnly, fileAction::openOnly, fileType::ascii);
    if (fh < 0) break;
    handles.push_back(fh);
  }
  EXPECT_GE(handles.size(), 16u);
  EXPECT_LT(handles.size(), 100u);
  for (int fh : handles) EXPECT_EQ(CVI_CloseFile(fh), 0);
}

// Whether each line read ended in a line feed: only a last line that the file ends in
// without one did not (a copy cut short, a file still being written).
TEST_F(FormatIo, ReadLineTellsALastLineWithoutItsLineEnd) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<bool> ended;  // per line read
  };
  const Case cases[] = {
      {"whole lines", "ab\r\ncd\r\n", {true, true}},
      {"cut after a character", "ab\r\ncd", {true, false}},
      {"cut between CR and LF", "ab\r\ncd\r", {true, false}},
      {"cut right after a line end", "ab\r\n", {true}},
      {"one line, cut", "x", {false}},
      {"an empty last line with its end", "ab\n\n", {true, true}},
      {"cut line longer than the buffer", "ab\n" + std::string(300, 'z'), {true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeTemp("cut.txt", c.bytes);
    int fh = CVI_OpenFile("cut.txt", fileMode::readOnly, fileAction::openOnly, fileType::ascii);
    ASSERT_GT(fh, 0);
    char buf[80];
    std::vector<bool> ended;
    while (ReadLine(fh, buf, 78) >= 0) ended.push_back(LastLineEnded(fh));
    EXPECT_EQ(ended, c.ended);
    CVI_CloseFile(fh);
  }
  EXPECT_FALSE(LastLineEnded(7));  // no such handle
}

// A read that fails is an error, never the end of the file, and the handle reads nothing
// after it: the line where it failed and every later one give -1 with the system's error.
TEST_F(FormatIo, AFailedReadIsNeverTheEndOfTheFile) {
  writeTemp("five.txt", "1\n2\n3\n4\n5\n");
  for (int nth = 1; nth <= 6; ++nth) {
    SCOPED_TRACE("read " + std::to_string(nth) + " fails");
    int fh = CVI_OpenFile("five.txt", fileMode::readOnly, fileAction::openOnly, fileType::ascii);
    ASSERT_GT(fh, 0);
    readLineFaults::inject(nth, EIO);
    char buf[80];
    std::vector<int> results;
    for (int i = 0; i < 8; ++i) {
      errno = 0;
      results.push_back(ReadLine(fh, buf, 78));
      if (results.back() == -1) {
        EXPECT_EQ(errno, EIO);
      }
    }
    std::vector<int> expected(8, -1);
    for (int i = 0; i < nth - 1; ++i) expected[i] = i < 5 ? 1 : -2;
    EXPECT_EQ(results, expected);
    CVI_CloseFile(fh);
  }
  // The fault is used once: the next file reads whole.
  EXPECT_EQ(readAll("five.txt", 78).size(), 5u);
  // A read the system itself refuses (the process's own memory at address 0).
  int fh = CVI_OpenFile("/proc/self/mem", fileMode::readOnly, fileAction::openOnly, fileType::ascii);
  if (fh > 0) {
    char buf[80];
    errno = 0;
    EXPECT_EQ(ReadLine(fh, buf, 78), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(ReadLine(fh, buf, 78), -1);
    CVI_CloseFile(fh);
  }
}

// ---- Scan

TEST(Scan, IntegerConversions) {
  struct Case {
    const char* text;
    int count;
    int value;
  };
  const Case cases[] = {
      {"42", 1, 42},        {"  \t-7x", 1, -7},     {"+5", 1, 5},   {"007", 1, 7},
      {"", 0, 99},          {"abc", 0, 99},         {"-", 0, 99},   {"- 5", 0, 99},
      {"\n5", 0, 99},  // only blanks and tabs are white space
      {"99999999999", 1, 2147483647}, {"-99999999999", 1, -2147483647 - 1},
      {"2147483647", 1, 2147483647}, {"-2147483648", 1, -2147483647 - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int v = 99;
    EXPECT_EQ(Scan(c.text, "%d", &v), c.count);
    EXPECT_EQ(v, c.value);
  }
}

TEST(Scan, RealConversions) {
  struct Case {
    const char* text;
    int count;
    double value;
    const char* rest;  // what a following %s takes
  };
  const Case cases[] = {
      {"23.5c", 1, 23.5, "c"},   {" -1.25%", 1, -1.25, "%"}, {".5", 1, 0.5, nullptr},
      {"5.", 1, 5.0, nullptr},   {"1e3x", 1, 1000.0, "x"},    {"5e", 1, 5.0, "e"},
      {"5e+", 1, 5.0, "e+"},     {"5E-1", 1, 0.5, nullptr},   {"1000.0,ppm,", 1, 1000.0, ",ppm,"},
      {"0x10", 1, 0.0, "x10"},   {"inf", 0, 99.0, nullptr},   {"nan", 0, 99.0, nullptr},
      {".", 0, 99.0, nullptr},   {"+.e5", 0, 99.0, nullptr},  {"  456ppm\t", 1, 456.0, "ppm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double v = 99.0;
    char rest[16] = "unset";
    int n = Scan(c.text, "%f%s", &v, rest);
    EXPECT_EQ(n, c.count + (c.rest ? 1 : 0));
    EXPECT_DOUBLE_EQ(v, c.value);
    if (c.rest) {
      EXPECT_STREQ(rest, c.rest);
    }
  }
}

// Short decimal forms take a quicker way than the C library's conversion; every value must
// still come out bit for bit as the C library gives it.
TEST(Scan, RealsAreTheCLibrarysValuesBitForBit) {
  std::vector<std::string> texts = {
      "21.5", "-0.0", "0", "0.1", "0.3", "-999.9", "1000.0", "65535", ".5", "5.",
      "123456789012345", "1234567890123456", "12345678901234567890", "0.0000000000000000000001",
      "0.00000000000000000000001", "1e22", "9007199254740993", "00000000000000000012.5",
      "1.7976931348623157e308", "4.9e-324", "123456.789012345", "0.000123456789012345"};
  char text[32];
  for (int i = -20000; i <= 20000; i += 7) {
    std::snprintf(text, sizeof text, "%6.1f", i / 10.0);
    texts.push_back(text);
    std::snprintf(text, sizeof text, "%6.2f", i / 100.0);
    texts.push_back(text);
    std::snprintf(text, sizeof text, "%.6f", i / 3.0);
    texts.push_back(text);
  }
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    double v = 99.0;
    ASSERT_EQ(Scan(t.c_str(), "%f", &v), 1);
    const double want = std::strtod(t.c_str(), nullptr);
    EXPECT_EQ(std::memcmp(&v, &want, sizeof v), 0) << v << " against " << want;
  }
}

TEST(Scan, RealsOfAnyLength) {
  std::string digits = "1" + std::string(3000, '0') + ".5";
  double v = 0;
  EXPECT_EQ(Scan(digits.c_str(), "%f", &v), 1);
  EXPECT_TRUE(std::isinf(v));
  std::string tiny = "0." + std::string(3000, '0') + "1";
  EXPECT_EQ(Scan(tiny.c_str(), "%f", &v), 1);
  EXPECT_EQ(v, 0.0);
}

TEST(Scan, TextTokensAreCutToTheirCapacity) {
  char small[4] = "zzz";
  int after = 0;
  EXPECT_EQ(Scan("  ,%,abcdef 12", "%s%d", small, &after), 2);
  EXPECT_STREQ(small, ",%,");
  EXPECT_EQ(after, 12);
  FixedString<3> fixed;
  EXPECT_EQ(Scan("KMHX", "%s", &fixed), 1);
  EXPECT_EQ(fixed, "KMH");
  EXPECT_EQ(fixed.size(), 3u);
  char buf[8] = "keep";
  EXPECT_EQ(Scan(" \t ", "%s", buf), 0);
  EXPECT_STREQ(buf, "keep");
  ScanText t{buf, 2};
  EXPECT_EQ(Scan("xyz", "%s", t), 1);
  EXPECT_STREQ(buf, "x");
}

// One string may take several tokens of a pattern (the comma tokens of a record line): it
// holds the last one, with that one's length.
TEST(Scan, AStringThatTakesSeveralTokensKeepsTheLast) {
  FixedString<15> t;
  int n = 0;
  EXPECT_EQ(Scan("abcdefgh xy 5", "%s%s%d", &t, &t, &n), 3);
  EXPECT_EQ(t, "xy");
  EXPECT_EQ(t.size(), 2u);
  EXPECT_EQ(Scan("xy abcdefgh", "%s%s%d", &t, &t, &n), 2);
  EXPECT_EQ(t, "abcdefgh");
  EXPECT_EQ(t.size(), 8u);
  EXPECT_EQ(Scan("ab", "%s%s", &t, &t), 1);  // the second token is not there
  EXPECT_EQ(t, "ab");
  EXPECT_EQ(t.size(), 2u);
}

TEST(Scan, FirstFailureEndsTheScanAndLaterTargetsKeepTheirValues) {
  int a = 0, b = 77;
  double x = 5.5;
  char s[8] = "old";
  EXPECT_EQ(Scan("1 abc 2", "%d%d%f%s", &a, &b, &x, s), 1);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 77);
  EXPECT_DOUBLE_EQ(x, 5.5);
  EXPECT_STREQ(s, "old");
}

TEST(Scan, PatternAndTargetsMustAgree) {
  int a = 0;
  double x = 0;
  EXPECT_EQ(Scan("1 2", "%d%d", &a), 1);       // more conversions than targets
  EXPECT_EQ(Scan("1.5", "%d", &x), 0);         // wrong target type: nothing written
  EXPECT_DOUBLE_EQ(x, 0.0);
  EXPECT_EQ(Scan("7-8", "%d-%d", &a, &a), 2);  // literal characters match
  EXPECT_EQ(a, 8);
  EXPECT_EQ(Scan("7+8", "%d-%d", &a, &a), 1);
  EXPECT_EQ(Scan(nullptr, "%d", &a), 0);
  EXPECT_EQ(Scan("5", nullptr, &a), 0);
  EXPECT_EQ(Scan("5", "%", &a), 0);
  EXPECT_EQ(Scan("5", "%q", &a), 0);
}

TEST(Scan, RecordLinePatterns) {
  int no = 0;
  char date[16], time[16], unit[12], hunit[16], comma[16];
  double t = 0, h = 0, c = 0;
  EXPECT_EQ(Scan("    1\t2024-06-15\t08:30:00   \t  23.5c   45.6%    456ppm\t", "%d%s%s%f%s%f%s%f", &no, date,
                 time, &t, unit, &h, hunit, &c),
            8);
  EXPECT_EQ(no, 1);
  EXPECT_STREQ(date, "2024-06-15");
  EXPECT_STREQ(time, "08:30:00");
  EXPECT_DOUBLE_EQ(t, 23.5);
  EXPECT_STREQ(unit, "c");
  EXPECT_DOUBLE_EQ(h, 45.6);
  EXPECT_STREQ(hunit, "%");
  EXPECT_DOUBLE_EQ(c, 456);
  EXPECT_EQ(Scan("    2,\t2024-06-15 , 08:30:10 ,   23.5,f,  45.6,%,   456,ppm,", "%d%s%s%s%s%s%f%s%f%s%f", &no,
                 comma, date, comma, time, comma, &t, unit, &h, hunit, &c),
            11);
  EXPECT_EQ(no, 2);
  EXPECT_STREQ(comma, ",");
  EXPECT_STREQ(unit, ",f,");
  EXPECT_STREQ(hunit, ",%,");
}

}  // namespace
