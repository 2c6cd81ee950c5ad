// Case-blind names on ASCII letters only: the same answers in the C locale and under the
// desktops whose language has a dotless i, where the C library's tolower does not lower I.
#include "common/ascii.h"

#include "../support/locales.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

// Each pair is checked both ways round, so equality must not depend on argument order; the label
// names the case when it fails.
struct NameCase {
  const char* what;
  std::string a, b;
  bool equal;
};
const NameCase nameCases[] = {
    {"the resource file", "Vetra.UIR", "Vetra.uir", true},
    {"every letter", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz", true},
    {"a port key", "com7", "COM7", true},
    {"a key with I", "SCANDEVICES", "ScanDevices", true},
    {"a section with I", "[COMMANDS]", "[commands]", true},
    {"empty", "", "", true},
    {"different length", "Vetra.uir", "Vetra.ui", false},
    {"different letter", "COM7", "COM8", false},
    {"letters are not digits or signs", "@[`{", "`{@[", false},
    {"UTF-8 dotless i is no i", "\xc4\xb1", "i", false},
    {"UTF-8 dotless i is no I", "VETRA.U\xc4\xb1R", "Vetra.UIR", false},
    {"UTF-8 dotted capital I is no i", "\xc4\xb0", "i", false},
    {"ISO-8859-9 dotless i is no I", "\xfd", "I", false},
    {"ISO-8859-9 dotted capital I is no i", "\xdd", "i", false},
    {"Latin-1 letters match only themselves", "\xc9t\xe9", "\xe9T\xc9", false},
    {"the same Latin-1 bytes", "\xc9t\xe9", "\xc9T\xe9", true},
};

struct EndCase {
  const char* what;
  std::string text, end;
  bool ends;
};
// The end may carry its dot or not. An empty end matches any text, and an end longer than the text
// never matches.
const EndCase endCases[] = {
    {"extension in capitals", "DATA.TXT", "txt", true},
    {"mixed case", "report.Pdf", ".pdf", true},
    {"extension with I", "SHEET.XLSX.INI", ".ini", true},
    {"too short", "xt", "txt", false},
    {"other extension", "data.csv", "txt", false},
    {"empty end", "data", "", true},
    {"dotless i is no i", "local.\xfdni", ".ini", false},
};

// The answers that must not depend on the locale.
void expectAsciiAnswers() {
  for (const NameCase& c : nameCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ascii::equalsNoCase(c.a, c.b), c.equal);
    EXPECT_EQ(ascii::equalsNoCase(c.b, c.a), c.equal);
  }
  for (const EndCase& c : endCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ascii::endsWithNoCase(c.text, c.end), c.ends);
  }
  // Only A to Z are lowered, so the high bytes after the space come back unchanged.
  EXPECT_EQ(ascii::lowered("Vetra.UIR \xdd\xfd\xc4\xb0"), "vetra.uir \xdd\xfd\xc4\xb0");
  // Walks all 256 byte values, so every byte outside the two letter ranges is checked to map to
  // itself. 32 is the gap between cases: 'A' is 65 and 'a' is 97.
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const bool upper = b >= 'A' && b <= 'Z', lower = b >= 'a' && b <= 'z';
    SCOPED_TRACE(b);
    EXPECT_EQ(ascii::toLower(c), upper ? static_cast<char>(b + 32) : c);
    EXPECT_EQ(ascii::toUpper(c), lower ? static_cast<char>(b - 32) : c);
    // The space plus tab through carriage return (9 to 13) count as space, and no byte above 127
    // does.
    EXPECT_EQ(ascii::isSpace(c), b == ' ' || (b >= '\t' && b <= '\r'));
  }
}

TEST(AsciiCase, InTheCLocale) { expectAsciiAnswers(); }

TEST(AsciiCase, UnderADotlessILocale) {
  for (const vt::TurkishLocale& l : vt::turkishLocales) {
    vt::ScopedCType ctype(l.input, l.charmap);
    // Stops the test when the locale did not take effect, since passing under the C locale again
    // would prove nothing about a dotless-i locale.
    ASSERT_TRUE(vt::turkishInForce(ctype));
    SCOPED_TRACE(ctype.name());
    expectAsciiAnswers();
  }
}

}  // namespace
