// Text bytes in UTF-8 or Latin-1: one decoding for every place that shows a text, and cuts
// that never split a UTF-8 letter (the bounded text type, the C-buffer copies, formatting).
#include "common/fixedstring.h"
#include "common/utf8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(Utf8Decode, ValidUtf8AsItIsAnythingElseAsLatin1) {
  struct Case {
    const char* what;
    std::string in, out;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"ASCII", "Records", "Records"},
      {"UTF-8", "Zur\xc3\xbc" "cksetzen", "Zur\xc3\xbc" "cksetzen"},
      {"three- and four-byte letters", "\xe2\x82\xac \xf0\x9f\x8c\xa1", "\xe2\x82\xac \xf0\x9f\x8c\xa1"},
      {"Latin-1", "Datens\xe4tze", "Datens\xc3\xa4tze"},
      {"Latin-1 capital", "\xdc" "bernehmen", "\xc3\x9c" "bernehmen"},
      // One byte that is not UTF-8 makes the whole text Latin-1, a valid pair in it too.
      {"mixed", "\xfc \xc3\xa4", "\xc3\xbc \xc3\x83\xc2\xa4"},
      {"cut letter", "Zur\xc3", "Zur\xc3\x83"},
      {"overlong", "\xc0\xaf", "\xc3\x80\xc2\xaf"},
      {"surrogate", "\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80"},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\xc3\xb4\xc2\x90\xc2\x80\xc2\x80"},
      {"the program's Big5 question mark", "recover it\xa1\x48", "recover it\xef\xbc\x9f"},
      {"Big5 bytes inside a Latin-1 text stay Latin-1", "\xa1\x48ola \xe9", "\xc2\xa1Hola \xc3\xa9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(utf8::decode(c.in), c.out);
    EXPECT_TRUE(utf8::isValid(utf8::decode(c.in)));
  }
}

TEST(Utf8Cut, NeverInsideALetter) {
  struct Case {
    const char* what;
    std::string in;
    std::size_t max, kept;
  };
  const Case cases[] = {
      {"fits", "abc", 5, 3},
      {"ASCII cut", "abcdef", 4, 4},
      {"two-byte letter split", "Zur\xc3\xbc" "ck", 4, 3},
      {"two-byte letter whole", "Zur\xc3\xbc" "ck", 5, 5},
      {"three-byte letter, one byte in", "a\xe2\x82\xac" "b", 2, 1},
      {"three-byte letter, two bytes in", "a\xe2\x82\xac" "b", 3, 1},
      {"four-byte letter, three bytes in", "a\xf0\x9f\x8c\xa1", 4, 1},
      {"a letter at the very start", "\xc3\xbc", 1, 0},
      {"Latin-1 bytes are cut where they fall", "Zur\xfc" "ck", 4, 4},
      {"a lone continuation byte is no letter", "ab\x80\x80" "c", 3, 3},
      {"a lead byte without its letter", "ab\xc3" "c", 3, 3},
      {"nothing fits", "abc", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(utf8::cutLength(c.in, c.max), c.kept);
  }
  // Whatever the room, a valid text stays valid and loses at most one letter's bytes.
  const std::string text = "Zur\xc3\xbc" "cksetzen \xc3\xb6 \xe2\x82\xac\xf0\x9f\x8c\xa1x";
  for (std::size_t max = 0; max <= text.size() + 1; ++max) {
    SCOPED_TRACE(max);
    const std::size_t n = utf8::cutLength(text, max);
    EXPECT_LE(n, max);
    EXPECT_GE(n + 3, std::min(max, text.size()));
    EXPECT_TRUE(utf8::isValid(std::string_view(text).substr(0, n)));
  }
}

TEST(Utf8Cut, BoundedTextsAndBuffersCutBeforeTheLetter) {
  // A 15-character button word: "Zurücksetzen ö" is 16 bytes.
  FixedString<15> word("Zur\xc3\xbc" "cksetzen \xc3\xb6");
  EXPECT_EQ(word.view(), "Zur\xc3\xbc" "cksetzen ");
  FixedString<15> latin1("Zur\xfc" "cksetzen \xf6\xf6\xf6");
  EXPECT_EQ(latin1.size(), 15u);
  FixedString<6> appended("abcd");
  appended.append("\xc3\xa4\xc3\xa4");
  EXPECT_EQ(appended.view(), "abcd\xc3\xa4");
  appended.append("\xc3\xa4");  // no room left for a whole letter
  EXPECT_EQ(appended.view(), "abcd\xc3\xa4");

  char buf[8];
  std::memset(buf, 'x', sizeof buf);
  utf8::formatCut(buf, sizeof buf, "%d %s", 12, "\xc3\xa4\xc3\xa4\xc3\xa4");
  EXPECT_STREQ(buf, "12 \xc3\xa4\xc3\xa4");
  utf8::formatCut(buf, sizeof buf, "%s", "short");
  EXPECT_STREQ(buf, "short");
  utf8::formatCut(buf, 1, "%s", "\xc3\xa4");
  EXPECT_STREQ(buf, "");
}

}  // namespace
