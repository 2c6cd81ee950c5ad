// Scan of the run-time engine's formatting library: text to typed targets. Pure text work
// with no file, clock or toolkit, so the parsers below the platform can use it too.
#pragma once

#include "common/fixedstring.h"

#include <cstddef>
#include <type_traits>

// Scan: fills targets from `source` (a NUL-terminated text) by `format`, a row of
// conversions, each filling the next target:
//   %d  skips blanks and tabs, takes an optional sign and decimal digits (fails without a
//       digit); the value saturates at the 32-bit limits;
//   %f  skips blanks and tabs, takes an optional sign, digits with an optional point and
//       decimals, and an exponent only when digits follow its e/E and sign; read as the C
//       library's decimal conversion reads it, independent of the locale;
//   %s  skips blanks and tabs, takes every character up to the next blank, tab or the end
//       (fails when nothing is left); cut to the target's capacity, the whole token consumed.
// Any other format character must match the next source character exactly. The first
// conversion that fails, or whose target has the wrong type, ends the scan; targets not
// reached keep their values. Returns the number of targets filled.
struct ScanText {  // a char buffer with its capacity (NUL included)
  char* buffer;
  std::size_t capacity;
};
template <std::size_t N>
inline ScanText scanText(char (&b)[N]) { return {b, N}; }

namespace scan_detail {
enum class Kind { integer, real, text };
struct Target {
  Kind kind;
  void* ptr;
  std::size_t capacity;  // text only
  std::size_t length = 0;  // text only: the characters the scan stored
};
inline Target makeTarget(int* p) { return {Kind::integer, p, 0}; }
inline Target makeTarget(double* p) { return {Kind::real, p, 0}; }
inline Target makeTarget(ScanText t) { return {Kind::text, t.buffer, t.capacity}; }
template <std::size_t N>
inline Target makeTarget(char (&b)[N]) { return {Kind::text, b, N}; }
// A FixedString target: filled through its buffer, then its length follows.
template <std::size_t N>
inline Target makeTarget(FixedString<N>* s) { return {Kind::text, s->data(), FixedString<N>::bufferSize()}; }
template <class T> struct isFixedStringPtr : std::false_type {};
template <std::size_t N> struct isFixedStringPtr<FixedString<N>*> : std::true_type {};
// Target i of a scan that filled `filled`: a FixedString takes the length the scan stored.
// One string may stand for several targets (the comma tokens); only its last filled
// target's text is left in it, so only that one sets the length.
template <class T>
inline void syncTarget(T&& t, const Target* list, std::size_t i, std::size_t filled) {
  if constexpr (isFixedStringPtr<std::remove_cvref_t<T>>::value) {
    if (i >= filled) return;
    for (std::size_t j = i + 1; j < filled; ++j)
      if (list[j].ptr == list[i].ptr) return;
    t->sync(list[i].length);
  }
}

int scanTargets(const char* source, const char* format, Target* targets, std::size_t count);
}  // namespace scan_detail

template <class... T>
int Scan(const char* source, const char* format, T&&... targets) {
  scan_detail::Target list[sizeof...(T) + 1] = {scan_detail::makeTarget(targets)...};
  int n = scan_detail::scanTargets(source, format, list, sizeof...(T));
  const std::size_t filled = n > 0 ? static_cast<std::size_t>(n) : 0;
  std::size_t i = 0;
  (scan_detail::syncTarget(targets, list, i++, filled), ...);
  return n;
}
