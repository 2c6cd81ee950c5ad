// Wind-speed units: the meter sends metres per second and a unit digit; the program shows,
// stores and files the speed in that unit.
#pragma once

#include <array>
#include <cstdint>

using WindUnit = int8_t;
namespace windUnit {
constexpr WindUnit ms = 0, kmh = 1, mph = 2, ftm = 3, bft = 4, knt = 5;
constexpr int count = 6;
}  // namespace windUnit

// Names by unit code, 10 characters each at most.
extern const std::array<const char*, windUnit::count> windUnitNames;

// The name of a unit code; a code outside 0-5 is left in metres per second, so it is named
// "M/S".
const char* windUnitName(int unit);

// Metres per second to `unit`, truncated toward zero to one decimal.
double convertWindSpeed(double metresPerSecond, int unit);

// The Beaufort number (0-12) of a speed in metres per second.
int beaufortNumber(double metresPerSecond);
