// The reading-line parser: every field letter, signs, decimals, full digit windows,
// saturation, positions past 255, the model code, and lines of any bytes.
#include "core/readingline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Every reading back to the program-start state.
void freshReading() { liveReading = LiveReading{}; }

// Parses `line` from storage of exactly its length, so a read past it is caught.
void parse(const std::string& line) {
  std::vector<char> exact(line.begin(), line.end());
  parseReadingLine(exact.data(), static_cast<int>(exact.size()));
}

std::string model() { return liveReading.meterModel.data(); }

enum class Q { temperature, humidity, co2, wind, voc, co, hcho };

double valueOf(Q q) {
  const LiveReading& r = liveReading;
  switch (q) {
    case Q::temperature: return r.liveTemperature;
    case Q::humidity: return r.liveHumidity;
    case Q::co2: return r.liveCo2;
    case Q::wind: return r.liveWindSpeed;
    case Q::voc: return r.liveVoc;
    case Q::co: return r.liveCo;
    case Q::hcho: return r.liveHcho;
  }
  return NAN;
}

class Parser : public ::testing::Test {
 protected:
  void SetUp() override { freshReading(); }
};

struct ValueRow {
  const char* line;
  Q quantity;
  double value;
  int kind;
};

TEST_F(Parser, FieldValues) {
  const ValueRow rows[] = {
      {"ZAN41617 T 23.5c R 45.6%", Q::temperature, 23.5, 0},
      {"ZAN41617 T 23.5c R 45.6%", Q::humidity, 45.6, 0},
      {"T -5.25c", Q::temperature, -5.2, 0},      // toward zero
      {"T 23.4c", Q::temperature, 23.4, 0},       // 23.4 x 10 is 234.0 exactly
      {"R 45.67%", Q::humidity, 45.6, 0},
      {"C 800.0", Q::co2, 800.0, 1},
      {"C 812.75", Q::co2, 812.75, 1},            // as received
      {"W 3.450", Q::wind, 3.45, 2},
      {"W 12.34", Q::wind, 12.3, 2},
      {"W -3.451", Q::wind, -3.451, 2},           // no unit digit after '-'
      {"V 63.9", Q::voc, 50.0, 3},                // capped
      {"V 12.7", Q::voc, 12.0, 3},
      {"V -3.5", Q::voc, -3.0, 3},                // no lower cap
      {"X 35.0", Q::co, 35.0, 4},
      {"H 0.087", Q::hcho, 0.08, 6},
      {"H -0.087", Q::hcho, -0.08, 6},
      {"T=23.5c", Q::temperature, 23.5, 0},       // the separator is never examined
      {"T23.5c", Q::temperature, 3.5, 0},         // the 2 stands in the separator's place
      {"T-5.0c", Q::temperature, 5.0, 0},         // so does the minus
      {"T 23c R 1", Q::temperature, 23.0, 0},     // no decimal point: the c is skipped
      {"R 50.0 T", Q::temperature, 0.0, 0},       // letter as the last character
      {"T 21.0c R 40.0% X 35.0", Q::co, 35.0, 4}, // the last field decides the kind
      {"T 21.0c R 40.0% C 800.0", Q::co2, 800.0, 1},
      {"X 35.0 T 21.0c R 40.0%", Q::co, 35.0, 0},
      {"ZC 5.0 T 21.0c", Q::co2, 5.0, 0},         // a letter inside the model code
      {"T 23.5.7c", Q::temperature, 23.5, 0},     // fraction ends at the second point
      {"C 007.50", Q::co2, 7.5, 1},
      {"C .5", Q::co2, 0.5, 1},
      {"T 1.0c C -", Q::co2, -0.0, 1},            // a letter without digits in a reading
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    freshReading();
    parse(rows[i].line);
    EXPECT_DOUBLE_EQ(valueOf(rows[i].quantity), rows[i].value) << "row " << i << ": " << rows[i].line;
    EXPECT_EQ(liveReading.meterKind, rows[i].kind) << "row " << i << ": " << rows[i].line;
  }
}

