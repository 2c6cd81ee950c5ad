// The storage of a table column's cells, kept by column in the types they hold: numbers as
// one array of doubles, texts in one pool of characters with an offset a row, attributes as
// runs of rows that share them. A column filled alike is one run and one array; nothing
// is allocated per cell. Rows count from 0; callers check every row and count first.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vp::detail {

// A value for each of `size()` rows, stored as runs: each run holds its first row and the
// value of every row up to the next run's first row. Neighbouring runs never hold equal
// values, so a column set alike costs one run, and a cell set apart at most two more.
template <class T>
class RowRuns {
 public:
  int size() const { return size_; }
  std::size_t runCount() const { return runs_.size(); }

  const T& at(int row) const { return runs_[find(row)].value; }

  // Rows [index, index + count) come in holding v; index may be size().
  void insert(int index, int count, const T& v) {
    if (count <= 0) return;
    const std::size_t i = split(index);
    for (std::size_t k = i; k < runs_.size(); ++k) runs_[k].first += count;
    runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i), Run{index, v});
    size_ += count;
    merge(i, i + 1);
  }

  void erase(int index, int count) {
    if (count <= 0) return;
    if (index == 0 && count == size_) return clear();
    const std::size_t a = split(index), b = split(index + count);
    runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(a), runs_.begin() + static_cast<std::ptrdiff_t>(b));
    for (std::size_t k = a; k < runs_.size(); ++k) runs_[k].first -= count;
    size_ -= count;
    merge(a, a);
  }

  void clear() {
    std::vector<Run>().swap(runs_);
    size_ = 0;
  }

  // f(value) for the rows [first, first + count).
  template <class F>
  void update(int first, int count, F&& f) {
    if (count <= 0) return;
    const std::size_t a = split(first), b = split(first + count);
    for (std::size_t k = a; k < b; ++k) f(runs_[k].value);
    merge(a, b);
  }

  // Rows [first, first + count) turn like a ring: row first + shift becomes row first, and
  // the rows before it follow the last. 0 <= shift <= count.
  void rotate(int first, int count, int shift) {
    if (shift <= 0 || shift >= count) return;
    const std::size_t a = split(first), m = split(first + shift), b = split(first + count);
    std::rotate(runs_.begin() + static_cast<std::ptrdiff_t>(a), runs_.begin() + static_cast<std::ptrdiff_t>(m),
                runs_.begin() + static_cast<std::ptrdiff_t>(b));
    const std::size_t moved = b - m;  // the runs that came up to the front
    for (std::size_t k = a; k < b; ++k) runs_[k].first += k < a + moved ? -shift : count - shift;
    merge(a, b);
  }

 private:
  struct Run {
    int first;
    T value;
  };

  // The run that holds `row`.
  std::size_t find(int row) const {
    auto it = std::upper_bound(runs_.begin(), runs_.end(), row, [](int r, const Run& x) { return r < x.first; });
    return static_cast<std::size_t>(it - runs_.begin()) - 1;
  }

  // Makes a run begin at `row` and gives its index (runCount() for row == size()).
  std::size_t split(int row) {
    if (row >= size_) return runs_.size();
    const std::size_t i = find(row);
    if (runs_[i].first == row) return i;
    runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i) + 1, Run{row, runs_[i].value});
    return i + 1;
  }

  // Joins equal neighbours among the runs [lo - 1, hi].
  void merge(std::size_t lo, std::size_t hi) {
    std::size_t from = lo > 0 ? lo - 1 : 0;
    const std::size_t to = std::min(hi + 1, runs_.size());
    if (to <= from + 1) return;
    std::size_t w = from;
    for (std::size_t k = from + 1; k < to; ++k) {
      if (runs_[k].value == runs_[w].value) continue;
      runs_[++w] = runs_[k];
    }
    runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(w) + 1, runs_.begin() + static_cast<std::ptrdiff_t>(to));
  }

  std::vector<Run> runs_;
  int size_ = 0;
};

// The texts of a column: one pool of characters and an offset a row (0 is the empty text).
// Each text in the pool is a mark byte (whether more than one row holds it), the text and a
// NUL. A text equal to the one added last is not added again, so a column of dates holds
// each date once for as long as it repeats. A row's own text is overwritten in place when
// the new one fits (a time column taking a new time a second adds nothing); a text that
// cannot be overwritten leaves its characters behind until the pool is full, when it is
// packed anew with room for as much again.
class TextCells {
 public:
  int size() const { return size_; }

  std::string_view at(int row) const { return std::string_view(c_str(row)); }
  const char* c_str(int row) const {
    const uint32_t ref = refs_.empty() ? 0 : refs_[static_cast<std::size_t>(row)];
    return ref == 0 ? "" : pool_.data() + ref;
  }

  void insert(int index, int count) {
    if (count <= 0) return;
    if (!refs_.empty()) refs_.insert(refs_.begin() + index, static_cast<std::size_t>(count), 0u);
    size_ += count;
  }

  void erase(int index, int count) {
    if (count <= 0) return;
    if (index == 0 && count == size_) return clear();
    if (!refs_.empty()) refs_.erase(refs_.begin() + index, refs_.begin() + index + count);
    size_ -= count;
  }

  void clear() {
    std::vector<uint32_t>().swap(refs_);
    std::string().swap(pool_);
    lastAdded_ = 0;
    size_ = 0;
  }

