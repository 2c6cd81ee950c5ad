/*
 * Compares two C strings from clamped start offsets as unsigned bytes, optionally folding case
 * first, and returns the first byte difference.
 */
#include "platform/fileio/strings.h"

#include "common/ascii.h"

#include <cstring>

namespace {

const char* from(const char* s, int start) {
  if (!s) return "";
  if (start <= 0) return s;
  // Walk at most `start` characters, never past the terminator.
  std::size_t len = strnlen(s, static_cast<std::size_t>(start));
  // With s = "ab" and start 5, strnlen stops at 2, giving the terminator, so the text reads as
  // empty.
  return s + len;
}

int fold(unsigned char c) { return static_cast<unsigned char>(ascii::toLower(static_cast<char>(c))); }

}  // namespace

int CompareStrings(const char* s1, int start1, const char* s2, int start2, int caseSensitive) {
  const unsigned char* a = reinterpret_cast<const unsigned char*>(from(s1, start1));
  const unsigned char* b = reinterpret_cast<const unsigned char*>(from(s2, start2));
  for (;; ++a, ++b) {
    int ca = caseSensitive ? *a : fold(*a);
    int cb = caseSensitive ? *b : fold(*b);
    // For "abc" against "abd", this returns 'c' - 'd', which is -1.
    if (ca != cb) return ca - cb;
    // Reached only when both strings end together.
    if (ca == 0) return 0;
  }
}
