// Reading lines from the meter: the latest value of each quantity, the meter's model code
// and kind, the receive buffer, and the line parser. Plain logic, no platform: the wire
// format is described at the top of readingline.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// MeterKind: which quantities a meter has; the kind of a line's last field letter.
namespace meterKinds {
constexpr uint8_t tempHumidity = 0, co2 = 1, wind = 2, voc = 3, co = 4, hcho = 6;
}

constexpr std::size_t rxLineMax = 512;      // longest line one read takes
constexpr std::size_t rxBufferSize = 520;   // the line, its NUL and some room

struct LiveReading {
  // The latest reading. Each value keeps its last value until the next field of its letter.
  std::array<char, 24> meterModel{};  // first word of the last line, at most 10 characters
  uint8_t meterKind = 0;              // MeterKind of the last field letter parsed
  double liveTemperature = 0.0;       // in the unit of liveTempUnit, cut to 0.1
  char liveTempUnit = 0;              // 'c' or 'f' as the meter sends it
  double liveHumidity = 0.0;          // %, cut to 0.1
  double liveCo2 = 0.0;               // ppm
  double liveWindSpeed = 0.0;         // in liveWindUnit once a sample converted it
  double liveWindSpeedMs = 0.0;       // m/s as received; each sample converts this once
  int8_t liveWindUnit = 0;            // WindUnit code sent with the value (any value)
  double liveVoc = 0.0;               // ppm, whole, at most 50
  double liveCo = 0.0;                // ppm
  double liveHcho = 0.0;              // ppm, cut to 0.01
  uint8_t readingReceived = 0;        // 1: a reading line arrived since the last sample
  uint8_t lineReceived = 0;           // 1: a line of any kind (logger replies too) arrived
                                      // since the last tick: the link is alive

  // The receive buffer: the last line without its carriage return, then a NUL. The reply
  // parser splits it in place after the reading parser has read it.
  std::array<char, rxBufferSize> rxBuffer{};
  int rxLength = 0;                   // characters of the line being handled

  // Working values of the parser (positions of the last field parsed).
  uint8_t scanIndex = 0;
  uint8_t digitIndex = 0;
  uint16_t intEnd = 0;
  uint16_t fracEnd = 0;
  double parseInt = 0.0;
  double parseFrac = 0.0;
};
extern LiveReading liveReading;

// Parses one line (its characters without the carriage return; length 1 to 512) into
// liveReading: model code, every lettered field, meterKind. Only positions 0 to 255 are
// scanned; nothing outside text[0, length) is read. Leaves readingReceived alone.
// Returns true when the line is a reading: it sets at least one field (a field letter
// with a digit of its value). A line that sets none changes nothing and gives false.
bool parseReadingLine(const char* text, int length);
