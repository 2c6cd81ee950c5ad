// Files by handle, ReadLine and Scan.
#include "platform/fileio/formatio.h"

#include <array>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct OpenFile {
  std::FILE* stream = nullptr;
  bool readable = false;
  bool text = false;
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

int ReadLine(int fileHandle, char* lineBuffer, std::size_t capacity, int maxNumberOfBytes) {
  OpenFile* f = fileOf(fileHandle);
  if (!f || !f->readable || !lineBuffer || capacity == 0) return fileErr::ioError;
  std::size_t max = maxNumberOfBytes < 0 ? 0 : static_cast<std::size_t>(maxNumberOfBytes);
  if (max > capacity - 1) max = capacity - 1;
  std::FILE* s = f->stream;
  std::size_t n = 0;
  bool any = false;
  for (;;) {
    int c = getc_unlocked(s);
    if (c == EOF) {
      if (std::ferror(s)) {
        lineBuffer[n] = '\0';
        return fileErr::ioError;
      }
      if (!any) {
        lineBuffer[0] = '\0';
        return fileErr::endOfFile;
      }
      break;
    }
    any = true;
    if (c == '\n') break;
    if (c == '\r' && f->text) {
      int d = getc_unlocked(s);
      if (d == '\n') break;
      if (d != EOF) ungetc(d, s);
    }
    if (n < max) lineBuffer[n++] = static_cast<char>(c);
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

// %f: measures the decimal form, then converts exactly that text.
const char* scanReal(const char* p, double* out) {
  p = skipBlanks(p);
  const char* start = p;
  const char* q = p;
  if (*q == '+' || *q == '-') ++q;
  bool digits = false;
  while (isDigit(*q)) { ++q; digits = true; }
  if (*q == '.') {
    ++q;
    while (isDigit(*q)) { ++q; digits = true; }
  }
  if (!digits) return nullptr;
  if (*q == 'e' || *q == 'E') {
    const char* e = q + 1;
    if (*e == '+' || *e == '-') ++e;
    if (isDigit(*e)) {
      while (isDigit(*e)) ++e;
      q = e;
    }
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

const char* scanToken(const char* p, char* buffer, std::size_t capacity) {
  p = skipBlanks(p);
  if (*p == '\0') return nullptr;
  std::size_t n = 0;
  for (; *p != '\0' && !isBlank(*p); ++p) {
    if (n + 1 < capacity) buffer[n++] = *p;
  }
  if (capacity > 0) buffer[n] = '\0';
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
      next = scanToken(p, static_cast<char*>(t.ptr), t.capacity);
    }
    if (!next) break;
    p = next;
    ++filled;
  }
  return static_cast<int>(filled);
}

}  // namespace scan_detail
