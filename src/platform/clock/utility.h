// Utility library of our run-time engine: the PC clock, date and time texts, the
// program's folder and path names. One clock for all of them, which tests set by hand.
#pragma once

#include <cstddef>
#include <ctime>

// "MM-DD-YYYY" of today; the buffer lives until the next call.
const char* DateStr();
// "HH:MM:SS" (24-hour) of now; the buffer lives until the next call.
const char* TimeStr();
int GetSystemDate(int* month, int* day, int* year);
int CVI_GetSystemTime(int* hours, int* minutes, int* seconds);

// The folder of the program (its resources and local.ini beside it), without a trailing
// separator. Capacity-checked; returns 0, or negative when it does not fit.
constexpr std::size_t maxPathnameLen = 260;
int GetProjectDir(char* directory, std::size_t capacity);
template <std::size_t N> int GetProjectDir(char (&d)[N]) { return GetProjectDir(d, N); }
// directory + "/" + file, cut to fit. Returns 0, or negative when it did not fit.
int MakePathname(const char* directory, const char* fileName, char* path, std::size_t capacity);
template <std::size_t N> int MakePathname(const char* d, const char* f, char (&p)[N]) { return MakePathname(d, f, p, N); }

// Seconds on a steady clock since its first use (never goes back, ignores the PC clock's
// changes): for measuring waits. Tests may drive it by hand (vclock::setManualTimer).
double Timer();

namespace vclock {
// Local broken-down time now: the real clock, or the manual time a test set.
std::tm now();
void setManual(const std::tm& t);   // from now on the clock stands at t
void advanceManual(int seconds);    // moves the manual clock on
void useRealClock();
// Timer(): from now on it stands at `seconds` and moves only with advanceTimer.
void setManualTimer(double seconds);
void advanceTimer(double seconds);
void useRealTimer();
}  // namespace vclock
