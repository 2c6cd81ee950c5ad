// The clock texts over the manual clock, and the folder and path helpers.
#include "platform/clock/utility.h"
#include "platform/ui/core.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Builds a std::tm from calendar values. tm_year counts from 1900 and tm_mon from 0.
std::tm at(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

class ManualClock : public ::testing::Test {
 protected:
  // Switches back to the real clock, so no later test sees the manual time.
  void TearDown() override { vclock::useRealClock(); }
};

TEST_F(ManualClock, TextsAndFieldsShowTheSetTime) {
  // DateStr gives month-day-year and TimeStr a 24-hour time, both zero padded.
  vclock::setManual(at(2025, 7, 4, 9, 5, 3));
  EXPECT_STREQ(DateStr(), "07-04-2025");
  EXPECT_STREQ(TimeStr(), "09:05:03");
  // The fields start at values other than the expected ones, so the checks prove the calls wrote
  // them.
  int m = 0, d = 0, y = 0, h = -1, mi = -1, s = -1;
  EXPECT_EQ(GetSystemDate(&m, &d, &y), 0);
  EXPECT_EQ(CVI_GetSystemTime(&h, &mi, &s), 0);
  EXPECT_EQ(m, 7); EXPECT_EQ(d, 4); EXPECT_EQ(y, 2025);
  EXPECT_EQ(h, 9); EXPECT_EQ(mi, 5); EXPECT_EQ(s, 3);
}

TEST_F(ManualClock, AdvancingCarriesOverDaysMonthsYearsAndLeapDays) {
  struct Row { std::tm start; int seconds; const char* date; const char* time; };
  // 2000 is divisible by 400 and so has a leap day. -1 steps back over 2024's leap day. In 2025,
  // 28 days take Jan 31 to Feb 28, and two more reach Mar 2.
  const Row rows[] = {
      {at(2025, 12, 31, 23, 59, 59), 1, "01-01-2026", "00:00:00"},
      {at(2012, 2, 28, 23, 59, 59), 1, "02-29-2012", "00:00:00"},
      {at(2100, 2, 28, 23, 59, 59), 1, "03-01-2100", "00:00:00"},  // 2100 is no leap year
      {at(2000, 2, 28, 12, 0, 0), 86400, "02-29-2000", "12:00:00"},
      {at(2024, 3, 1, 0, 0, 0), -1, "02-29-2024", "23:59:59"},
      {at(2025, 1, 31, 10, 0, 0), 86400 * 30, "03-02-2025", "10:00:00"},
  };
  // setManual is called again for every row, so each advance starts from its own row's time.
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    vclock::setManual(rows[i].start);
    vclock::advanceManual(rows[i].seconds);
    EXPECT_STREQ(DateStr(), rows[i].date) << "row " << i;
    EXPECT_STREQ(TimeStr(), rows[i].time) << "row " << i;
  }
}

TEST_F(ManualClock, OutOfRangeFieldsAreNormalised) {
  vclock::setManual(at(2025, 13, 1, 24, 0, 60));  // month 13, hour 24, second 60
  // Month 13 of 2025 becomes January 2026. Hour 24 moves Jan 1 to Jan 2, and second 60 carries
  // into 00:01:00.
  EXPECT_STREQ(DateStr(), "01-02-2026");
  EXPECT_STREQ(TimeStr(), "00:01:00");
  std::tm t = vclock::now();
  EXPECT_EQ(t.tm_wday, 5);  // 2026-01-02 is a Friday
  // tm_yday counts from 0, so January 2 is 1.
  EXPECT_EQ(t.tm_yday, 1);
}

TEST_F(ManualClock, RealClockGivesWellFormedTexts) {
  // The real time is unknown, so only the text lengths and separator places are checked.
  vclock::useRealClock();
  const std::string date = DateStr(), time = TimeStr();
  ASSERT_EQ(date.size(), 10u);
  EXPECT_EQ(date[2], '-');
  EXPECT_EQ(date[5], '-');
  ASSERT_EQ(time.size(), 8u);
  EXPECT_EQ(time[2], ':');
  EXPECT_EQ(time[5], ':');
}

TEST(ProjectDir, GivesTheProgramFolderWithoutTrailingSeparator) {
  // The project folder is saved here and restored at the end, so other tests keep theirs.
  const std::string saved = vp::projectDir();
  vp::setProjectDir("/opt/vetra/");
  char dir[maxPathnameLen];
  EXPECT_EQ(GetProjectDir(dir), 0);
  EXPECT_STREQ(dir, "/opt/vetra");

  // 6 bytes hold "/opt/" plus its NUL. The cut result is still terminated, and the call returns a
  // negative value.
  char small[6];
  EXPECT_LT(GetProjectDir(small), 0);  // cut to fit, and said so
  EXPECT_STREQ(small, "/opt/");
  // With no buffer, the call fails even when a capacity is given.
  EXPECT_LT(GetProjectDir(nullptr, 10), 0);
  vp::setProjectDir(saved);
}

TEST(Pathname, JoinsFolderAndNameAndCutsToFit) {
  struct Row { const char* dir; const char* file; std::size_t capacity; const char* path; int result; };
  // Only one separator joins the parts, whether or not the folder ends in one. Capacity 12 holds
  // "/opt/vetra/" (11 characters) plus the NUL. Capacity 1 holds only the NUL.
  const Row rows[] = {
      {"/opt/vetra", "local.ini", 260, "/opt/vetra/local.ini", 0},
      {"/opt/vetra/", "local.ini", 260, "/opt/vetra/local.ini", 0},
      {"", "local.ini", 260, "local.ini", 0},
      {nullptr, "local.ini", 260, "local.ini", 0},
      {"/opt", nullptr, 260, "/opt/", 0},
      {"/opt/vetra", "local.ini", 12, "/opt/vetra/", -1},
      {"/opt", "a", 7, "/opt/a", 0},   // exactly fits with its NUL
      {"/opt", "a", 1, "", -1},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    char buf[300];
    // Filling with 'x' lets the check below see whether any byte at or past the capacity was
    // written.
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(MakePathname(rows[i].dir, rows[i].file, buf, rows[i].capacity), rows[i].result) << "row " << i;
    EXPECT_STREQ(buf, rows[i].path) << "row " << i;
    EXPECT_EQ(buf[rows[i].capacity], 'x') << "row " << i << ": wrote past the capacity";
  }
  // A null buffer is refused.
  EXPECT_LT(MakePathname("/opt", "a", nullptr, 10), 0);
}

}  // namespace
