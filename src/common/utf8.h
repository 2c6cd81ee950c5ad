// Text bytes as people save them: language and settings files come in UTF-8 or in Latin-1,
// and the program keeps texts as the bytes it was given. Every place that shows a text
// (screen, printer, workbook) decodes it with utf8::decode, so they all agree; every place
// that cuts a text to a buffer cuts it with utf8::cutLength, so a cut never splits a letter.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace utf8 {

// The length of the well-formed UTF-8 sequence of one letter at s[i] (2 to 4 bytes; no
// overlong forms, surrogates or values beyond U+10FFFF), 0 when there is none.
inline std::size_t letterLength(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = byte(i);
  std::size_t len = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  if (b >= 0xC2 && b <= 0xDF) len = 2;
  else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    if (b == 0xE0) lo = 0xA0;  // overlong
    if (b == 0xED) hi = 0x9F;  // surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    if (b == 0xF0) lo = 0x90;  // overlong
    if (b == 0xF4) hi = 0x8F;  // beyond U+10FFFF
  } else {
    return 0;
  }
  if (s.size() - i < len) return 0;
  if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
  for (std::size_t k = 2; k < len; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  return len;
}

// True when every byte belongs to a well-formed UTF-8 letter (ASCII included).
inline bool isValid(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t len = letterLength(s, i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

// The program's own save and open confirmations end in a full-width question mark given as
// the two Big5 bytes 0xA1 0x48; such a text is otherwise plain ASCII.
inline bool endsInBig5QuestionMark(std::string_view s) {
  if (s.size() < 2 || s.substr(s.size() - 2) != "\xA1\x48") return false;
  for (std::size_t i = 0; i + 2 < s.size(); ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
  return true;
}

// The text as UTF-8: its bytes when they are valid UTF-8, else each byte read as Latin-1.
inline std::string decode(std::string_view s) {
  if (isValid(s)) return std::string(s);
  if (endsInBig5QuestionMark(s)) return std::string(s.substr(0, s.size() - 2)) + "\xEF\xBC\x9F";
  std::string out;
  out.reserve(s.size() + s.size() / 4);
  for (char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out.push_back(c);
    } else {
      out.push_back(static_cast<char>(0xC0 | (b >> 6)));
      out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
  }
  return out;
}

// How many bytes of s to keep when at most max fit: max, or less where the byte at max
// continues a UTF-8 letter that began before it (the cut then goes before that letter).
// Bytes that are not UTF-8 (Latin-1) are cut where they fall.
inline std::size_t cutLength(std::string_view s, std::size_t max) {
  if (s.size() <= max) return s.size();
  if ((static_cast<unsigned char>(s[max]) & 0xC0) != 0x80) return max;
  for (std::size_t back = 1; back <= 3 && back <= max; ++back) {
    const std::size_t lead = max - back;
    if ((static_cast<unsigned char>(s[lead]) & 0xC0) == 0x80) continue;
    return letterLength(s, lead) > back ? lead : max;
  }
  return max;
}

// printf into a buffer of `capacity` bytes (the NUL counted), cut as cutLength cuts.
__attribute__((format(printf, 3, 4))) inline void formatCut(char* out, std::size_t capacity, const char* format,
                                                             ...) {
  if (!out || capacity == 0) return;
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::vector<char> whole(n > 0 ? static_cast<std::size_t>(n) + 1 : 1u, '\0');
  if (n > 0) std::vsnprintf(whole.data(), whole.size(), format, again);
  va_end(again);
  const std::string_view text(whole.data(), n > 0 ? static_cast<std::size_t>(n) : 0u);
  const std::size_t keep = cutLength(text, capacity - 1);
  std::memcpy(out, text.data(), keep);
  out[keep] = '\0';
}

}  // namespace utf8
