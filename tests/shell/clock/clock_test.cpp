// The logger time base: day numbers, cRtc to texts and back in each date order, today's
// date, and texts of any bytes.
#include "base/clock.h"

#include "base/local.h"
#include "platform/clock/utility.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Shorter names for the three date orders stored in sLocal.dateFormat.
constexpr uint8_t MDY = dateFormat::monthDayYear, DMY = dateFormat::dayMonthYear,
                  YMD = dateFormat::yearMonthDay;
constexpr uint32_t lastValid = 2871676799u;  // 2100-12-31 23:59:59

class Clock : public ::testing::Test {
 protected:
  // Resets the local settings and the clock module so each test starts from defaults.
  void SetUp() override {
    resetLocal();
    resetClock();
  }
  // Restores the real clock after tests that set a manual one, so a manual time never leaks into
  // later tests.
  void TearDown() override {
    vclock::useRealClock();
    resetLocal();
  }
  // Takes the texts by value because rtc2CRtc writes into them. out starts at a marker value, so a
  // call that never writes it fails the comparison.
  static uint32_t convert(uint8_t format, std::string date, std::string time) {
    sLocal.dateFormat = format;
    uint32_t out = 0xDEADBEEF;
    rtc2CRtc(date.data(), time.data(), &out);
    return out;
  }
  static std::pair<std::string, std::string> texts(uint8_t format, uint32_t t) {
    sLocal.dateFormat = format;
    // The 11-byte and 9-byte buffers hold "YYYY-MM-DD" and "HH:MM:SS" with their terminators.
    char date[11], time[9];
    cRtc2Rtc(t, date, time);
    return {date, time};
  }
};

TEST_F(Clock, DayNumbers) {
  struct Row { int year, month, day, days; };
  // Day 1 is 2010-01-01, and any year before 2010 gives 0. A month above 12 counts as the whole
  // year, so 2010-13-01 is 365 + 1 = 366, and a month below 1 adds nothing, so 2010-00-05 is 5.
  // 2012-03-01 is 365 + 365 + 31 + 29 + 1 = 791.
  const Row rows[] = {
      {2010, 1, 1, 1},     {2010, 12, 31, 365}, {2011, 1, 1, 366},  {2012, 3, 1, 791},
      {2012, 2, 29, 790},  {2009, 12, 31, 0},   {-5, 1, 1, 0},      {2010, 1, 40, 40},  // day added as it is
      {2010, 13, 1, 366},  {2010, 99, 1, 366},  {2010, 0, 5, 5},    {2010, INT_MIN, 1, 1},
      {2100, 12, 31, 33237},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i)
    EXPECT_EQ(bRtc2Days(rows[i].year, rows[i].month, rows[i].day), rows[i].days) << "row " << i;
  // Far outside the time base: no overflow trap, just a wrapped number.
  (void)bRtc2Days(INT_MAX, INT_MAX, INT_MAX);
  (void)bRtc2Days(INT_MAX, 1, INT_MIN);
}

TEST_F(Clock, TextsToCRtc) {
  struct Row { uint8_t format; const char* date; const char* time; uint32_t t; };
  // t is (day number - 1) * 86400 + seconds of the day, modulo 2^32. For 2012-03-01 12:00:00 that
  // is 790 * 86400 + 43200 = 68299200. For a 2009 date, day number 0 gives -86400 + 36000, which
  // wraps to 4294916896; empty texts give -86400, which wraps to 4294880896.
  const Row rows[] = {
      {YMD, "2010-01-01", "00:00:00", 0},
      {YMD, "2012-03-01", "12:00:00", 68299200},
      {DMY, "01-03-2012", "12:00:00", 68299200},
      {MDY, "03-01-2012", "12:00:00", 68299200},
      {9, "03-01-2012", "12:00:00", 68299200},          // unknown order reads as month-day-year
      {YMD, "2100-12-31", "23:59:59", lastValid},
      {YMD, "--2012---03-01", "::12::00:00", 68299200},  // runs and leading separators
      {YMD, " 2012- +3- 01", " 12:+0:0", 68299200},     // blanks and signs
      {YMD, "2012-03-01xyz", "12h:00m:00s", 68299200},  // digits up to the first other character
      {YMD, "2009-06-15", "10:00:00", 4294916896u},     // before 2010: time of day minus a day
      {YMD, "2012-03", "12:00:00", 68299200 - 86400},   // missing day counts as 0
      {YMD, "", "", 4294880896u},                       // nothing: day 0 of year 0
      {YMD, "2010-01-01", "-1:00:00", 4294963696u},     // modulo 2^32
  };
  for (std::size_t i = 0; i < std::size(rows); ++i)
    EXPECT_EQ(convert(rows[i].format, rows[i].date, rows[i].time), rows[i].t) << "row " << i;
}

