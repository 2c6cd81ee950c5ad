// The column storage of the table model: runs of rows that share attributes and the pool of
// texts, each against a plain array a row under a long mixed sequence of operations, and
// the sizes that make a filled column cost no allocation per cell.
#include "platform/ui/tablecells.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using vp::detail::NumberCells;
using vp::detail::RowRuns;
using vp::detail::TextCells;

// The runs a plain array of values needs: one, plus one where a row differs from the last.
template <class T>
std::size_t runsNeeded(const std::vector<T>& v) {
  std::size_t n = v.empty() ? 0 : 1;
  for (std::size_t i = 1; i < v.size(); ++i) n += v[i] != v[i - 1];
  return n;
}

// One operation on the storage and on the plain arrays alike.
struct Mirror {
  RowRuns<int> runs;
  TextCells texts;
  NumberCells numbers;
  std::vector<int> wantRuns;
  std::vector<std::string> wantTexts;
  std::vector<double> wantNumbers;

  void insert(int at, int n, int v) {
    runs.insert(at, n, v);
    texts.insert(at, n);
    numbers.insert(at, n);
    wantRuns.insert(wantRuns.begin() + at, n, v);
    wantTexts.insert(wantTexts.begin() + at, n, std::string());
    wantNumbers.insert(wantNumbers.begin() + at, n, 0.0);
  }
  void erase(int at, int n) {
    runs.erase(at, n);
    texts.erase(at, n);
    numbers.erase(at, n);
    wantRuns.erase(wantRuns.begin() + at, wantRuns.begin() + at + n);
    wantTexts.erase(wantTexts.begin() + at, wantTexts.begin() + at + n);
    wantNumbers.erase(wantNumbers.begin() + at, wantNumbers.begin() + at + n);
  }
  void update(int at, int n, int v) {
    runs.update(at, n, [v](int& x) { x = v; });
    for (int i = at; i < at + n; ++i) wantRuns[static_cast<std::size_t>(i)] = v;
  }
  void rotate(int at, int n, int shift) {
    runs.rotate(at, n, shift);
    texts.rotate(at, n, shift);
    numbers.rotate(at, n, shift);
    std::rotate(wantRuns.begin() + at, wantRuns.begin() + at + shift, wantRuns.begin() + at + n);
    std::rotate(wantTexts.begin() + at, wantTexts.begin() + at + shift, wantTexts.begin() + at + n);
    std::rotate(wantNumbers.begin() + at, wantNumbers.begin() + at + shift, wantNumbers.begin() + at + n);
  }
  void setText(int row, const std::string& t) {
    ASSERT_TRUE(texts.set(row, t));
    wantTexts[static_cast<std::size_t>(row)] = t;
  }
  void setNumber(int row, double v) {
    numbers.set(row, v);
    wantNumbers[static_cast<std::size_t>(row)] = v;
  }
  void check(int step) const {
    const int n = static_cast<int>(wantRuns.size());
    ASSERT_EQ(runs.size(), n) << "step " << step;
    ASSERT_EQ(texts.size(), n) << "step " << step;
    ASSERT_EQ(runs.runCount(), runsNeeded(wantRuns)) << "step " << step << ": runs not joined";
    for (int r = 0; r < n; ++r) {
      const auto k = static_cast<std::size_t>(r);
      ASSERT_EQ(runs.at(r), wantRuns[k]) << "step " << step << " row " << r;
      ASSERT_EQ(texts.at(r), wantTexts[k]) << "step " << step << " row " << r;
      ASSERT_EQ(std::signbit(numbers.at(r)), std::signbit(wantNumbers[k])) << "step " << step << " row " << r;
      ASSERT_EQ(numbers.at(r), wantNumbers[k]) << "step " << step << " row " << r;
    }
  }
};

