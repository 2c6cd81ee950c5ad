// A small tmpfs mounted over a fresh folder, for a folder that really fills up or is
// really read-only (root ignores a folder's permission bits). Needs root; `mounted` says
// whether it worked, and tests skip without it.
#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace xt {

class SmallTmpfs {
 public:
  SmallTmpfs(const std::string& parent, const char* size = "64k") : dir(parent + "/tmpfs") {
    std::filesystem::create_directories(dir);
    const std::string options = std::string("size=") + size;
    mounted = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
    if (!mounted) why = std::strerror(errno);
  }
  ~SmallTmpfs() {
    if (mounted) ::umount2(dir.c_str(), MNT_DETACH);
  }
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;

  // Fills what is left with one file (removed by empty()).
  void fill() {
    std::ofstream out(dir + "/filler", std::ios::binary);
    const std::vector<char> block(4096, 'x');
    for (int i = 0; i < 1 << 16 && out.write(block.data(), static_cast<std::streamsize>(block.size())); ++i) {
    }
  }
  void empty() { std::filesystem::remove(dir + "/filler"); }
  bool remount(bool readOnly) {
    const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
    return ::mount("tmpfs", dir.c_str(), "tmpfs", flags, nullptr) == 0;
  }

  std::string dir;
  bool mounted = false;
  std::string why;
};

}  // namespace xt