TEST_F(Clock, TextsAreSplitInPlace) {
  sLocal.dateFormat = YMD;
  char date[] = "2012-03-01", time[] = "12:00:00";
  uint32_t out = 0;
  rtc2CRtc(date, time, &out);
  // The conversion overwrites each separator with a terminator, so afterwards the caller's buffers
  // read as only their first field.
  EXPECT_STREQ(date, "2012");  // the date ends after its first field
  EXPECT_STREQ(time, "12");
  // Compares all 11 bytes of the date buffer: each field now ends at its own terminator.
  EXPECT_EQ(std::memcmp(date, "2012\0" "03\0" "01", 11), 0);
}

TEST_F(Clock, CRtcToTexts) {
  struct Row { uint8_t format; uint32_t t; const char* date; const char* time; };
  const Row rows[] = {
      {YMD, 0, "2010-01-01", "00:00:00"},
      {DMY, 0, "01-01-2010", "00:00:00"},
      {MDY, 0, "01-01-2010", "00:00:00"},
      {YMD, 86399, "2010-01-01", "23:59:59"},
      {DMY, 68299200, "01-03-2012", "12:00:00"},
      {MDY, 68299200, "03-01-2012", "12:00:00"},
      {YMD, 68299200 - 43201, "2012-02-29", "23:59:59"},
      {YMD, lastValid, "2100-12-31", "23:59:59"},
      {YMD, lastValid + 1, "2100-00-00", "00:00:00"},  // the years have run out
      {DMY, 0xFFFFFFFFu, "00-00-2100", "00:00:00"},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    auto [date, time] = texts(rows[i].format, rows[i].t);
    EXPECT_EQ(date, rows[i].date) << "row " << i;
    EXPECT_EQ(time, rows[i].time) << "row " << i;
  }
}

TEST_F(Clock, NoFebruary29In2100) {
  // 2100 is not a leap year, so the second after the end of February 28 is March 1.
  const uint32_t feb28End = convert(YMD, "2100-02-28", "23:59:59");
  EXPECT_EQ(texts(YMD, feb28End + 1), std::make_pair(std::string("2100-03-01"), std::string("00:00:00")));
}

TEST_F(Clock, RoundTripInEveryOrder) {
  for (uint8_t format : {MDY, DMY, YMD}) {
    auto check = [&](uint32_t t) {
      auto [date, time] = texts(format, t);
      ASSERT_EQ(convert(format, date, time), t) << "format " << int(format) << " t " << t;
    };
    // Steps of 40009 seconds sample a time of day that shifts from one day to the next across the
    // whole range; the list below adds the boundary values.
    for (uint64_t t = 0; t <= lastValid; t += 40009) check(static_cast<uint32_t>(t));
    for (uint32_t t : {0u, 1u, 86399u, 86400u, lastValid - 1, lastValid}) check(t);
  }
}

