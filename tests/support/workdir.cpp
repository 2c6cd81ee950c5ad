// Every test process works in a folder of its own. ctest runs the tests of one program side
// by side, and several of them write files into the working folder (Vetra.ini,
// comports.ini, record files), which would otherwise collide.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {
struct OwnWorkingFolder {
  std::filesystem::path base, dir;
  OwnWorkingFolder() {
    std::error_code ec;
    base = std::filesystem::current_path(ec);
    dir = base / ("run-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir, ec);
    if (!ec) std::filesystem::current_path(dir, ec);
  }
  ~OwnWorkingFolder() {
    std::error_code ec;
    std::filesystem::current_path(base, ec);
    std::filesystem::remove_all(dir, ec);
  }
};
OwnWorkingFolder ownWorkingFolder;
}  // namespace
