// Wind-speed units: the conversion of every unit at the listed speeds, the Beaufort bands at
// their bounds, and unit codes outside the table.
#include "core/wind.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// One row of the conversion table: a speed in m/s, a unit code and the value that convertWindSpeed
// must return for that pair.
struct ConversionCase {
  double metresPerSecond;
  int unit;
  double expected;
};

TEST(WindConversion, EveryUnitAtTheListedSpeeds) {
  // Each listed speed is checked in all six units. Unit 4 gives whole Beaufort numbers (10 m/s is
  // band 6 in the next test), while the others give one decimal. So 10 m/s must come out as 35.9
  // in unit 1 and as 1968.2 in unit 3.
  const ConversionCase cases[] = {
      // below 0.1, negative included: 0 in every unit
      {0.05, 0, 0}, {0.05, 1, 0}, {0.05, 2, 0}, {0.05, 3, 0}, {0.05, 4, 0}, {0.05, 5, 0},
      {-3.0, 0, 0}, {-3.0, 1, 0}, {-3.0, 2, 0}, {-3.0, 3, 0}, {-3.0, 4, 0}, {-3.0, 5, 0},
      {0.0, 1, 0}, {0.0, 3, 0},  // 0 stays 0: the offsets of the formulas do not apply
      {0.1, 0, 0.1}, {0.1, 1, 0.3}, {0.1, 2, 0.1}, {0.1, 3, 19.9}, {0.1, 4, 1}, {0.1, 5, 0.1},
      {10, 0, 10.0}, {10, 1, 35.9}, {10, 2, 22.3}, {10, 3, 1968.2}, {10, 4, 6}, {10, 5, 19.4},
      // cut toward zero to one decimal, in m/s as well
      {1.27, 0, 1.2},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    // EXPECT_DOUBLE_EQ allows a few units in the last place, so expected values such as 35.9 still
    // match a result that was cut to one decimal.
    EXPECT_DOUBLE_EQ(convertWindSpeed(c.metresPerSecond, c.unit), c.expected)
        << "case " << i << ": " << c.metresPerSecond << " m/s, unit " << c.unit;
  }
}

TEST(WindConversion, BeaufortBandsIncludeTheirUpperBound) {
  // Each bound appears twice, at its value and just above it. The bound itself stays in the lower
  // band, so 0.5 is band 1 and 0.51 is band 2. From 28.9 up every speed is 12, 1e9 included.
  const struct { double w; int bft; } cases[] = {
      {0.0, 0},   {0.09, 0},  {0.1, 1},   {0.5, 1},   {0.51, 2},  {2.1, 2},   {2.11, 3},
      {3.6, 3},   {3.61, 4},  {5.7, 4},   {5.71, 5},  {8.8, 5},   {8.81, 6},  {11.3, 6},
      {11.31, 7}, {14.4, 7},  {14.41, 8}, {17.5, 8},  {17.51, 9}, {21.1, 9},  {21.11, 10},
      {24.7, 10}, {24.71, 11}, {28.8, 11}, {28.9, 12}, {30, 12},  {1e9, 12},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(beaufortNumber(cases[i].w), cases[i].bft) << "case " << i << ": " << cases[i].w;
    // The bft unit of convertWindSpeed must agree with beaufortNumber at every listed speed, so
    // the two band tables cannot drift apart.
    EXPECT_DOUBLE_EQ(convertWindSpeed(cases[i].w, windUnit::bft), cases[i].bft) << "case " << i;
  }
}

TEST(WindConversion, UnitOutsideTheTableStaysInMetresPerSecond) {
  // Codes below 0 and from 6 up fall back to m/s for both the value and the name.
  for (int unit : {-1, 6, 7, 9, 127}) {
    // 12.34 is cut to 12.3, the same one-decimal cut that unit 0 gets.
    EXPECT_DOUBLE_EQ(convertWindSpeed(12.34, unit), 12.3) << unit;
    EXPECT_DOUBLE_EQ(convertWindSpeed(0.05, unit), 0) << unit;
    EXPECT_STREQ(windUnitName(unit), "M/S") << unit;
  }
}

TEST(WindConversion, NamesOfTheSixUnits) {
  const char* expected[] = {"M/S", "KMH", "M/H", "FTM", "BFT", "KNT"};
  // The name table and the lookup function must give the same name for every code in range.
  for (int unit = 0; unit < windUnit::count; ++unit) {
    EXPECT_STREQ(windUnitNames[unit], expected[unit]);
    EXPECT_STREQ(windUnitName(unit), expected[unit]);
  }
}

TEST(WindConversion, HugeAndNonFiniteValuesGiveNoUndefinedResult) {
  // NaN must come out as 0 rather than carry through into a displayed value.
  EXPECT_DOUBLE_EQ(convertWindSpeed(std::numeric_limits<double>::quiet_NaN(), windUnit::kmh), 0);
  // A very large speed in the unit with the biggest factor must still give a finite, positive
  // result after the one-decimal cut.
  const double huge = convertWindSpeed(1e300, windUnit::ftm);
  EXPECT_TRUE(std::isfinite(huge));
  EXPECT_GT(huge, 0);
}

}  // namespace
