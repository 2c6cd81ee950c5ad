// INI reader: syntax cases as a table, then bad input (binary garbage, NULs, long lines,
// no final line end) and the handle rules.
#include "platform/ini/inifile.h"
#include "platform/fileio/strings.h"
#include "../../support/locales.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

// Bytes are written in binary so that CRs and NULs reach the file unchanged; the stream is closed
// when out is destroyed at return, before the caller reads the file back.
std::string writeFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return name;
}

// Reads `bytes` as a file and keeps the object for look-ups.
class Ini {
 public:
  // Every case without a name of its own reuses case.ini, which trunc empties first; the read
  // result is kept for the test to assert.
  explicit Ini(const std::string& bytes, const std::string& name = "case.ini") {
    h_ = Ini_New(1);
    result_ = Ini_ReadFromFile(h_, writeFile(name, bytes).c_str());
  }
  ~Ini() { Ini_Dispose(h_); }
  int result() const { return result_; }
  IniText handle() const { return h_; }
  // A result of 1 means found; any other result must also leave the pointer null, which is checked
  // here, so a failed lookup is returned as nullopt. The text is copied because the pointer points
  // into the object.
  std::optional<std::string> get(const char* section, const char* key) const {
    const char* v = nullptr;
    int r = Ini_GetPointerToRawString(h_, section, key, &v);
    if (r != 1) {
      EXPECT_EQ(v, nullptr);
      return std::nullopt;
    }
    return std::string(v);
  }
  int sections() const { return Ini_NumberOfSections(h_); }
  int items(const char* section) const { return Ini_NumberOfItems(h_, section); }

 private:
  IniText h_ = 0;
  int result_ = -1;
};

struct SyntaxCase {
  const char* what;
  std::string file;
  const char* section;
  const char* key;
  std::optional<std::string> expected;  // nullopt: no such item
};

// A line longer than 255 characters is cut to 255, so "k=" followed by these 255 x's keeps "k="
// and 253 x's.
const std::string s255(255, 'x');

// In the UTF-8 cases "k=" plus 252 y's leaves one byte of the 255, too few for the two-byte
// letter, so the whole letter is dropped; with 251 y's both bytes fit. Single Latin-1 bytes are
// simply cut at the 255th byte. The NUL case gives the string length 16 so that the embedded NUL
// is kept.
const std::vector<SyntaxCase> syntaxCases = {
    {"plain item", "[S]\nk=v\n", "S", "k", "v"},
    {"blanks around key and value", "[S]\n  k \t=\t v w  \n", "S", "k", "v w"},
    {"blanks around the whole section line", "  [S]  \nk=v\n", "S", "k", "v"},
    {"blanks inside the brackets dropped", "[ \tGen eral\t ]\nk=v\n", "Gen eral", "k", "v"},
    {"section name case", "[GeNeRaL]\nk=v\n", "general", "k", "v"},
    {"key case", "[S]\nDate Format=Y-M-D\n", "S", "DATE FORMAT", "Y-M-D"},
    {"blanks around the asked names", "[S]\nk=v\n", "  S\t", " k ", "v"},
    {"first = splits", "[S]\nk=a=b==c\n", "S", "k", "a=b==c"},
    {"quotes removed", "[S]\nk=\"  quoted value \"\n", "S", "k", "  quoted value "},
    {"empty quotes give the empty text", "[S]\nk=\"\"\n", "S", "k", ""},
    {"one quote stays", "[S]\nk=\"\n", "S", "k", "\""},
    {"open quote stays", "[S]\nk=\"abc\n", "S", "k", "\"abc"},
    {"quotes inside stay", "[S]\nk=a \"b\" c\n", "S", "k", "a \"b\" c"},
    {"no escape processing", "[S]\nk=C:\\data\\n\\t\n", "S", "k", "C:\\data\\n\\t"},
    {"empty value holds no item", "[S]\nk=\nk2=  \t\n", "S", "k", std::nullopt},
    {"empty key holds no item", "[S]\n=v\n", "S", "", std::nullopt},
    {"comment", "[S]\n;k=v\n", "S", ";k", std::nullopt},
    {"indented comment", "[S]\n \t; k=v\n", "S", "k", std::nullopt},
    {"semicolon inside a value is kept", "[S]\nk=a;b\n", "S", "k", "a;b"},
    {"line without =", "[S]\njust words\n", "S", "just words", std::nullopt},
    {"item before the first section", "k=v\n[S]\n", "S", "k", std::nullopt},
    {"first of two equal keys counts", "[S]\nk=1\nK = 2\n", "S", "k", "1"},
    {"section named twice is one", "[S]\na=1\n[T]\nb=2\n[s]\nc=3\n", "S", "c", "3"},
    {"same key in a repeated section: first", "[S]\na=1\n[S]\na=2\n", "S", "a", "1"},
    {"key in another section", "[S]\na=1\n[T]\n", "T", "a", std::nullopt},
    {"missing section", "[S]\na=1\n", "X", "a", std::nullopt},
    {"CR LF line ends", "[S]\r\nk=v\r\nj=w\r\n", "S", "j", "w"},
    {"lone CR line ends", "[S]\rk=v\rj=w\r", "S", "j", "w"},
    {"no final line end", "[S]\nk=last", "S", "k", "last"},
    {"255 characters kept", "[S]\nk=" + std::string(253, 'y') + "\n", "S", "k",
     std::string(253, 'y')},
    {"longer line cut to 255", "[S]\nk=" + s255 + "TAIL\nj=w\n", "S", "k", std::string(253, 'x')},
    {"line after a long one still read", "[S]\nk=" + s255 + s255 + "\nj=w\n", "S", "j", "w"},
    {"cut line loses its closing quote", "[S]\nk=\"" + s255 + "\"\n", "S", "k",
     "\"" + std::string(252, 'x')},
    {"NUL ends the readable part of a line", std::string("[S]\nk=ab\0cd\nj=w\n", 16), "S", "k",
     "ab"},
    {"section line cut by length is no section", "[" + s255 + "]\nk=v\n", "S", "k", std::nullopt},
    {"bracket without its end is no section", "[S]\n[T\nk=v\n", "S", "k", "v"},
    {"brackets with = after them is an item", "[S]\n[x]=y\n", "S", "[x]", "y"},
    {"tab counts as blank", "[S]\n\tk\t=\tv\t\n", "S", "k", "v"},
    {"other control characters are not blanks", "[S]\nk=\vv\n", "S", "k", "\vv"},
    {"byte-order mark before the first section", "\xef\xbb\xbf[General]\r\nk=v\r\n", "General", "k", "v"},
    {"byte-order mark further on is text", "[S]\n\xef\xbb\xbfk=v\n", "S", "\xef\xbb\xbfk", "v"},
    {"cut before a UTF-8 letter that does not fit", "[S]\nk=" + std::string(252, 'y') + "\xc3\xbcz\n", "S", "k",
     std::string(252, 'y')},
    {"UTF-8 letter that fits is kept", "[S]\nk=" + std::string(251, 'y') + "\xc3\xbcz\n", "S", "k",
     std::string(251, 'y') + "\xc3\xbc"},
    {"Latin-1 bytes cut at 255", "[S]\nk=" + std::string(252, 'y') + "\xfc\xfc\n", "S", "k",
     std::string(252, 'y') + "\xfc"},
};

