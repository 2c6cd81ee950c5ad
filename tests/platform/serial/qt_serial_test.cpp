// The Qt serial device on a real pseudo-terminal, mapped to COM5 through comports.ini in
// the working folder: lines written into the other end raise the receive callback from the
// event loop, writes come out, and an unplugged device is closed (no error loop) and taken
// up again when it comes back.

#include "platform/qt/serial_qt.h"
#include "platform/serial/device.h"
#include "platform/serial/rs232.h"
#include "qt_fixture.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using serialtest::OwnWorkingFolder;
using serialtest::runUntil;

constexpr int com = 5;

// One pseudo-terminal: the test holds the master, the port opens the slave.
class Pty {
 public:
  Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const char* name = ptsname(master_);
    if (name) slave_ = name;
    const int flags = fcntl(master_, F_GETFL);
    fcntl(master_, F_SETFL, flags | O_NONBLOCK);
  }
  ~Pty() { close(); }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  bool ok() const { return master_ >= 0 && !slave_.empty(); }
  const std::string& slave() const { return slave_; }
  void close() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }
  bool send(const std::string& bytes) const {
    return ::write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }
  std::string take() const {
    std::string out;
    std::array<char, 256> buf{};
    for (;;) {
      const ssize_t n = ::read(master_, buf.data(), buf.size());
      if (n <= 0) break;
      out.append(buf.data(), static_cast<std::size_t>(n));
    }
    return out;
  }

 private:
  int master_ = -1;
  std::string slave_;
};

std::vector<std::string> lines;



// How often the event loop went to sleep within `ms`: a handful when idle, thousands
// when something spins.
int sleepsWithin(int ms) {
  int count = 0;
  auto* dispatcher = QAbstractEventDispatcher::instance();
  const auto connection = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [&] { ++count; });
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
  QObject::disconnect(connection);
  return count;
}

class QtSerial : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { app = serialtest::makeApplication(); }
  // At its end the application closes every port (installQtSerial's clean-up).
  static void TearDownTestSuite() { app.reset(); }
  void SetUp() override {
    folder = std::make_unique<OwnWorkingFolder>();
    vserial::reset();
    vpqt::installQtSerial();
    lines.clear();
  }
  void TearDown() override {
    vserial::reset();
    folder.reset();
  }
  static void mapCom5To(const std::string& device) {
    std::ofstream(fs::current_path() / "comports.ini") << "[Ports]\nCOM5 = " << device << "\nScanDevices = 0\n";
  }
  static void openLikeTheProgram() {
    ASSERT_EQ(OpenComConfig(com, "", 19200, 0, 8, 1, 512, 512), 0) << GetRS232ErrorString(ReturnRS232Err());
    ASSERT_EQ(SetComTime(com, 1.0), 0);
    ASSERT_EQ(FlushInQ(com), 0);
    ASSERT_EQ(FlushOutQ(com), 0);
    ASSERT_EQ(InstallComCallback(com, comEvt::eventChar, 0, 13, serialtest::receiveLines, &lines), 0);
  }

  static std::unique_ptr<QCoreApplication> app;
  std::unique_ptr<OwnWorkingFolder> folder;
};
std::unique_ptr<QCoreApplication> QtSerial::app;

TEST_F(QtSerial, LinesRaiseTheCallbackAndWritesComeOut) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  mapCom5To(pty.slave());
  openLikeTheProgram();
  EXPECT_EQ(vserial::openDevicePath(com), pty.slave());

  ASSERT_TRUE(pty.send("ZAN41617 T 23.5c R 45.6%\r"));
  ASSERT_TRUE(runUntil([] { return !lines.empty(); }));
  EXPECT_EQ(lines[0], "ZAN41617 T 23.5c R 45.6%");

  ASSERT_TRUE(pty.send("ZAN41617 T 2"));
  ASSERT_TRUE(pty.send("4.0c R 40.1%\r"));
  ASSERT_TRUE(runUntil([] { return lines.size() >= 2; }));
  EXPECT_EQ(lines[1], "ZAN41617 T 24.0c R 40.1%");

  EXPECT_EQ(ComWrt(com, "D\r", 2), 2);
  std::string out;
  ASSERT_TRUE(runUntil([&] { return (out += pty.take()).size() >= 2; }));
  EXPECT_EQ(out, "D\r");
}

