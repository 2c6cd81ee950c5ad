// Utility library: the PC clock (real, or a manual clock tests set), date and time texts,
// the program's folder and path names.
#include "platform/clock/utility.h"

#include "common/utf8.h"
#include "platform/ui/core.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

// The manual clock is kept as whole seconds since 1970-01-01 00:00:00 of a calendar
// without time zones, so moving it never meets a daylight-saving jump.
struct ClockState {
  bool manual = false;
  long long manualSeconds = 0;
};
ClockState clockState;

struct TimerState {
  bool manual = false;
  double manualSeconds = 0.0;
};
TimerState timerState;

// Days since 1970-01-01 of a proleptic Gregorian date (month 1-12), and back.
long long daysFromCivil(long long y, long long m, long long d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civilFromDays(long long z, int& y, int& m, int& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

long long floorDiv(long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Seconds of a broken-down time; fields out of range carry over (month 13 is January
// of the next year, second 60 the next minute).
long long toSeconds(const std::tm& t) {
  long long month0 = static_cast<long long>(t.tm_mon);
  long long year = static_cast<long long>(t.tm_year) + 1900 + floorDiv(month0, 12);
  month0 -= floorDiv(month0, 12) * 12;
  long long days = daysFromCivil(year, month0 + 1, 1) + (static_cast<long long>(t.tm_mday) - 1);
  return days * 86400 + static_cast<long long>(t.tm_hour) * 3600 +
         static_cast<long long>(t.tm_min) * 60 + t.tm_sec;
}

std::tm fromSeconds(long long s) {
  std::tm t{};
  long long days = floorDiv(s, 86400);
  long long rest = s - days * 86400;
  int y = 0, m = 0, d = 0;
  civilFromDays(days, y, m, d);
  t.tm_year = y - 1900;
  t.tm_mon = m - 1;
  t.tm_mday = d;
  t.tm_hour = static_cast<int>(rest / 3600);
  t.tm_min = static_cast<int>(rest % 3600 / 60);
  t.tm_sec = static_cast<int>(rest % 60);
  t.tm_wday = static_cast<int>(((days + 4) % 7 + 7) % 7);  // 1970-01-01 was a Thursday
  t.tm_yday = static_cast<int>(days - daysFromCivil(y, 1, 1));
  t.tm_isdst = -1;
  return t;
}

// Copies text into a buffer of the given capacity, cut to fit; 0, or -1 when cut.
int copyCut(const std::string& text, char* out, std::size_t capacity) {
  if (!out || capacity == 0) return -1;
  const std::size_t n = utf8::cutLength(text, capacity - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return n == text.size() ? 0 : -1;
}

std::string executableFolder() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, static_cast<std::size_t>(n));
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

namespace vclock {

std::tm now() {
  if (clockState.manual) return fromSeconds(clockState.manualSeconds);
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

void setManual(const std::tm& t) {
  clockState.manual = true;
  clockState.manualSeconds = toSeconds(t);
}

void advanceManual(int seconds) {
  if (!clockState.manual) setManual(now());
  clockState.manualSeconds += seconds;
}

void useRealClock() { clockState.manual = false; }

}  // namespace vclock

const char* DateStr() {
  static char text[40];  // room for any field values; a real date takes 10
  const std::tm t = vclock::now();
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
  return text;
}

const char* TimeStr() {
  static char text[40];
  const std::tm t = vclock::now();
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

int GetSystemDate(int* month, int* day, int* year) {
  const std::tm t = vclock::now();
  if (month) *month = t.tm_mon + 1;
  if (day) *day = t.tm_mday;
  if (year) *year = t.tm_year + 1900;
  return 0;
}

int CVI_GetSystemTime(int* hours, int* minutes, int* seconds) {
  const std::tm t = vclock::now();
  if (hours) *hours = t.tm_hour;
  if (minutes) *minutes = t.tm_min;
  if (seconds) *seconds = t.tm_sec;
  return 0;
}

int GetProjectDir(char* directory, std::size_t capacity) {
  std::string dir = vp::projectDir();
  if (dir.empty()) dir = executableFolder();
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return copyCut(dir, directory, capacity);
}

int MakePathname(const char* directory, const char* fileName, char* path, std::size_t capacity) {
  std::string dir = directory ? directory : "";
  std::string joined;
  if (dir.empty())
    joined = fileName ? fileName : "";
  else if (dir.back() == '/')
    joined = dir + (fileName ? fileName : "");
  else
    joined = dir + "/" + (fileName ? fileName : "");
  return copyCut(joined, path, capacity);
}

double Timer() {
  if (timerState.manual) return timerState.manualSeconds;
  using Steady = std::chrono::steady_clock;
  static const Steady::time_point start = Steady::now();
  return std::chrono::duration<double>(Steady::now() - start).count();
}

namespace vclock {
void setManualTimer(double seconds) {
  timerState.manual = true;
  timerState.manualSeconds = seconds;
}
void advanceTimer(double seconds) {
  if (!timerState.manual) setManualTimer(Timer());
  timerState.manualSeconds += seconds;
}
void useRealTimer() { timerState.manual = false; }
}  // namespace vclock