// Each case is written to its own file and must read with result 0, however odd the content; only
// the lookup result differs from case to case.
TEST(IniSyntax, TableOfCases) {
  for (std::size_t i = 0; i < syntaxCases.size(); ++i) {
    const SyntaxCase& c = syntaxCases[i];
    SCOPED_TRACE(testing::Message() << "case " << i << ": " << c.what);
    Ini ini(c.file);
    ASSERT_EQ(ini.result(), 0);
    EXPECT_EQ(ini.get(c.section, c.key), c.expected);
  }
}

// Section and key names match on ASCII letters whatever the desktop's locale.
TEST(IniSyntax, NamesMatchUnderADotlessILocale) {
  Ini ini("[INFO]\nLIST=1\n[commands]\nexit=Quit\n");
  ASSERT_EQ(ini.result(), 0);
  // ASSERT_TRUE confirms the Turkish ctype is really in force, so a pass cannot come from the
  // default locale; the file was read earlier, so what is tested is matching at lookup time.
  for (const vt::TurkishLocale& l : vt::turkishLocales) {
    vt::ScopedCType ctype(l.input, l.charmap);
    ASSERT_TRUE(vt::turkishInForce(ctype));
    SCOPED_TRACE(ctype.name());
    EXPECT_EQ(ini.get("info", "list"), "1");
    EXPECT_EQ(ini.get("COMMANDS", "EXIT"), "Quit");
    EXPECT_EQ(ini.get("\xc4\xb0NFO", "LIST"), std::nullopt) << "a dotted capital I is no I";
    EXPECT_EQ(CompareStrings("INFO", 0, "info", 0, 0), 0);
  }
}

// [General] and [general] are one section, so there are 2 sections; the orphan line comes before
// any section; b= is empty, A repeats a, and c="" counts with its empty text, which leaves a, c
// and d.
TEST(IniSyntax, CountsSectionsAndItems) {
  Ini ini(
      "; header comment\n"
      "orphan=1\n"
      "[General]\n"
      "a=1\n"
      "b=\n"        // no item
      "A=2\n"       // same key as a
      "c=\"\"\n"    // an item with the empty text
      "[Empty]\n"
      "; nothing\n"
      "[general]\n"
      "d=4\n");
  ASSERT_EQ(ini.result(), 0);
  EXPECT_EQ(ini.sections(), 2);
  EXPECT_EQ(ini.items("GENERAL"), 3);  // a, c, d
  EXPECT_EQ(ini.items("Empty"), 0);
  EXPECT_EQ(ini.items("missing"), 0);
}

