// Locked temporary files and the sweep of the ones left unlocked.
#include "platform/fileio/tempfile.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

int createLockedFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) return fd;  // a file system without locks: no sweep can lock it either
    ::close(fd);  // a sweep holds it and removes it
    errno = EEXIST;
    return -1;
  }
  // A sweep may have locked and removed the file between its making and the lock.
  struct stat mine{}, named{};
  if (::fstat(fd, &mine) != 0 || ::lstat(path.c_str(), &named) != 0 || !sameFile(mine, named)) {
    ::close(fd);
    errno = EEXIST;
    return -1;
  }
  return fd;
}

void removeUnlockedFiles(const std::string& folder, bool (*isTemp)(const char* name)) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(dir))
    if (isTemp(e->d_name)) names.emplace_back(e->d_name);
  ::closedir(dir);
  for (const std::string& name : names) {
    const std::string full = folder + "/" + name;
    const int fd = ::open(full.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held{}, now{};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(full.c_str(), &now) == 0 && sameFile(now, held))
      ::unlink(full.c_str());
    ::close(fd);
  }
}
