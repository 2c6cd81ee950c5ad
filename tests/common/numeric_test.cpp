// Numbers as a table shows them: a value rounded to its column's decimals reads back as the
// number of the text the table shows, ties and all.
#include "common/numeric.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

// Each row is checked twice: EXPECT_EQ on doubles is exact but treats 0.0 and -0.0 as equal, so
// the sign-bit check is what makes the rows that round a negative value to zero, such as -0.04 at
// one decimal, expect a plain positive 0.
TEST(RoundedToDecimals, TableOfCases) {
  struct Case {
    const char* what;
    double in;
    int decimals;
    double out;
  };
  // Infinity is a row of its own; NaN cannot be one, because a NaN never compares equal to itself,
  // so it is checked apart after the loop.
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"a tie goes to the even digit", 810.5, 0, 810},
      {"a tie goes to the even digit, up", 811.5, 0, 812},
      {"an exact tie at two decimals", 0.125, 2, 0.12},
      {"an exact tie at one decimal", 21.25, 1, 21.2},
      {"an exact tie, up", 21.75, 1, 21.8},
      {"a decimal half that is above it in binary", 21.35, 1, 21.4},
      {"a decimal half that is below it in binary", 2.675, 2, 2.67},
      {"negative tie", -810.5, 0, -810},
      {"negative tie at one decimal", -21.25, 1, -21.2},
      {"negative", -3.14159, 2, -3.14},
      {"negative to zero is zero", -0.04, 1, 0},
      {"negative zero is zero", -0.0, 2, 0},
      {"the logger's nudge", 21.50001, 1, 21.5},
      {"the nudge converted to Fahrenheit", 70.70001999999999, 1, 70.7},
      {"the nudge on a humidity", 50.00001, 1, 50.0},
      {"the nudge on two decimals", 0.25001, 2, 0.25},
      {"no decimals", 399.99, 0, 400},
      {"large", 123456789.5, 0, 123456790},
      {"large with decimals", 987654321.2345, 2, 987654321.23},
      {"beyond the integers a double holds", 1e22, 1, 1e22},
      {"the largest double", DBL_MAX, 15, DBL_MAX},
      {"the smallest double", DBL_MIN, 2, 0},
      {"already shown", 0.1, 1, 0.1},
      {"more decimals than the double has", 0.1, 30, 0.1},
      {"too many decimals for the text", DBL_MAX, 200, DBL_MAX},
      {"negative decimals", 21.55, -1, 21.55},
      {"infinity", inf, 1, inf},
      {"minus infinity", -inf, 1, -inf},
  };
  for (const Case& c : cases) {
    // The row's text names the failing case in the failure message.
    SCOPED_TRACE(c.what);
    const double got = roundedToDecimals(c.in, c.decimals);
    EXPECT_EQ(got, c.out);
    EXPECT_EQ(std::signbit(got), std::signbit(c.out));
  }
  // Any NaN input must come back as some NaN; its sign and payload are not checked.
  EXPECT_TRUE(std::isnan(roundedToDecimals(std::nan(""), 1)));
}

// What the table shows is printf's "%.*f" of the value: the rounded value reads back from that
// very text and shows the same text, for values around every tie.
TEST(RoundedToDecimals, AgreesWithTheTextPrintfWrites) {
  // Five families of values over 8001 multipliers and five decimal counts: k / 8.0 gives exact
  // binary ties such as 0.125, k / 10.0 + 0.00001 puts a small nudge above each decimal, and the
  // other three give values with no short binary form.
  for (int decimals = 0; decimals <= 4; ++decimals) {
    for (int k = -4000; k <= 4000; ++k) {
      for (const double v : {k / 8.0, k / 10.0 + 0.00001, k * 1.05, k * 123.456789, k / 3.0}) {
        char text[64];
        // The text a table cell would show for this value.
        std::snprintf(text, sizeof text, "%.*f", decimals, v);
        const double got = roundedToDecimals(v, decimals);
        const double fromText = std::strtod(text, nullptr);
        // Example: v = 0.125 at two decimals prints "0.12", as in the table's exact-tie row, so
        // the rounded value must be exactly the double that "0.12" reads back as.
        ASSERT_EQ(got, fromText == 0 ? 0.0 : fromText) << v << " at " << decimals << ": " << text;
        char again[64];
        std::snprintf(again, sizeof again, "%.*f", decimals, got);
        // A value that rounds to zero from below prints as "-0.00" while the rounded zero prints
        // "0.00", so the texts are compared only for nonzero results.
        if (fromText != 0) {
          ASSERT_STREQ(again, text) << v;
        }
      }
    }
  }
}

// Here decimals counts the digits after the first significant one: 123456 with 2 keeps 1.23e5, and
// 2.5 with none ties to the even 2.
TEST(RoundedAsWritten, ScientificKeepsItsSignificantDigits) {
  EXPECT_EQ(roundedAsWritten(123456.0, std::chars_format::scientific, 2), 1.23e5);
  EXPECT_EQ(roundedAsWritten(0.00012345, std::chars_format::scientific, 1), 1.2e-4);
  EXPECT_EQ(roundedAsWritten(2.5, std::chars_format::scientific, 0), 2.0);
  EXPECT_EQ(roundedAsWritten(-1.25e-300, std::chars_format::scientific, 1), -1.2e-300);
}

}  // namespace