  // The rows [first, first + count) hold the empty text.
  void clearRows(int first, int count) {
    if (refs_.empty() || count <= 0) return;
    std::fill(refs_.begin() + first, refs_.begin() + first + count, 0u);
  }

  // A text without NUL bytes. False (and nothing changed) when the pool would outgrow its
  // offsets.
  bool set(int row, std::string_view text) {
    if (text.empty()) {
      clearRows(row, 1);
      return true;
    }
    if (refs_.empty()) refs_.assign(static_cast<std::size_t>(size_), 0u);
    uint32_t& ref = refs_[static_cast<std::size_t>(row)];
    const std::string_view old = ref == 0 ? std::string_view() : std::string_view(pool_.data() + ref);
    if (old == text) return true;
    if (lastAdded_ != 0 && lastAddedSize_ == text.size() &&
        std::char_traits<char>::compare(pool_.data() + lastAdded_, text.data(), text.size()) == 0) {
      pool_[lastAdded_ - 1] = kShared;
      ref = lastAdded_;
      return true;
    }
    if (ref != 0 && pool_[ref - 1] == kOwn && old.size() >= text.size()) {
      char* at = pool_.data() + ref;
      std::copy(text.begin(), text.end(), at);
      at[text.size()] = '\0';
      if (ref == lastAdded_) lastAddedSize_ = text.size();
      return true;
    }
    if (pool_.size() + text.size() + 2 > pool_.capacity() || pool_.empty()) {
      ref = 0;  // this row's old text is not kept
      if (!pack(text.size() + 2)) return false;
    }
    pool_.push_back(kOwn);
    lastAdded_ = static_cast<uint32_t>(pool_.size());
    lastAddedSize_ = text.size();
    pool_.append(text);
    pool_.push_back('\0');
    ref = lastAdded_;
    return true;
  }

  // Room for `bytes` more of new texts (each text's size and 2): a fill of many rows then
  // packs the pool once, not at every doubling.
  void reserve(std::size_t bytes) {
    if (pool_.empty() || pool_.size() + bytes > pool_.capacity()) pack(bytes);
  }

  void rotate(int first, int count, int shift) {
    if (refs_.empty() || shift <= 0 || shift >= count) return;
    std::rotate(refs_.begin() + first, refs_.begin() + first + shift, refs_.begin() + first + count);
  }

  std::size_t poolBytes() const { return pool_.size(); }  // held and left behind

 private:
  static constexpr char kOwn = 1, kShared = 2;
  static constexpr std::size_t kMaxPool = UINT32_MAX;
  static constexpr std::size_t kMinPool = 4096;

  // Keeps only the texts the rows hold (rows next to each other that share a text share its
  // copy), in a pool with room for as much again and `more`. False when that is too large.
  bool pack(std::size_t more) {
    std::size_t held = 1;  // offset 0 is no text
    uint32_t lastOld = 0;
    for (uint32_t ref : refs_) {
      if (ref != 0 && ref != lastOld) held += std::char_traits<char>::length(pool_.data() + ref) + 2;
      lastOld = ref;
    }
    const std::size_t room = std::max(2 * held + more, kMinPool);
    if (held + more > kMaxPool) return false;
    std::string packed;
    packed.reserve(std::min(room, kMaxPool));
    packed.push_back('\0');
    lastOld = 0;
    uint32_t lastNew = 0;
    for (uint32_t& ref : refs_) {
      if (ref == 0) continue;
      if (ref == lastOld) {
        packed[lastNew - 1] = kShared;
      } else {
        lastOld = ref;
        packed.push_back(kOwn);
        lastNew = static_cast<uint32_t>(packed.size());
        packed.append(pool_.data() + ref);
        packed.push_back('\0');
      }
      ref = lastNew;
    }
    pool_.swap(packed);
    lastAdded_ = 0;
    return true;
  }

  std::vector<uint32_t> refs_;  // one a row, or none while every row holds the empty text
  std::string pool_;            // its capacity is the room; it is packed when full
  uint32_t lastAdded_ = 0;
  std::size_t lastAddedSize_ = 0;
  int size_ = 0;
};

// Numbers of a column: one a row, or none while every row holds 0.
class NumberCells {
 public:
  double at(int row) const { return values_.empty() ? 0.0 : values_[static_cast<std::size_t>(row)]; }
  void insert(int index, int count) {
    if (!values_.empty() && count > 0) values_.insert(values_.begin() + index, static_cast<std::size_t>(count), 0.0);
    size_ += std::max(count, 0);
  }
  void erase(int index, int count) {
    if (count <= 0) return;
    if (index == 0 && count == size_) return clear();
    if (!values_.empty()) values_.erase(values_.begin() + index, values_.begin() + index + count);
    size_ -= count;
  }
  void clear() {
    std::vector<double>().swap(values_);
    size_ = 0;
  }
  // The array to write rows into (made on the first number that is not +0).
  double* writable() {
    if (values_.empty()) values_.assign(static_cast<std::size_t>(size_), 0.0);
    return values_.data();
  }
  void set(int row, double v) {
    if (values_.empty() && v == 0.0 && !std::signbit(v)) return;
    writable()[row] = v;
  }
  void rotate(int first, int count, int shift) {
    if (values_.empty() || shift <= 0 || shift >= count) return;
    std::rotate(values_.begin() + first, values_.begin() + first + shift, values_.begin() + first + count);
  }

 private:
  std::vector<double> values_;
  int size_ = 0;
};

}  // namespace vp::detail
