// A text of bounded length stored in place: every write is cut to the capacity (before a
// UTF-8 letter that does not fit whole) and the text always stays NUL-terminated, so no
// copy can run past its end.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "common/utf8.h"

template <std::size_t Capacity>
class FixedString {
 public:
  static constexpr std::size_t capacity = Capacity;

  constexpr FixedString() = default;  // all zero: a static one costs no start-up work
  FixedString(std::string_view s) { assign(s); }  // NOLINT: implicit on purpose
  FixedString& operator=(std::string_view s) { assign(s); return *this; }
  FixedString& operator=(const char* s) { assign(s ? std::string_view(s) : std::string_view()); return *this; }

  void assign(std::string_view s) {
    len_ = utf8::cutLength(s, Capacity);
    if (len_ > 0) std::memmove(buf_.data(), s.data(), len_);  // memmove: s may point into this buffer
    buf_[len_] = '\0';
  }
  void append(std::string_view s) {
    std::size_t n = utf8::cutLength(s, Capacity - len_);
    if (n > 0) std::memmove(buf_.data() + len_, s.data(), n);
    len_ += n;
    buf_[len_] = '\0';
  }
  void clear() { len_ = 0; buf_[0] = '\0'; }

  const char* c_str() const { return buf_.data(); }
  std::size_t size() const { return len_; }
  bool empty() const { return len_ == 0; }
  std::string_view view() const { return {buf_.data(), len_}; }
  operator std::string_view() const { return view(); }  // NOLINT
  char operator[](std::size_t i) const { return i < len_ ? buf_[i] : '\0'; }
  bool operator==(std::string_view s) const { return view() == s; }

  // Raw storage for a platform call that fills a C buffer; call sync() afterwards.
  char* data() { return buf_.data(); }
  static constexpr std::size_t bufferSize() { return Capacity + 1; }
  void sync() {
    buf_[Capacity] = '\0';
    len_ = std::strlen(buf_.data());
  }
  // The same when the caller knows how many bytes it wrote (no scan for the end).
  void sync(std::size_t length) {
    len_ = std::min(length, Capacity);
    buf_[len_] = '\0';
  }

 private:
  std::array<char, Capacity + 1> buf_{};
  std::size_t len_ = 0;
};
