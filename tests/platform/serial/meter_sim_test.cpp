// The meter simulator through the Qt serial device, as the program sees it: reading lines,
// a logger download after "D", an unplug and a plug (signals), and a clean exit.

#include "platform/qt/serial_qt.h"
#include "platform/serial/device.h"
#include "platform/serial/rs232.h"
#include "qt_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Passed to posix_spawn so the simulator inherits the test's environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {

using serialtest::OwnWorkingFolder;
using serialtest::runUntil;

// The build supplies the folder as a string literal macro joined to the name; SetUp skips each
// test when the binary is not there.
const std::string simPath = VETRA_BINARY_DIR "/meter-sim";

// A global so the captureless lambdas given to runUntil can see it; receiveLines appends to it
// through the callback data pointer.
std::vector<std::string> received;



// The simulator as a child process; its first output line is the slave path.
class Sim {
 public:
  // The child's stdout is the pipe's write end and the child closes the read end; the parent
  // closes its write end so fgets sees end of file once the child exits. If pipe fails, pid_ stays
  // -1 and out_ null, so started() is false and line() returns empty.
  explicit Sim(std::vector<std::string> args) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    args.insert(args.begin(), simPath);
    std::vector<char*> argv;
    // The pointers point into args, which lives until posix_spawn has copied them into the child.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, simPath.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    out_ = fdopen(out[0], "r");
  }
  // exitCode sets pid_ to -1 after reaping, so a child already waited for is not killed here.
  ~Sim() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_) std::fclose(out_);
  }
  // Blocks until the simulator writes a line or exits; a line longer than 511 characters comes
  // back in parts.
  std::string line() {
    std::array<char, 512> buf{};
    if (!out_ || !std::fgets(buf.data(), static_cast<int>(buf.size()), out_)) return {};
    std::string s = buf.data();
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  void signal(int sig) const { kill(pid_, sig); }
  int exitCode() {
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
};

class MeterSim : public ::testing::Test {
 protected:
  // makeApplication returns null when an application already exists, so the suite never makes a
  // second one.
  static void SetUpTestSuite() { app = serialtest::makeApplication(); }
  static void TearDownTestSuite() { app.reset(); }
  void SetUp() override {
    if (!fs::exists(simPath)) GTEST_SKIP() << "meter-sim is not built";
    // Made before any file is written, so the comports.ini below lands in this test's own folder.
    folder = std::make_unique<OwnWorkingFolder>();
    vserial::reset();
    vpqt::installQtSerial();
    received.clear();
  }
  void TearDown() override {
    vserial::reset();
    folder.reset();
  }
  static std::unique_ptr<QCoreApplication> app;
  std::unique_ptr<OwnWorkingFolder> folder;
};
std::unique_ptr<QCoreApplication> MeterSim::app;

bool has(const std::string& prefix) {
  for (const std::string& l : received)
    if (l.rfind(prefix, 0) == 0) return true;
  return false;
}

TEST_F(MeterSim, SendsReadingsAnswersADownloadAndSurvivesAnUnplug) {
  const fs::path link = fs::current_path() / "sim-link";
  Sim sim({"--kind", "1", "--interval", "100", "--records", "3", "--gap", "60", "--link", link.string()});
  ASSERT_TRUE(sim.started());
  const std::string slave = sim.line();
  ASSERT_EQ(slave.rfind("/dev/pts/", 0), 0u) << slave;
  // COM5 maps to the link rather than the slave path, so the port can find the device again after
  // a replug; the scan is off so only this entry counts.
  std::ofstream(fs::current_path() / "comports.ini") << "[Ports]\nCOM5 = " << link.string() << "\nScanDevices = 0\n";

  ASSERT_EQ(OpenComConfig(5, "", 19200, 0, 8, 1, 512, 512), 0) << GetRS232ErrorString(ReturnRS232Err());
  SetComTime(5, 1.0);
  FlushInQ(5);
  FlushOutQ(5);
  ASSERT_EQ(InstallComCallback(5, comEvt::eventChar, 0, 13, serialtest::receiveLines, &received), 0);

  ASSERT_TRUE(runUntil([] { return has("ZAN41693 T "); }));
  const std::string reading = received.back();
  EXPECT_NE(reading.find(" R "), std::string::npos) << reading;
  EXPECT_NE(reading.find(" C "), std::string::npos) << reading;

  received.clear();
  ASSERT_EQ(ComWrt(5, "D\r", 2), 2);
  // "--records 3" makes the download send three lines that start with "d ".
  ASSERT_TRUE(runUntil([] {
    int records = 0;
    for (const std::string& l : received) records += l.rfind("d ", 0) == 0;
    return records == 3;
  }));
  // The simulator reports on its stdout what it received, and these pipe lines are read in order.
  EXPECT_EQ(sim.line(), "rx D");
  EXPECT_TRUE(has("i ROOM1 41674V1.2"));
  EXPECT_TRUE(has("m 6 10 M "));
  EXPECT_EQ(sim.line(), "replies sent");

  // SIGUSR1 unplugs the device: the port loses its connection while staying open, and SIGUSR2
  // brings back a new pseudo-terminal, reached again through the link.
  sim.signal(SIGUSR1);
  EXPECT_EQ(sim.line(), "unplugged");
  ASSERT_TRUE(runUntil([] { return !vserial::isConnected(5); }));
  sim.signal(SIGUSR2);
  EXPECT_EQ(sim.line().rfind("plugged /dev/pts/", 0), 0u);
  ASSERT_TRUE(runUntil([] { return vserial::isConnected(5); }));
  received.clear();
  ASSERT_TRUE(runUntil([] { return has("ZAN41693 T "); }));

  // SIGTERM must end the simulator with exit code 0 and remove its link.
  sim.signal(SIGTERM);
  EXPECT_EQ(sim.exitCode(), 0);
  EXPECT_FALSE(fs::is_symlink(link)) << "the link goes with the simulator";
}

}  // namespace
