/*
 * Maps wind-unit codes to names and converts metres per second into a unit code's scale. Beaufort
 * is a band lookup, and every other unit is a fitted polynomial. Results are truncated to one
 * decimal.
 */
#include "core/wind.h"

#include "common/numeric.h"

const std::array<const char*, windUnit::count> windUnitNames{"M/S", "KMH", "M/H", "FTM", "BFT", "KNT"};

const char* windUnitName(int unit) {
  return unit >= 0 && unit < windUnit::count ? windUnitNames[unit] : windUnitNames[windUnit::ms];
}

int beaufortNumber(double w) {
  // Upper bounds of Beaufort 1 to 11; each band includes its upper bound.
  static constexpr std::array<double, 11> upper{0.5, 2.1, 3.6, 5.7, 8.8, 11.3, 14.4, 17.5, 21.1, 24.7, 28.8};
  // Speeds below 0.1 count as calm.
  if (w < 0.1) return 0;
  for (int b = 0; b < static_cast<int>(upper.size()); ++b)
    if (w <= upper[b]) return b + 1;
  return 12;
}

double convertWindSpeed(double w, int unit) {
  // After this, w is 0 in every unit, because the zero check skips the conversion.
  if (!(w >= 0.1)) w = 0;  // also catches NaN
  if (w != 0) {
    switch (unit) {
      case windUnit::kmh: w = 0.0002 * w * w + 3.5976 * w - 0.0396; break;
      case windUnit::mph: w = -0.00004 * w * w + 2.242 * w - 0.0322; break;
      case windUnit::ftm: w = 0.0047 * w * w + 196.75 * w + 0.2621; break;
      case windUnit::bft: w = beaufortNumber(w); break;
      case windUnit::knt: w = 0.0001 * w * w + 1.941 * w - 0.0178; break;
      default: break;
    }
  }
  // 3.57 becomes 35.7, which truncates to 35, giving 3.5.
  return truncToInt32(w * 10) / 10.0;
}
