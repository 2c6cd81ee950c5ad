// Files by handle, ReadLine and Scan.
#include "platform/fileio/formatio.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <memory>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Lines are taken from a block read ahead from the stream. Nothing else reads or writes
// through a handle, so the stream's own position may run ahead of the lines.
constexpr std::size_t readBlockSize = 64 * 1024;

struct OpenFile {
  std::FILE* stream = nullptr;
  bool readable = false;
  bool text = false;
  std::unique_ptr<char[]> block;  // allocated at the first ReadLine
  std::size_t at = 0, end = 0;    // the unread bytes of the block
};

struct FormatIoState {
  std::array<OpenFile, 64> files{};
};
FormatIoState formatIo;

OpenFile* fileOf(int handle) {
  if (handle < 1 || handle > static_cast<int>(formatIo.files.size())) return nullptr;
  OpenFile& f = formatIo.files[handle - 1];
  return f.stream ? &f : nullptr;
}

bool isDirectory(const char* path) {
  struct stat st{};
  return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const char* path) {
  struct stat st{};
  return ::stat(path, &st) == 0;
}

// Reading takes regular files only: a device never ends and a FIFO blocks, so neither is
// waited for (the open does not block, and the kind is checked on the open file).
std::FILE* openRegularFile(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st{};
  const bool known = ::fstat(fd, &st) == 0;
  if (!known || !S_ISREG(st.st_mode)) {
    const int err = !known ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = err;
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    const int err = errno;
    ::close(fd);
    errno = err;
  }
  return f;
}

}  // namespace

int CVI_OpenFile(const char* fileName, int readWriteMode, int action, int fileType) {
  if (!fileName || !*fileName) {
    errno = ENOENT;
    return -1;
  }
  if (isDirectory(fileName)) {
    errno = EISDIR;
    return -1;
  }
  const char* mode = nullptr;
  bool readable = false;
  switch (readWriteMode) {
    case fileMode::readOnly:
      mode = "rb";
      readable = true;
      break;
    case fileMode::writeOnly:
      mode = action == fileAction::append ? "ab"
             : action == fileAction::openOnly && exists(fileName) ? "r+b"
                                                                  : "wb";
      break;
    case fileMode::readWrite:
      mode = action == fileAction::append ? "a+b"
             : action == fileAction::openOnly && exists(fileName) ? "r+b"
                                                                  : "w+b";
      readable = true;
      break;
    default:
      errno = EINVAL;
      return -1;
  }
  std::size_t slot = 0;
  while (slot < formatIo.files.size() && formatIo.files[slot].stream) ++slot;
  if (slot == formatIo.files.size()) {
    errno = EMFILE;
    return -1;
  }
  std::FILE* f = readWriteMode == fileMode::readOnly ? openRegularFile(fileName) : std::fopen(fileName, mode);
  if (!f) return -1;
  formatIo.files[slot] = OpenFile{f, readable, fileType == fileType::ascii};
  return static_cast<int>(slot) + 1;
}

int CVI_CloseFile(int fileHandle) {
  OpenFile* f = fileOf(fileHandle);
  if (!f) return -1;
  int rc = std::fclose(f->stream);
  *f = OpenFile{};
  return rc == 0 ? 0 : -1;
}

// The next block of the file; false at its end or on an error (the stream tells which).
bool refill(OpenFile& f) {
  if (!f.block) f.block = std::make_unique<char[]>(readBlockSize);
  f.at = 0;
  f.end = std::fread(f.block.get(), 1, readBlockSize, f.stream);
  return f.end > 0;
}

int ReadLine(int fileHandle, char* lineBuffer, std::size_t capacity, int maxNumberOfBytes) {
  OpenFile* f = fileOf(fileHandle);
  if (!f || !f->readable || !lineBuffer || capacity == 0) return fileErr::ioError;
  std::size_t max = maxNumberOfBytes < 0 ? 0 : static_cast<std::size_t>(maxNumberOfBytes);
  if (max > capacity - 1) max = capacity - 1;
  // `raw` counts every byte of the line before its line feed; the first `max` of them are
  // kept. In a text file a carriage return right before the line feed ends the line with
  // it: it is the last raw byte, so it is kept only when the line fits, and dropped there.
  std::size_t n = 0, raw = 0;
  bool lastWasCr = false;
  for (;;) {
    if (f->at == f->end && !refill(*f)) {
      if (std::ferror(f->stream)) {
        lineBuffer[n] = '\0';
        return fileErr::ioError;
      }
      if (raw == 0) {
        lineBuffer[0] = '\0';
        return fileErr::endOfFile;
      }
      break;  // the last line needs no line feed; a carriage return there is its own
    }
    const char* from = f->block.get() + f->at;
    const std::size_t avail = f->end - f->at;
    const char* lf = static_cast<const char*>(std::memchr(from, '\n', avail));
    const std::size_t take = lf ? static_cast<std::size_t>(lf - from) : avail;
    if (n < max) {
      const std::size_t copy = std::min(take, max - n);
      std::memcpy(lineBuffer + n, from, copy);
      n += copy;
    }
    if (take > 0) lastWasCr = from[take - 1] == '\r';
    raw += take;
    f->at += take;
    if (lf) {
      ++f->at;  // the line feed
      if (f->text && lastWasCr && raw <= max) --n;
      break;
    }
  }
  lineBuffer[n] = '\0';
  return static_cast<int>(n);
}

void resetFormatIo() {
  for (OpenFile& f : formatIo.files) {
    if (f.stream) std::fclose(f.stream);
    f = OpenFile{};
  }
}

// ---------------------------------------------------------------------------------------
// Scan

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
