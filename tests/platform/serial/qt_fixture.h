// Shared by the serial tests that run the Qt device: a working folder of the test's own,
// the event loop helpers and a line receiver.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "platform/serial/rs232.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace serialtest {

namespace fs = std::filesystem;

// Parallel test runs share the working folder: each test works in a folder of its own
// inside it, which is the working folder while the test runs.
class OwnWorkingFolder {
 public:
  OwnWorkingFolder() : home_(fs::current_path()) {
    folder_ = home_ / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::current_path(folder_);
  }
  ~OwnWorkingFolder() {
    fs::current_path(home_);
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  OwnWorkingFolder(const OwnWorkingFolder&) = delete;
  OwnWorkingFolder& operator=(const OwnWorkingFolder&) = delete;

 private:
  fs::path home_, folder_;
};

// The application the Qt device needs, made by a test suite and ended with it.
inline std::unique_ptr<QCoreApplication> makeApplication() {
  if (QCoreApplication::instance()) return nullptr;
  static int argc = 1;
  static char name[] = "test_platform_serial";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QCoreApplication>(argc, argv);
}

// Runs the event loop until `done` holds or a generous deadline passes.
inline bool runUntil(const std::function<bool()>& done, int deadlineMs = 8000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > deadlineMs) return false;
    QEventLoop idle;
    QTimer::singleShot(5, &idle, &QEventLoop::quit);
    idle.exec();
  }
  return true;
}

// A port's receive callback: every CR-ended line waiting is read and appended to the
// std::vector<std::string> given as the callback data.
inline void receiveLines(int port, int, void* lines) {
  auto& out = *static_cast<std::vector<std::string>*>(lines);
  while (GetInQLen(port) > 0) {
    std::array<char, 520> buffer{};
    const int n = ComRdTerm(port, buffer.data(), 512, 13);
    if (n < 0) return;
    if (n == 0) continue;
    out.emplace_back(buffer.data(), static_cast<std::size_t>(n));
    FlushInQ(port);
  }
}

}  // namespace serialtest
