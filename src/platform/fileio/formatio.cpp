// Files by handle and ReadLine.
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
  int readError = 0;              // errno of a failed read: nothing more is read
  bool lastLineEnded = true;
};

struct FormatIoState {
  std::array<OpenFile, 64> files{};
  int faultCountdown = 0;  // > 0: that ReadLine from now fails
  int faultErr = 0;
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
  OpenFile& opened = formatIo.files[slot];
  opened = OpenFile{};
  opened.stream = f;
  opened.readable = readable;
  opened.text = fileType == fileType::ascii;
  return static_cast<int>(slot) + 1;
}

int CVI_CloseFile(int fileHandle) {
  OpenFile* f = fileOf(fileHandle);
  if (!f) return -1;
  int rc = std::fclose(f->stream);
  *f = OpenFile{};
  return rc == 0 ? 0 : -1;
}

namespace {

// The next block of the file; false at its end or on an error (readError tells which).
// A block that a failing read cut short is dropped whole: what follows it is unknown.
bool refill(OpenFile& f) {
  if (!f.block) f.block = std::make_unique<char[]>(readBlockSize);
  f.at = 0;
  errno = 0;
  f.end = std::fread(f.block.get(), 1, readBlockSize, f.stream);
  if (std::ferror(f.stream)) {
    f.readError = errno != 0 ? errno : EIO;
    f.end = 0;
    return false;
  }
  return f.end > 0;
}

int readFailed(OpenFile& f, char* lineBuffer) {
  lineBuffer[0] = '\0';
  errno = f.readError;
  return fileErr::ioError;
}

}  // namespace

int ReadLine(int fileHandle, char* lineBuffer, std::size_t capacity, int maxNumberOfBytes) {
  OpenFile* f = fileOf(fileHandle);
  if (!f || !f->readable || !lineBuffer || capacity == 0) return fileErr::ioError;
  if (formatIo.faultCountdown > 0 && --formatIo.faultCountdown == 0) f->readError = formatIo.faultErr;
  if (f->readError != 0) return readFailed(*f, lineBuffer);
  std::size_t max = maxNumberOfBytes < 0 ? 0 : static_cast<std::size_t>(maxNumberOfBytes);
  if (max > capacity - 1) max = capacity - 1;
  // `raw` counts every byte of the line before its line feed; the first `max` of them are
  // kept. In a text file a carriage return right before the line feed ends the line with
  // it: it is the last raw byte, so it is kept only when the line fits, and dropped there.
  std::size_t n = 0, raw = 0;
  bool lastWasCr = false;
  for (;;) {
    if (f->at == f->end && !refill(*f)) {
      if (f->readError != 0) return readFailed(*f, lineBuffer);
      if (raw == 0) {
        lineBuffer[0] = '\0';
        return fileErr::endOfFile;
      }
      f->lastLineEnded = false;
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
      f->lastLineEnded = true;
      break;
    }
  }
  lineBuffer[n] = '\0';
  return static_cast<int>(n);
}

bool LastLineEnded(int fileHandle) {
  const OpenFile* f = fileOf(fileHandle);
  return f && f->lastLineEnded;
}

void resetFormatIo() {
  for (OpenFile& f : formatIo.files) {
    if (f.stream) std::fclose(f.stream);
    f = OpenFile{};
  }
  readLineFaults::clear();
}

namespace readLineFaults {
void inject(int nth, int err) {
  formatIo.faultCountdown = nth > 0 ? nth : 0;
  formatIo.faultErr = err;
}
void clear() { inject(0, 0); }
}  // namespace readLineFaults