TEST_F(Parser, UnitsBesideTheValues) {
  struct Row { const char* line; char tempUnit; int windUnit; };
  const Row rows[] = {
      {"T 23.5c", 'c', 0},
      {"T 71.2f", 'f', 0},
      {"T -5.25c", 'c', 0},
      {"T 23c R 1", ' ', 0},       // the blank after the skipped c
      {"R 50.0 T", '\0', 0},       // nothing after the letter
      {"W 3.450", 0, 0},
      {"W 12.34", 0, 4},
      {"W 3 T 1.0c", 'c', -16},    // the blank's code minus 48
      {"R 1 W", 0, -48},           // NUL minus 48
      {"W 1.2\xff", 0, 2},
      {"W 12.3\xff", 0, 3},
      {"W 12.\xff", 0, -2},        // no fraction digit: the point's code minus 48
      {"W 12\xff", 0, -49},        // byte 255 minus 48, as a signed byte
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    freshReading();
    parse(rows[i].line);
    EXPECT_EQ(liveReading.liveTempUnit, rows[i].tempUnit) << "row " << i;
    EXPECT_EQ(liveReading.liveWindUnit, rows[i].windUnit) << "row " << i;
  }
  // A negative wind value leaves the unit as it was.
  freshReading();
  parse("W 12.34");
  parse("W -3.451");
  EXPECT_EQ(liveReading.liveWindUnit, 4);
}

// Digits that fill their whole window: the window's last position ends them.
TEST_F(Parser, FullDigitWindows) {
  struct Row { const char* line; Q quantity; double value; char tempUnit; int windUnit; };
  const Row rows[] = {
      {"T 1234567890c", Q::temperature, 123456789.0, 'c', 0},   // 10th digit skipped as the point
      {"T -123456789c", Q::temperature, -12345678.0, 'c', 0},   // 9th after '-'
      {"C 1.1234567890x", Q::co2, 1.123456789, 0, 0},           // 10 fraction digits: 9 count
      {"T 1.12345678901", Q::temperature, 1.1, '0', 0},         // the unit is the 10th digit
      {"W 1.1234567893", Q::wind, 1.12345678, 0, 9},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    freshReading();
    parse(rows[i].line);
    EXPECT_NEAR(valueOf(rows[i].quantity), rows[i].value, 1e-9) << "row " << i;
    if (rows[i].quantity == Q::temperature) {
      EXPECT_EQ(liveReading.liveTempUnit, rows[i].tempUnit) << "row " << i;
    }
    if (rows[i].quantity == Q::wind) {
      EXPECT_EQ(liveReading.liveWindUnit, rows[i].windUnit) << "row " << i;
    }
  }
  // The point after ten integer digits is then read as the fraction's end: no fraction.
  freshReading();
  parse("C 9999999999.99");
  EXPECT_DOUBLE_EQ(liveReading.liveCo2, 999999999.0);
}

// Scaled values beyond the 32-bit range saturate instead of overflowing.
TEST_F(Parser, SaturatesAtThe32BitBounds) {
  const ValueRow rows[] = {
      {"T 999999999.9c", Q::temperature, 214748364.7, 0},
      {"R 999999999.9", Q::humidity, 214748364.7, 0},
      {"H 99999999.99", Q::hcho, 21474836.47, 6},
      {"H -99999999.99", Q::hcho, -21474836.48, 6},
      {"V 999999999", Q::voc, 50.0, 3},
      {"V -99999999", Q::voc, -99999999.0, 3},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    freshReading();
    parse(rows[i].line);
    EXPECT_DOUBLE_EQ(valueOf(rows[i].quantity), rows[i].value) << "row " << i;
  }
}

TEST_F(Parser, ModelCode) {
  struct Row { const char* line; const char* model; };
  const Row rows[] = {
      {"ZAN41617 T 23.5c", "ZAN41617"},
      {"ZAN40384K T 1.0c", "ZAN40384K"},
      {"abcdefghijklmn C 1", "abcdefghij"},  // at most 10
      {" T 23.5c", ""},                      // a blank first: empty
      {"> C 1", ">"},
      {"iC 1", "iC"},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    parse(rows[i].line);
    EXPECT_EQ(model(), rows[i].model) << "row " << i;
    for (std::size_t k = 10; k < liveReading.meterModel.size(); ++k) EXPECT_EQ(liveReading.meterModel[k], '\0');
  }
  parse("abcdefgh C 1");
  parse("xy C 1");
  EXPECT_EQ(std::string(liveReading.meterModel.data(), 10), std::string("xy\0\0\0\0\0\0\0\0", 10));
}

bool sameReading(const LiveReading& a, const LiveReading& b) {
  return std::string(a.meterModel.data()) == b.meterModel.data() && a.meterKind == b.meterKind &&
         a.liveTemperature == b.liveTemperature && a.liveTempUnit == b.liveTempUnit &&
         a.liveHumidity == b.liveHumidity && a.liveCo2 == b.liveCo2 && a.liveWindSpeed == b.liveWindSpeed &&
         a.liveWindSpeedMs == b.liveWindSpeedMs && a.liveWindUnit == b.liveWindUnit && a.liveVoc == b.liveVoc &&
         a.liveCo == b.liveCo && a.liveHcho == b.liveHcho;
}

