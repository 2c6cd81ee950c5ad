// COM numbers to devices: comports.ini and the scan of the serial devices present, in a
// fake /dev and /sys/class/tty.

#include "platform/serial/device.h"
#include "platform/serial/memory_device.h"
#include "platform/serial/rs232.h"
#include "../../support/locales.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Creates the parent folders first, so paths such as sys/ttyS0/console work on a fresh root; an
// empty text leaves an empty file, which is all a device node in the fake /dev needs to be.
void writeFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

class ComPorts : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears whatever an earlier test left configured; the open of COM9 below expects noDevice
    // with only mapped numbers turned on here.
    vserial::reset();
    vserial::useMemoryPorts().onlyMappedNumbers = true;
    // The root is named after the test so tests never share files, and remove_all drops leftovers
    // from an earlier run of the same test.
    root = fs::path(::testing::TempDir()) / ("comports_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root);
    dev = root / "dev";
    sys = root / "sys";
    fs::create_directories(dev);
    fs::create_directories(sys);
    // The list mixes names the scan must keep with names it must drop: tty0, tty1, console, ptmx,
    // ttyUSBx and ttyUSB never appear in the scan result, and ttyUSB1 is written before ttyUSB0 to
    // show the scan sorts.
    for (const char* name : {"ttyS0", "ttyS1", "ttyS10", "ttyS2", "ttyUSB1", "ttyUSB0", "ttyACM0", "ttyAMA0",
                             "rfcomm0", "ttySAC0", "tty0", "tty1", "console", "ptmx", "ttyUSBx", "ttyUSB"})
      writeFile(dev / name, "");
    writeFile(sys / "ttyS0" / "console", "Y\n");  // the kernel's console
    writeFile(sys / "ttyS0" / "type", "4\n");
    writeFile(sys / "ttyS1" / "type", "0\n");     // no UART behind it
    // ttyS2 has type 4 and console N and stays in the scan, unlike ttyS0 (the console) and ttyS1
    // (type 0); ttyS10 has no sysfs entry at all and is still listed.
    writeFile(sys / "ttyS2" / "type", "4\n");
    writeFile(sys / "ttyS2" / "console", "N\n");
    // The config file is named but not written; tests that need it write it through writeIni, so a
    // test without it sees no file entries.
    vserial::setScanRoots(dev.string(), sys.string());
    vserial::setConfigFile((root / "comports.ini").string());
  }
  void TearDown() override { vserial::reset(); }

  std::string d(const char* name) const { return (dev / name).string(); }
  void writeIni(const std::string& text) const { writeFile(root / "comports.ini", text); }

  fs::path root, dev, sys;
};

// Numbers sort naturally, not as text: ttyS2 comes before ttyS10, and ttyUSB0 before ttyUSB1
// although it was created later.
TEST_F(ComPorts, ScanListsUsbThenAcmThenTheOthersInNaturalOrder) {
  EXPECT_EQ(vserial::scanDevices(),
            (std::vector<std::string>{d("ttyUSB0"), d("ttyUSB1"), d("ttyACM0"), d("ttyS2"), d("ttyS10"),
                                      d("ttyAMA0"), d("ttySAC0"), d("rfcomm0")}));
}

// With no file, COMn is the nth scanned device, counting from 1: COM1 is ttyUSB0, COM3 ttyACM0,
// COM5 ttyS10; the scan has 8 devices, so 9 is empty, and 0 and 256 lie outside the numbers.
TEST_F(ComPorts, WithoutAFileNumbersNameTheDevicesInScanOrder) {
  EXPECT_EQ(vserial::devicePathFor(1), d("ttyUSB0"));
  EXPECT_EQ(vserial::devicePathFor(3), d("ttyACM0"));
  EXPECT_EQ(vserial::devicePathFor(5), d("ttyS10"));
  EXPECT_EQ(vserial::devicePathFor(9), "");
  EXPECT_EQ(vserial::devicePathFor(0), "");
  EXPECT_EQ(vserial::devicePathFor(256), "");
  EXPECT_EQ(OpenComConfig(9, "", 19200, 0, 8, 1, 512, 512), rs232Err::noDevice);
  ASSERT_EQ(OpenComConfig(3, "", 19200, 0, 8, 1, 512, 512), 0);
  // An empty device argument makes the open look the number up, and the memory port records the
  // path it got.
  EXPECT_EQ(vserial::memoryPorts()[3].devicePath, d("ttyACM0"));
  EXPECT_EQ(vserial::openDevicePath(3), d("ttyACM0"));
}

// COM1 and COM5 come from the file; the other scanned devices fill the free numbers 2, 3, 4, 6, 7,
// 8, 9 in scan order, and ttyUSB1 is not handed out twice because COM5 already holds it.
TEST_F(ComPorts, FileEntriesComeFirstAndTheOtherNumbersTakeTheRemainingDevices) {
  writeIni("[Ports]\nCOM1 = /tmp/meter-pty\nCOM5 = " + d("ttyUSB1") + "\n");
  const std::vector<vserial::PortEntry> list = vserial::listPorts();
  const std::vector<std::pair<int, std::string>> expected = {
      {1, "/tmp/meter-pty"}, {2, d("ttyUSB0")}, {3, d("ttyACM0")}, {4, d("ttyS2")},
      {5, d("ttyUSB1")},     {6, d("ttyS10")},  {7, d("ttyAMA0")}, {8, d("ttySAC0")}, {9, d("rfcomm0")},
  };
  ASSERT_EQ(list.size(), expected.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i].number, expected[i].first) << i;
    EXPECT_EQ(list[i].device, expected[i].second) << i;
    EXPECT_EQ(vserial::devicePathFor(list[i].number), list[i].device) << i;
  }
}

