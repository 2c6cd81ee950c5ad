// Scan: the conversions %d, %f and %s, independent of the locale.
#include "common/scan.h"

#include <array>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

namespace scan_detail {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

const char* skipBlanks(const char* p) {
  while (isBlank(*p)) ++p;
  return p;
}

// %d: returns the position after the number, or null when there is no digit.
const char* scanInt(const char* p, int* out) {
  p = skipBlanks(p);
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  if (!isDigit(*p)) return nullptr;
  long long v = 0;
  for (; isDigit(*p); ++p) {
    if (v <= static_cast<long long>(INT_MAX) + 1) v = v * 10 + (*p - '0');
  }
  if (negative) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  *out = static_cast<int>(v);
  return p;
}

locale_t cLocale() {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

// Decimal forms of at most 15 significant digits with a power of ten up to 22 are
// converted by one exact multiplication or division of two exact doubles, which rounds
// as the C library's conversion does (both give the nearest double); the rest go to it.
constexpr double exactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// %f: measures the decimal form, then converts exactly that text.
const char* scanReal(const char* p, double* out) {
  p = skipBlanks(p);
  const char* start = p;
  const char* q = p;
  bool negative = false;
  if (*q == '+' || *q == '-') {
    negative = *q == '-';
    ++q;
  }
  bool digits = false;
  uint64_t mantissa = 0;
  int significant = 0;  // digits in the mantissa, leading zeros not counted
  int scale = 0;        // the mantissa's power of ten
  for (; isDigit(*q); ++q) {
    digits = true;
    if (mantissa == 0 && *q == '0') continue;
    if (significant < 19) mantissa = mantissa * 10 + static_cast<unsigned>(*q - '0');
    else ++scale;
    ++significant;
  }
  if (*q == '.') {
    ++q;
    for (; isDigit(*q); ++q) {
      digits = true;
      --scale;
      if (mantissa == 0 && *q == '0') continue;
      if (significant < 19) mantissa = mantissa * 10 + static_cast<unsigned>(*q - '0');
      else ++scale;
      ++significant;
    }
  }
  if (!digits) return nullptr;
  bool exponentTaken = false;
  if (*q == 'e' || *q == 'E') {
    const char* e = q + 1;
    if (*e == '+' || *e == '-') ++e;
    if (isDigit(*e)) {
      while (isDigit(*e)) ++e;
      q = e;
      exponentTaken = true;
    }
  }
  if (!exponentTaken && significant <= 15 && scale >= -22 && scale <= 22) {
    const double m = static_cast<double>(mantissa);
    const double v = scale < 0 ? m / exactPowersOfTen[-scale] : m * exactPowersOfTen[scale];
    *out = negative ? -v : v;
    return q;
  }
  std::size_t len = static_cast<std::size_t>(q - start);
  char small[64];
  std::string big;
  const char* text;
  if (len < sizeof small) {
    std::memcpy(small, start, len);
    small[len] = '\0';
    text = small;
  } else {
    big.assign(start, len);
    text = big.c_str();
  }
  *out = strtod_l(text, nullptr, cLocale());
  return q;
}

const char* scanToken(const char* p, char* buffer, std::size_t capacity, std::size_t* length) {
  p = skipBlanks(p);
  if (*p == '\0') return nullptr;
  std::size_t n = 0;
  for (; *p != '\0' && !isBlank(*p); ++p) {
    if (n + 1 < capacity) buffer[n++] = *p;
  }
  if (capacity > 0) buffer[n] = '\0';
  *length = n;
  return p;
}

}  // namespace

int scanTargets(const char* source, const char* format, Target* targets, std::size_t count) {
  if (!source || !format) return 0;
  const char* p = source;
  std::size_t filled = 0;
  for (const char* f = format; *f != '\0';) {
    if (*f != '%') {
      if (*p != *f) break;
      ++p;
      ++f;
      continue;
    }
    char conv = f[1];
    if (conv == '\0') break;
    f += 2;
    if (conv == '%') {
      if (*p != '%') break;
      ++p;
      continue;
    }
    if (filled >= count) break;
    Target& t = targets[filled];
    const char* next = nullptr;
    if (conv == 'd' && t.kind == Kind::integer) {
      next = scanInt(p, static_cast<int*>(t.ptr));
    } else if (conv == 'f' && t.kind == Kind::real) {
      next = scanReal(p, static_cast<double*>(t.ptr));
    } else if (conv == 's' && t.kind == Kind::text && t.capacity > 0) {
      next = scanToken(p, static_cast<char*>(t.ptr), t.capacity, &t.length);
    }
    if (!next) break;
    p = next;
    ++filled;
  }
  return static_cast<int>(filled);
}

}  // namespace scan_detail