TEST_F(Clock, TextsCutToTheirBuffers) {
  sLocal.dateFormat = YMD;
  char date[8], time[6];
  std::memset(date, 'x', sizeof date);
  std::memset(time, 'x', sizeof time);
  // The lengths passed limit what is written. The 5-byte date buffer gets "2012" and a terminator,
  // the 4-byte time buffer gets "12:" and a terminator, and the bytes past them keep their 'x'
  // fill.
  cRtc2Rtc(68299200, date, 5, time, 4);
  EXPECT_STREQ(date, "2012");
  EXPECT_STREQ(time, "12:");
  EXPECT_EQ(date[5], 'x');
  EXPECT_EQ(time[4], 'x');
  // Null buffers with zero lengths must not crash.
  cRtc2Rtc(0, nullptr, 0, nullptr, 0);  // nothing to write into: nothing written

  // The FixedString overload writes the full texts without explicit lengths.
  FixedString<11> d;
  FixedString<11> t;
  cRtc2Rtc(68299200, d, t);
  EXPECT_EQ(d, "2012-03-01");
  EXPECT_EQ(t, "12:00:00");
}

TEST_F(Clock, TodayInEveryOrder) {
  std::tm day{};
  day.tm_year = 2025 - 1900;
  // std::tm counts months from 0, so 6 is July. Format 200, like any unknown order, prints
  // month-day-year.
  day.tm_mon = 6;
  day.tm_mday = 4;
  vclock::setManual(day);
  struct Row { uint8_t format; const char* text; };
  const Row rows[] = {{YMD, "2025-07-04"}, {DMY, "04-07-2025"}, {MDY, "07-04-2025"}, {200, "07-04-2025"}};
  for (const Row& r : rows) {
    sLocal.dateFormat = r.format;
    EXPECT_STREQ(dateStr(), r.text) << int(r.format);
    // dateStr returns the clock module's own sDate buffer.
    EXPECT_EQ(dateStr(), clockModule.sDate.data());
  }
}

TEST_F(Clock, ElapsedTimeFromThePcClock) {
  std::tm now{};
  now.tm_year = 2012 - 1900;
  now.tm_mon = 2;
  now.tm_mday = 1;
  now.tm_hour = 12;
  now.tm_sec = 10;
  vclock::setManual(now);
  for (uint8_t format : {MDY, DMY, YMD}) {
    sLocal.dateFormat = format;
    // The PC clock reads 2012-03-01 12:00:10, that is t = 68299210. elapsedTime gives now minus t
    // in seconds, negative for a t in the future, in every date order.
    EXPECT_EQ(elapsedTime(68299200), 10) << int(format);
    EXPECT_EQ(elapsedTime(68299200 + 70), -60) << int(format);
  }
}

// Texts of any bytes: every read stays inside the text (the sanitizer watches), and the
// conversion always gives a result.
TEST_F(Clock, TextsOfAnyBytes) {
  // The fixed seed gives the same inputs on every run. About two of every three bytes come from
  // the alphabet, excluding its terminator, and the rest are any byte from 1 to 255. The last byte
  // of each buffer is then set to the terminator.
  std::mt19937 rng(7);
  const char alphabet[] = "-:0123456789 +\t\x80\xff\x01";
  for (int i = 0; i < 4000; ++i) {
    const uint8_t format = static_cast<uint8_t>(rng() % 4);
    std::vector<char> date(rng() % 40 + 1), time(rng() % 40 + 1);
    for (auto* text : {&date, &time}) {
      for (char& c : *text)
        c = rng() % 3 ? alphabet[rng() % (sizeof alphabet - 1)] : static_cast<char>(rng() % 255 + 1);
      text->back() = '\0';
    }
    sLocal.dateFormat = format;
    uint32_t out = 0;
    rtc2CRtc(date.data(), time.data(), &out);
  }
  sLocal.dateFormat = YMD;
  uint32_t out = 1;
  // Null texts read as empty ones and give the same -86400 modulo 2^32 as the empty texts in
  // TextsToCRtc.
  rtc2CRtc(nullptr, nullptr, &out);
  EXPECT_EQ(out, 4294880896u);
  char date[] = "99999999999999999999-99999999999-999999999999", time[] = "-99999999999:99999999999:9";
  rtc2CRtc(date, time, &out);  // saturated fields, modular result: no overflow trap
}

}  // namespace