// Files that are empty, hold only blank lines, comments, items before any header, or a lone
// byte-order mark all read with success and no sections.
TEST(IniSyntax, EmptyAndCommentOnlyFilesHaveNoSections) {
  for (const char* file : {"", "\n\n", "; only\n  ; comments\r\n", "k=v\nno section\n", "\xef\xbb\xbf",
                           "\xef\xbb\xbf; only a comment\n"}) {
    SCOPED_TRACE(file);
    Ini ini(file);
    EXPECT_EQ(ini.result(), 0);
    EXPECT_EQ(ini.sections(), 0);
  }
}

// A missing file, a folder, an empty path and a null path each fail with a negative result and
// leave no sections.
TEST(IniRead, MissingFileOrFolderFails) {
  IniText h = Ini_New(1);
  EXPECT_LT(Ini_ReadFromFile(h, "no-such-file.ini"), 0);
  EXPECT_LT(Ini_ReadFromFile(h, "."), 0);  // a folder is not a file
  EXPECT_LT(Ini_ReadFromFile(h, ""), 0);
  EXPECT_LT(Ini_ReadFromFile(h, nullptr), 0);
  EXPECT_EQ(Ini_NumberOfSections(h), 0);
  Ini_Dispose(h);
}

// A second read replaces the first content: section A is gone and only B is left.
TEST(IniRead, ReReadingReplacesTheContent) {
  IniText h = Ini_New(1);
  ASSERT_EQ(Ini_ReadFromFile(h, writeFile("first.ini", "[A]\nk=1\n").c_str()), 0);
  ASSERT_EQ(Ini_ReadFromFile(h, writeFile("second.ini", "[B]\nk=2\n").c_str()), 0);
  EXPECT_EQ(Ini_NumberOfSections(h), 1);
  EXPECT_EQ(Ini_NumberOfItems(h, "A"), 0);
  // A failed read leaves nothing of the earlier file.
  EXPECT_LT(Ini_ReadFromFile(h, "no-such-file.ini"), 0);
  EXPECT_EQ(Ini_NumberOfSections(h), 0);
  Ini_Dispose(h);
}

// Multiplying by the odd number 37 permutes the bytes modulo 256, so each of the 64 rounds of 256
// bytes holds every byte value once, shifted by round × 11.
TEST(IniRead, BinaryGarbageNeverCrashes) {
  // Every byte value, NULs, brackets and '=' in odd places, very long runs without a line end.
  std::string bytes;
  for (int round = 0; round < 64; ++round)
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>((b * 37 + round * 11) & 0xFF));
  bytes += std::string(100000, '=') + "[\0]" + std::string(5000, '[') + "\r\r\n\n\0";
  // The real section comes last, with no final line end, so it is found only if the parser gets
  // through all the garbage.
  bytes += "[Real]\nkey=value";  // still found after the garbage
  Ini ini(bytes, "garbage.ini");
  ASSERT_EQ(ini.result(), 0);
  EXPECT_EQ(ini.get("Real", "key"), "value");
  EXPECT_GE(ini.sections(), 1);
}

// Ini_GetDouble returns 1 and writes the value only for a whole decimal number; quotes are removed
// first, so "\"7\"" reads 7 and "\"\"" is empty. Hex, inf, nan, overflow, trailing text and commas
// give notANumber and leave d at 99.
TEST(IniGetDouble, NumberTexts) {
  struct Row {
    const char* value;
    int result;
    double expected;  // when result is 1
  };
  const Row rows[] = {
      {"25", 1, 25},       {"-5.5", 1, -5.5},  {"+3", 1, 3},        {".5", 1, 0.5},
      {"5.", 1, 5},        {"1e2", 1, 100},    {"2.5E-1", 1, 0.25}, {"\"7\"", 1, 7},
      {"abc", iniErr::notANumber, 0},           {"12abc", iniErr::notANumber, 0},
      {"0x10", iniErr::notANumber, 0},          {"inf", iniErr::notANumber, 0},
      {"nan", iniErr::notANumber, 0},           {"1e", iniErr::notANumber, 0},
      {"1e999", iniErr::notANumber, 0},         {"-", iniErr::notANumber, 0},
      {".", iniErr::notANumber, 0},             {"1 2", iniErr::notANumber, 0},
      {"1,5", iniErr::notANumber, 0},           {"\"\"", iniErr::notANumber, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.value);
    // The value has blanks around the =, and it is looked up as "t" and "V" to show that both
    // names match without regard to case.
    Ini ini(std::string("[T]\nv = ") + r.value + "\n");
    double d = 99;
    EXPECT_EQ(Ini_GetDouble(ini.handle(), "t", "V", &d), r.result);
    EXPECT_EQ(d, r.result == 1 ? r.expected : 99.0);
  }
  Ini ini("[T]\nv=1\n");
  double d = 99;
  // A missing key or section returns 0, not an error, and leaves d untouched.
  EXPECT_EQ(Ini_GetDouble(ini.handle(), "T", "missing", &d), 0);
  EXPECT_EQ(Ini_GetDouble(ini.handle(), "missing", "v", &d), 0);
  EXPECT_EQ(d, 99.0);
}