// Only a line that sets a field is a reading; any other line leaves every value, the kind
// and the model code as the last reading left them, and says so.
TEST_F(Parser, OnlyLinesThatSetAFieldAreReadings) {
  struct Row {
    const char* name;
    std::string line;
    bool reading;
  };
  const Row rows[] = {
      {"blanks", std::string(40, ' '), false},
      {"one blank", " ", false},
      {"NUL bytes", std::string(12, '\0'), false},
      {"0xFF bytes", std::string(30, '\xFF'), false},
      {"tabs and line feeds", "\t\n\t\n", false},
      {"text", "hello world", false},
      {"a prompt", "> prompt only", false},
      {"letters that name no field", "ZAN41617 Q 23.5 Z 1.0 A 7", false},
      {"field letters lower case", "ZAN41617 t 23.5c r 45.6%", false},
      {"field letters without digits", "ERROR: TRY AGAIN", false},
      {"a field letter at the end", "ZAN41617 T", false},
      {"a field letter past 255", std::string(256, 'a') + "T 23.5c", false},
      {"a reading", "ZAN41617 T 23.5c R 45.6%", true},
      {"a reading without a model", "T 1.0c", true},
      {"fraction digits only", "R .5%", true},
      {"a zero", "C 0", true},
      {"a negative value", "T -3.0c", true},
      {"a field in junk", "\xFF\xFE junk C 812.0ppm \x01", true},
  };
  for (const Row& row : rows) {
    freshReading();
    parse("ZAN41693 T 23.5c R 45.6% C 812.0ppm");
    const LiveReading before = liveReading;
    std::vector<char> exact(row.line.begin(), row.line.end());
    const bool reading = parseReadingLine(exact.data(), static_cast<int>(exact.size()));
    EXPECT_EQ(reading, row.reading) << row.name;
    EXPECT_EQ(sameReading(liveReading, before), !row.reading) << row.name << ": a reading changes the values, any other line none";
    EXPECT_EQ(liveReading.readingReceived, 0) << row.name << ": the parser leaves the flag to the callback";
  }
}

TEST_F(Parser, OnlyPositionsUpTo255AreScanned) {
  // 'T' at 251; its digits run into position 256, which reads as NUL.
  std::string line = std::string(250, 'a') + " T 23.5c" + std::string(42, 'b');
  ASSERT_EQ(line.size(), 300u);
  parse(line);
  EXPECT_DOUBLE_EQ(liveReading.liveTemperature, 23.0);
  EXPECT_EQ(liveReading.liveTempUnit, '\0');
  EXPECT_EQ(model(), "aaaaaaaaaa");

  freshReading();
  parse(std::string(256, 'a') + "T 23.5c R 45.6%");  // every letter past 255: nothing
  EXPECT_EQ(liveReading.liveTemperature, 0.0);
  EXPECT_EQ(liveReading.liveHumidity, 0.0);
}

TEST_F(Parser, NothingForAnEmptyLine) {
  parse("abc T 1.0c");
  EXPECT_FALSE(parseReadingLine("", 0));
  EXPECT_FALSE(parseReadingLine(nullptr, 5));
  EXPECT_EQ(model(), "abc");
}

// Lines of any bytes and any length up to 512: no read outside the line (the sanitizer
// watches the exact-size storage), and every value stays a number.
TEST_F(Parser, LinesOfAnyBytes) {
  std::mt19937 rng(2024);
  const std::string likely = "TRCWVXH-. 0123456789cf%";
  for (int length = 1; length <= 512; ++length) {
    for (int round = 0; round < 8; ++round) {
      std::vector<char> line(static_cast<std::size_t>(length));
      for (char& c : line)
        c = rng() % 2 ? likely[rng() % likely.size()] : static_cast<char>(rng() % 256);
      parseReadingLine(line.data(), length);
      for (double v : {liveReading.liveTemperature, liveReading.liveHumidity, liveReading.liveCo2,
                       liveReading.liveWindSpeed, liveReading.liveVoc, liveReading.liveCo, liveReading.liveHcho})
        ASSERT_TRUE(std::isfinite(v)) << "length " << length;
      ASSERT_LE(std::strlen(liveReading.meterModel.data()), 10u);
      ASSERT_NE(liveReading.meterKind, 5);
    }
  }
}

}  // namespace
