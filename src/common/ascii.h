// Letters compared without regard to case, the way names and keys are: A to Z against a to z
// and nothing else, whatever the locale. The C library's tolower follows LC_CTYPE, which the
// desktop sets: under a Turkish locale it does not lower I to i (a single-byte one lowers it
// to a dotless i), so "Vetra.UIR" would not match "Vetra.uir". Bytes outside A to Z (digits,
// punctuation, every byte of a UTF-8 or Latin-1 letter) match only themselves.
#pragma once

#include <string>
#include <string_view>

namespace ascii {

constexpr char toLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char toUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (toLower(a[i]) != toLower(b[i])) return false;
  return true;
}

constexpr bool endsWithNoCase(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && equalsNoCase(s.substr(s.size() - end.size()), end);
}

// The text with A to Z lowered: the form under which names are looked up.
inline std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = toLower(c);
  return out;
}

// Blanks as the C locale's isspace knows them: space, tab, line feed, vertical tab, form
// feed, carriage return.
constexpr bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace ascii