// A disposed handle, 0, a negative number and a number never issued are each refused by every
// call; a refused raw-string lookup still sets the out pointer to null, and a refused GetDouble
// leaves d unchanged.
TEST(IniHandles, InvalidAndDisposedHandlesAreRefused) {
  int before = Ini_LiveObjectCount();
  IniText h = Ini_New(1);
  EXPECT_NE(h, 0);
  EXPECT_EQ(Ini_LiveObjectCount(), before + 1);
  Ini_Dispose(h);
  // The second Dispose is ignored, so the live count drops only once.
  Ini_Dispose(h);  // twice: ignored
  EXPECT_EQ(Ini_LiveObjectCount(), before);
  const char* v = "untouched";
  double d = 1;
  for (IniText bad : {h, 0, -3, 123456}) {
    EXPECT_LT(Ini_ReadFromFile(bad, "x.ini"), 0);
    EXPECT_EQ(Ini_NumberOfSections(bad), 0);
    EXPECT_EQ(Ini_NumberOfItems(bad, "S"), 0);
    EXPECT_LT(Ini_GetPointerToRawString(bad, "S", "k", &v), 0);
    EXPECT_EQ(v, nullptr);
    EXPECT_LT(Ini_GetDouble(bad, "S", "k", &d), 0);
  }
  EXPECT_EQ(d, 1.0);
  EXPECT_NE(Ini_New(1), h);  // handles are not reused
}

// A null section, key or output pointer is refused; a null section for an item count gives 0.
TEST(IniHandles, NullArgumentsAreRefused) {
  Ini ini("[S]\nk=v\n");
  const char* v = nullptr;
  EXPECT_LT(Ini_GetPointerToRawString(ini.handle(), nullptr, "k", &v), 0);
  EXPECT_LT(Ini_GetPointerToRawString(ini.handle(), "S", nullptr, &v), 0);
  EXPECT_LT(Ini_GetPointerToRawString(ini.handle(), "S", "k", nullptr), 0);
  EXPECT_LT(Ini_GetDouble(ini.handle(), "S", "k", nullptr), 0);
  EXPECT_EQ(Ini_NumberOfItems(ini.handle(), nullptr), 0);
}

// Only the sign of CompareStrings is checked. A start past the end compares as the empty text and
// a negative start as 0; null equals "" and sorts before "a"; under case sensitivity "ENGLISH"
// sorts before "english" because uppercase ASCII bytes are lower.
TEST(CompareStrings, OrderAndCase) {
  struct Row {
    const char* a;
    int startA;
    const char* b;
    int startB;
    int caseSensitive;
    int sign;
  };
  const Row rows[] = {
      {"ENGLISH", 0, "english", 0, 0, 0},  {"ENGLISH", 0, "english", 0, 1, -1},
      {"english", 0, "ENGLISH", 0, 1, 1},  {"Y-M-D", 0, "y-m-d", 0, 0, 0},
      {"abc", 0, "abd", 0, 0, -1},         {"abd", 0, "ABC", 0, 0, 1},
      {"ab", 0, "abc", 0, 0, -1},          {"abc", 0, "ab", 0, 0, 1},
      {"", 0, "", 0, 0, 0},                {nullptr, 0, "", 0, 0, 0},
      {nullptr, 0, "a", 0, 0, -1},         {"xxENGLISH", 2, "english", 0, 0, 0},
      {"abc", 10, "", 0, 0, 0},            {"abc", -5, "ABC", 0, 0, 0},
      {"\xE9", 0, "\xC9", 0, 0, 1},  // only ASCII letters fold
      {"a", 0, "\xE9", 0, 1, -1},    // bytes compare unsigned
  };
  // Maps any result to -1, 0 or 1, so the test does not depend on the size of the difference.
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE(testing::Message() << "row " << i);
    EXPECT_EQ(sign(CompareStrings(r.a, r.startA, r.b, r.startB, r.caseSensitive)), r.sign);
  }
}

}  // namespace
