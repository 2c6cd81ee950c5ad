// Saving a file whole: temporary file beside the target, written through a stream of our
// own (so a test can make a write fail like a full disk), synced, renamed.
#include "platform/fileio/savefile.h"

#include "platform/fileio/tempfile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct Faults {
  saveFileFaults::Step step = saveFileFaults::Step::none;
  int err = 0;
  std::size_t afterBytes = 0;
};
Faults faults;
saveFileFaults::StepHook stepHook = nullptr;

void reached(saveFileFaults::Step step) {
  if (stepHook) stepHook(step);
}

bool faultAt(saveFileFaults::Step step) {
  if (faults.step != step) return false;
  errno = faults.err;
  faults = Faults{};
  return true;
}

// The stream's writes: every byte to the descriptor, a short write continued.
struct Sink {
  int fd;
  std::size_t written = 0;
  bool failWrites = false;
  std::size_t failAfter = 0;
  int failErr = 0;
};

ssize_t sinkWrite(void* cookie, const char* data, std::size_t size) {
  Sink& s = *static_cast<Sink*>(cookie);
  std::size_t done = 0;
  while (done < size) {
    std::size_t chunk = size - done;
    if (s.failWrites) {
      if (s.written >= s.failAfter) {
        errno = s.failErr;
        return done > 0 ? static_cast<ssize_t>(done) : -1;
      }
      if (chunk > s.failAfter - s.written) chunk = s.failAfter - s.written;
    }
    const ssize_t n = ::write(s.fd, data + done, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return done > 0 ? static_cast<ssize_t>(done) : -1;
    }
    done += static_cast<std::size_t>(n);
    s.written += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

int sinkClose(void* cookie) {
  delete static_cast<Sink*>(cookie);
  return 0;  // the descriptor is closed by SaveFile itself, where its error is seen
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The file a link names, links of links followed (a relative target from the link's own
// folder); the path itself when it is no link. A link to a file that does not exist yet
// names that file: the save creates it and the link stays. ELOOP for a loop of links.
int followLinks(const std::string& path, std::string& out) {
  out = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st{};
    if (::lstat(out.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
    std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    const ssize_t n = ::readlink(out.c_str(), target.data(), target.size());
    if (n < 0) return errno;
    if (static_cast<std::size_t>(n) >= target.size()) return ENAMETOOLONG;  // changed while read
    const std::string to(target.data(), static_cast<std::size_t>(n));
    if (to.empty()) return ENOENT;
    out = to.front() == '/' ? to : folderOf(out) + "/" + to;
  }
  return ELOOP;
}

// The temporary files of a save: ".save-" and eight hexadecimal digits, ".tmp".
bool isSaveTemp(const char* name) {
  static constexpr char head[] = ".save-", tail[] = ".tmp";
  if (std::strncmp(name, head, 6) != 0) return false;
  for (int i = 6; i < 14; ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return std::strcmp(name + 14, tail) == 0;
}

}  // namespace

namespace saveFileFaults {
void inject(Step step, int err, std::size_t afterBytes) { faults = Faults{step, err, afterBytes}; }
void clear() { faults = Faults{}; }
void onStep(StepHook hook) { stepHook = hook; }
}  // namespace saveFileFaults

bool SaveFile::fail(int err) {
  reason_ = std::strerror(err);
  discard();
  errno = err;
  return false;
}

bool SaveFile::open(const std::string& target) {
  discard();
  reason_.clear();
  if (const int err = followLinks(target, target_)) return fail(err);

  struct stat st{};
  mode_t mode = 0666;  // a new file: as the user's umask allows
  bool exists = false;
  if (::stat(target_.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return fail(EISDIR);
    if (!S_ISREG(st.st_mode)) {
      reason_ = "not a regular file";
      errno = EINVAL;
      return false;
    }
    // Replacing a file by rename needs only the folder's permission: ask the file's own.
    if (::access(target_.c_str(), W_OK) != 0) return fail(errno);
    mode = st.st_mode & 07777;
    exists = true;
  } else if (errno != ENOENT) {
    return fail(errno);
  }

  if (faultAt(saveFileFaults::Step::open)) return fail(errno);
  // What saves killed before their rename left in this folder goes first.
  const std::string folder = folderOf(target_);
  removeUnlockedFiles(folder, isSaveTemp);
  // A short name of its own: the target's name may already be as long as a name can be.
  // The file stays locked until it is renamed or removed, so no other save sweeps it away.
  static std::mt19937 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "/.save-%08x.tmp", static_cast<unsigned>(random()));
    temp_ = folder + name;
    fd_ = createLockedFile(temp_);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    const int err = errno;
    temp_.clear();
    return fail(err);
  }
  lockFd_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);  // holds the lock past the checked close
  reached(saveFileFaults::Step::open);
  if (exists) {
    // The new file keeps the old one's permissions and, where allowed, its owner.
    (void)::fchmod(fd_, mode);
    if (::fchown(fd_, st.st_uid, st.st_gid) != 0) { /* another user's file: ours now */ }
  }

  auto* sink = new Sink{fd_};
  if (faults.step == saveFileFaults::Step::write) {
    sink->failWrites = true;
    sink->failAfter = faults.afterBytes;
    sink->failErr = faults.err;
    faults = Faults{};
  }
  cookie_io_functions_t io{};
  io.write = sinkWrite;
  io.close = sinkClose;
  stream_ = ::fopencookie(sink, "w", io);
  if (!stream_) {
    const int err = errno;
    delete sink;
    return fail(err);
  }
  return true;
}

bool SaveFile::commit() {
  if (!stream_) return fail(EBADF);
  const bool flushed = std::fflush(stream_) == 0 && !std::ferror(stream_);
  const int flushErr = errno;
  std::fclose(stream_);  // the cookie's own close: the descriptor stays open
  stream_ = nullptr;
  if (!flushed) return fail(flushErr ? flushErr : EIO);
  reached(saveFileFaults::Step::sync);
  if (faultAt(saveFileFaults::Step::sync) || ::fsync(fd_) != 0) return fail(errno);
  const int fd = fd_;
  fd_ = -1;
  reached(saveFileFaults::Step::close);
  if (faultAt(saveFileFaults::Step::close)) {
    ::close(fd);
    return fail(errno);
  }
  if (::close(fd) != 0) return fail(errno);
  reached(saveFileFaults::Step::rename);
  if (faultAt(saveFileFaults::Step::rename) || ::rename(temp_.c_str(), target_.c_str()) != 0) return fail(errno);
  temp_.clear();
  releaseLock();
  // The rename itself reaches the disk with the folder.
  const int dir = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
  return true;
}

void SaveFile::discard(int err) {
  if (stream_) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
  releaseLock();
  if (err != 0) reason_ = std::strerror(err);
}

void SaveFile::releaseLock() {
  if (lockFd_ >= 0) {
    ::close(lockFd_);
    lockFd_ = -1;
  }
}
