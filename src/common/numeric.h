// Reals to integers as the meter's firmware and the file formats expect: cut toward zero
// through a signed 32-bit integer. Values outside that range (or NaN) saturate instead of
// being undefined behaviour.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

inline int32_t truncToInt32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// The double nearest to the shortest decimal that reads back as `v` (70.70002 for the float
// nearest 70.700018): a float widened this way carries no digits the float never had. The
// conversion is the C++ library's own, free of any locale.
inline double shortestDecimalOf(float v) {
  if (!std::isfinite(v)) return v;
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, v);
  double d = v;
  if (written.ec == std::errc{} && std::from_chars(text, written.ptr, d).ec == std::errc{} &&
      static_cast<float>(d) == v)
    return d;
  return v;
}

// The number that `v` written with `digits` digits after the point shows, read back: what a
// table cell or display at that precision shows. `form` is fixed ("%.*f") or scientific
// ("%.*e"); printf gives the same digits: the nearest text, a tie between two texts to the
// even last digit, so 810.5 at 0 decimals is 810 and 0.125 at 2 is 0.12. Negative zero comes
// back as 0 (-0.04 at 1 decimal shows as 0). NaN, infinities, negative digits and texts too
// long for the buffer leave `v` as it is.
inline double roundedAsWritten(double v, std::chars_format form, int digits) {
  if (!std::isfinite(v) || digits < 0) return v;
  char text[400];  // the largest double with 80 decimals fits
  const auto written = std::to_chars(text, text + sizeof text, v, form, digits);
  double d = v;
  if (written.ec != std::errc{} || std::from_chars(text, written.ptr, d).ec != std::errc{}) return v;
  return d == 0 ? 0.0 : d;
}

// `v` as a fixed-point text of `decimals` decimals shows it. A workbook cell takes this, so
// a spreadsheet shows what the user saw in the table.
inline double roundedToDecimals(double v, int decimals) {
  return roundedAsWritten(v, std::chars_format::fixed, decimals);
}