TEST(TableCells, AgreeWithAPlainArrayUnderMixedOperations) {
  std::mt19937 rng(20261216);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // Short and long texts, texts that are prefixes of others, the same text again.
  const std::vector<std::string> words = {"08:30:00", "08:30:01", "2024-06-15", "x", "", "2024-06-15",
                                          std::string(300, 'a'), "08:30", "a somewhat longer text"};
  Mirror m;
  for (int step = 0; step < 6000; ++step) {
    const int n = static_cast<int>(m.wantRuns.size());
    switch (pick(0, 9)) {
      case 0: m.insert(pick(0, n), pick(0, 40), pick(0, 2)); break;
      case 1:
        if (n > 0) {
          const int at = pick(0, n - 1);
          m.erase(at, pick(0, std::min(30, n - at)));
        }
        break;
      case 2:
      case 3:
        if (n > 0) {
          const int at = pick(0, n - 1);
          m.update(at, pick(0, n - at), pick(0, 3));
        }
        break;
      case 4:
        if (n > 0) {
          const int at = pick(0, n - 1), len = pick(0, n - at);
          m.rotate(at, len, pick(0, len));
        }
        break;
      case 5:
      case 6:
      case 7:
        if (n > 0) m.setText(pick(0, n - 1), words[static_cast<std::size_t>(pick(0, static_cast<int>(words.size()) - 1))]);
        break;
      case 8:
        if (n > 0) m.setNumber(pick(0, n - 1), pick(0, 3) == 0 ? -0.0 : pick(-5, 5) * 0.5);
        break;
      default:  // now and then everything goes, as when a table is emptied
        if (pick(0, 40) == 0 && n > 0) m.erase(0, n);
        break;
    }
    if (step % 25 == 0) m.check(step);
    if (HasFatalFailure()) return;
  }
  m.check(-1);
}

// A live table's columns after 64,000 samples: one run for a column set alike row by row,
// each repeated date held once, and a time column whose rows are overwritten in turn (as
// after the store's wrap) that does not grow.
TEST(TableCells, AFilledColumnCostsNothingPerCell) {
  constexpr int rows = 64000;
  auto timeOf = [](int k) {
    char t[16];
    std::snprintf(t, sizeof t, "%02d:%02d:%02d", k / 3600 % 24, k / 60 % 60, k % 60);
    return std::string(t);
  };
  RowRuns<int> precision;
  TextCells dates, times;
  for (int r = 0; r < rows; ++r) {
    precision.insert(r, 1, 1);
    precision.update(r, 1, [](int& p) { p = 1; });
    dates.insert(r, 1);
    ASSERT_TRUE(dates.set(r, r < 40000 ? "2024-06-15" : "2024-06-16"));
    times.insert(r, 1);
    ASSERT_TRUE(times.set(r, timeOf(r)));
  }
  EXPECT_EQ(precision.runCount(), 1u);
  EXPECT_LE(dates.poolBytes(), 64u) << "each date held once";
  EXPECT_EQ(times.poolBytes(), std::size_t{rows} * 10 + 1) << "each time once, nothing left behind";
  for (int k = rows; k < rows + 500; ++k) {
    times.rotate(0, rows, 1);
    ASSERT_TRUE(times.set(rows - 1, timeOf(k)));
  }
  EXPECT_EQ(times.poolBytes(), std::size_t{rows} * 10 + 1) << "overwritten in place";
  EXPECT_EQ(times.at(0), timeOf(500));
  EXPECT_EQ(times.at(rows - 1), timeOf(rows + 499));
}

// Two rows that share a text: overwriting one in place must not change the other.
TEST(TableCells, ASharedTextIsNotOverwrittenInPlace) {
  TextCells t;
  t.insert(0, 3);
  ASSERT_TRUE(t.set(0, "2024-06-15"));
  ASSERT_TRUE(t.set(1, "2024-06-15"));  // the text added last: shared
  ASSERT_TRUE(t.set(2, "08:30:00"));
  ASSERT_TRUE(t.set(0, "2024-06-14"));
  EXPECT_EQ(t.at(0), "2024-06-14");
  EXPECT_EQ(t.at(1), "2024-06-15");
  ASSERT_TRUE(t.set(2, "08:30"));       // shorter, in place
  ASSERT_TRUE(t.set(2, "08:30:05"));    // longer than what is there now: added
  EXPECT_EQ(t.at(2), "08:30:05");
  ASSERT_TRUE(t.set(1, ""));
  EXPECT_EQ(t.at(1), "");
  EXPECT_EQ(t.at(0), "2024-06-14");
}

}  // namespace