TEST_F(QtSerial, ASecondOpenOfTheSameDeviceFailsWithAText) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  std::ofstream(fs::current_path() / "comports.ini") << "[Ports]\nCOM5 = " << pty.slave() << "\nCOM6 = "
                                                      << pty.slave() << "\nCOM7 = /dev/no-such-tty\n";
  ASSERT_EQ(OpenComConfig(5, "", 19200, 0, 8, 1, 512, 512), 0);
  EXPECT_EQ(OpenComConfig(6, "", 19200, 0, 8, 1, 512, 512), rs232Err::cannotOpenPort);
  const std::string busy = GetRS232ErrorString(rs232Err::cannotOpenPort);
  EXPECT_NE(busy.find("COM6"), std::string::npos) << busy;
  EXPECT_NE(busy.find(pty.slave()), std::string::npos) << busy;
  EXPECT_EQ(OpenComConfig(7, "", 19200, 0, 8, 1, 512, 512), rs232Err::cannotOpenPort);
  const std::string missing = GetRS232ErrorString(rs232Err::cannotOpenPort);
  EXPECT_NE(missing.find("/dev/no-such-tty"), std::string::npos) << missing;
  EXPECT_NE(missing.find("No such file"), std::string::npos) << missing;
}

TEST_F(QtSerial, AnUnpluggedDeviceIsClosedAndTakenUpAgainWhenItReturns) {
  auto pty = std::make_unique<Pty>();
  ASSERT_TRUE(pty->ok());
  const fs::path link = fs::current_path() / "meter-link";
  fs::create_symlink(pty->slave(), link);
  mapCom5To(link.string());
  openLikeTheProgram();
  ASSERT_TRUE(pty->send("before\r"));
  ASSERT_TRUE(runUntil([] { return !lines.empty(); }));

  pty->close();  // the meter is unplugged
  fs::remove(link);  // its pseudo-terminal's number may go to another process's at once
  ASSERT_TRUE(runUntil([] { return !vserial::isConnected(com); }));
  EXPECT_TRUE(vserial::isOpen(com)) << "the program's port stays open";
  EXPECT_LT(sleepsWithin(300), 100) << "the event loop must not spin on the lost device";
  EXPECT_EQ(ComWrt(com, "D\r", 2), rs232Err::writeFailed);

  pty = std::make_unique<Pty>();  // plugged in again
  ASSERT_TRUE(pty->ok());
  fs::remove(link);
  fs::create_symlink(pty->slave(), link);
  ASSERT_TRUE(runUntil([] { return vserial::isConnected(com); }));
  ASSERT_TRUE(pty->send("after\r"));
  ASSERT_TRUE(runUntil([] { return lines.size() >= 2; }));
  EXPECT_EQ(lines.back(), "after");
  EXPECT_EQ(ComWrt(com, "Q\r", 2), 2);
}

// The hook's ticks look for a vanished device (timers on command): the probe takes a device
// that is back up at once, and does nothing while it is still away.
TEST_F(QtSerial, AProbeTakesUpAReturnedDeviceAtOnce) {
  auto pty = std::make_unique<Pty>();
  ASSERT_TRUE(pty->ok());
  const fs::path link = fs::current_path() / "meter-link";
  fs::create_symlink(pty->slave(), link);
  mapCom5To(link.string());
  openLikeTheProgram();
  pty->close();
  ASSERT_TRUE(runUntil([] { return !vserial::isConnected(com); }));
  // The link goes too: a closed pseudo-terminal's number can be handed at once to another
  // process's new one, which the probe would then take for the meter.
  fs::remove(link);
  vpqt::probeLostSerialDevices();
  EXPECT_FALSE(vserial::isConnected(com));

  pty = std::make_unique<Pty>();
  ASSERT_TRUE(pty->ok());
  fs::create_symlink(pty->slave(), link);
  vpqt::probeLostSerialDevices();
  EXPECT_TRUE(vserial::isConnected(com)) << "taken up by the probe, without waiting";
  ASSERT_TRUE(pty->send("after\r"));
  ASSERT_TRUE(runUntil([] { return !lines.empty(); }));
  EXPECT_EQ(lines.back(), "after");
  vpqt::probeLostSerialDevices();  // a connected device is left alone
  EXPECT_TRUE(vserial::isConnected(com));
}

}  // namespace