TEST_F(ComPorts, FileSyntax) {
  // Exercises the parser: a UTF-8 byte order mark, ; and # comments, a section name with spaces
  // and any case, CRLF endings, quoted values, the first of two COM2 entries, and COM0, COM256,
  // COMx and the empty COM3 all ignored; [Other] entries never count.
  writeIni(
      "\xEF\xBB\xBF; comment line\n"
      "[Other]\nCOM2 = /dev/not-this-one\n"
      "[ ports ]\r\n"
      "# another comment\n"
      "com2 = \"/dev/quoted path\"\r\n"
      "COM2 = /dev/second-entry-ignored\n"
      "COM0 = /dev/zero-is-no-port\n"
      "COM256 = /dev/too-high\n"
      "COMx = /dev/no-number\n"
      "COM3 =\n"
      "COM30=/dev/ttyThirty\n"
      "COM200 = /dev/above-thirty\n"
      "ScanDevices = no\n");
  EXPECT_EQ(vserial::devicePathFor(2), "/dev/quoted path");
  EXPECT_EQ(vserial::devicePathFor(30), "/dev/ttyThirty");
  EXPECT_EQ(vserial::devicePathFor(200), "/dev/above-thirty");
  EXPECT_EQ(vserial::devicePathFor(3), "") << "an empty value maps nothing, and the scan is off";
  // COM1 is empty although the fake /dev holds devices, because ScanDevices = no turns the scan
  // off.
  EXPECT_EQ(vserial::devicePathFor(1), "");
  const std::vector<vserial::PortEntry> list = vserial::listPorts();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].number, 2);
  EXPECT_EQ(list[1].number, 30);
  EXPECT_EQ(list[2].number, 200);
}

// Keys and sections match on ASCII letters whatever the desktop's locale: under a dotless-i
// locale the C library lowers no I to i, and "SCANDEVICES" still turns the scan off.
TEST_F(ComPorts, KeysOfAnyCaseUnderADotlessILocale) {
  writeIni("[PORTS]\ncom7 = /dev/lower\nCom8 = /dev/mixed\nCOM9 = /dev/upper\nSCANDEVICES = NO\n");
  for (const vt::TurkishLocale& l : vt::turkishLocales) {
    vt::ScopedCType ctype(l.input, l.charmap);
    ASSERT_TRUE(vt::turkishInForce(ctype));
    SCOPED_TRACE(ctype.name());
    EXPECT_EQ(vserial::devicePathFor(7), "/dev/lower");
    EXPECT_EQ(vserial::devicePathFor(8), "/dev/mixed");
    EXPECT_EQ(vserial::devicePathFor(9), "/dev/upper");
    EXPECT_EQ(vserial::devicePathFor(1), "") << "the scan is off";
  }
}

TEST_F(ComPorts, ADevicePathGivenToTheOpenWins) {
  writeIni("[Ports]\nCOM4 = /dev/from-file\n");
  ASSERT_EQ(OpenComConfig(4, "/dev/explicit", 19200, 0, 8, 1, 512, 512), 0);
  EXPECT_EQ(vserial::memoryPorts()[4].devicePath, "/dev/explicit");
  // The text "COM4" as the device counts as no path, so the open falls back to the file's entry.
  ASSERT_EQ(OpenComConfig(4, "COM4", 19200, 0, 8, 1, 512, 512), 0);
  EXPECT_EQ(vserial::memoryPorts()[4].devicePath, "/dev/from-file");
}

TEST_F(ComPorts, AMissingDevFolderListsNothing) {
  vserial::setScanRoots((root / "nowhere").string(), sys.string());
  EXPECT_TRUE(vserial::scanDevices().empty());
  // No file is written here either, so an empty scan leaves listPorts empty.
  EXPECT_TRUE(vserial::listPorts().empty());
}

TEST_F(ComPorts, TheWorkingFolderFileIsTheDefault) {
  const fs::path home = fs::current_path();
  fs::current_path(root);  // parallel runs share the test program's working folder
  // After reset no config file is set, so the lookup uses comports.ini in the working folder; the
  // scan root points nowhere so only the file can map COM5.
  vserial::reset();
  vserial::setScanRoots((root / "nowhere").string(), sys.string());
  writeFile(fs::current_path() / "comports.ini", "[Ports]\nCOM5 = /dev/pts/77\n");
  EXPECT_EQ(vserial::devicePathFor(5), "/dev/pts/77");
  fs::remove(fs::current_path() / "comports.ini");
  // The removed file's mapping is gone at once, so lookups read the file again rather than keeping
  // the first result.
  EXPECT_EQ(vserial::devicePathFor(5), "");
  fs::current_path(home);
}

}  // namespace
