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
