// Reals to integers as the meter's firmware and the file formats expect: cut toward zero
// through a signed 32-bit integer. Values outside that range (or NaN) saturate instead of
// being undefined behaviour.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

inline int32_t truncToInt32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}
