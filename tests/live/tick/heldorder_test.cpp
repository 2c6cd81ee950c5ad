// The live store past its wrap, through the real tick and the in-memory meter port: the
// data table and a saved file list the records held oldest first, numbered 1 to 64,000.
#include "core/heldrecords.h"
#include "live/tick.h"
#include "records/records.h"

#include "../../support/vetra_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int meterPort = 3;

TEST(HeldRecords, ElementOfTheIthOldest) {
  struct Case { int count, writeIndex, i, element; };
  const Case cases[] = {
      {0, 0, 0, 0},          {5, 5, 0, 0},           {5, 5, 4, 4},
      {63999, 63999, 63998, 63998},                   // one short of full: element order
      {64000, 0, 0, 0},      {64000, 0, 63999, 63999},  // just full: still element order
      {64000, 10, 0, 10},    {64000, 10, 63989, 63999}, {64000, 10, 63990, 0}, {64000, 10, 63999, 9},
      {64000, 63999, 0, 63999}, {64000, 63999, 1, 0},
      {64000, 64000, 0, 0},  // an opened file of 64,000 rows gives its count as the position
  };
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    EXPECT_EQ(heldRecordElement(c.count, c.writeIndex, c.i), c.element) << "case " << k;
  }
}

class HeldOrder : public vtest::ProgramTest {
 protected:
  void SetUp() override {
    vtest::ProgramTest::SetUp();
    loadMainPanels();
    ASSERT_GE(openMeterPort(meterPort), 0);
    armMeterPort(meterPort);
    com.comPort = meterPort;
    com.comBaud = 19200;
    loggerSetup.setSampleRate = 1;
  }
  // Sample k (from 1) reads k degrees and is taken k - 1 seconds after 2024-06-15 08:30:00.
  void samples(int from, int to) {
    for (int k = from; k <= to; ++k) {
      ASSERT_TRUE(ports->feed(meterPort, "ZAN41617 T " + std::to_string(k) + ".0c R 40.0%\r"));
      vp::tickTimers();
      vclock::advanceManual(1);
    }
  }
  static std::string dateOf(int k) {
    const int s = 8 * 3600 + 30 * 60 + k - 1;
    char b[16];
    std::snprintf(b, sizeof b, "2024-06-%02d", 15 + s / 86400);
    return b;
  }
  static std::string timeOf(int k) {
    const int s = (8 * 3600 + 30 * 60 + k - 1) % 86400;
    char b[16];
    std::snprintf(b, sizeof b, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    return b;
  }
  // Every row holds sample first + row: number, date, time and reading.
  void expectTableFrom(int first, int rows) {
    ASSERT_EQ(table().rowCount(), rows);
    for (int r = 0; r < rows; ++r) {
      const int k = first + r;
      ASSERT_EQ(table().cellText(r, 0), std::to_string(r + 1)) << "row " << r + 1;
      ASSERT_EQ(table().cellText(r, 1), dateOf(k)) << "row " << r + 1;
      ASSERT_EQ(table().cellText(r, 2), timeOf(k)) << "row " << r + 1;
      ASSERT_EQ(table().cell(r, 3).number, k) << "row " << r + 1;
    }
  }
  std::string save(const std::string& name) {
    const std::string path = workDir + "/" + name;
    ui->fileAnswers.push_back({fileSel::newFile, path});
    cSaveFileCallBack(panels.mainPanel, 0, evt::commit, nullptr, 0, 0);
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

TEST_F(HeldOrder, PastTheWrapTheTableAndTheFileListTheHeldRecordsOldestFirst) {
  samples(1, liveStoreSize + 100);
  ASSERT_EQ(liveStore.recWriteIndex, 100);
  // Samples 101 to 64,100, numbered 1 to 64,000.
  expectTableFrom(101, liveStoreSize);
  if (HasFatalFailure()) return;

  std::istringstream file(save("wrapped.txt"));
  std::string line;
  ASSERT_TRUE(std::getline(file, line));
  EXPECT_EQ(line, "#0\tY - M - D \tH : M : S \t  Temp.    RH\r");
  for (int i = 1; i <= liveStoreSize; ++i) {
    ASSERT_TRUE(std::getline(file, line)) << "record " << i;
    const int k = 100 + i;
    char want[96];
    std::snprintf(want, sizeof want, "%5d\t%s\t%s   \t%6.1fc   40.0%%\t", i, dateOf(k).c_str(), timeOf(k).c_str(),
                  static_cast<double>(k));
    std::string end = "\r";
    if (i == 1) end = "  MACHINE_SERIAL = ZAN41617\r";
    if (i == 2) end = "  Total_Records= 64000\r";
    ASSERT_EQ(line, want + end) << "record " << i;
  }
  EXPECT_FALSE(std::getline(file, line));

  // The rows go on moving up, sample by sample.
  samples(liveStoreSize + 101, liveStoreSize + 103);
  expectTableFrom(104, liveStoreSize);
}

// Until the store has wrapped the file is as it always was: element order, the total the
// write position.
TEST_F(HeldOrder, BeforeTheWrapTheFileIsAsBefore) {
  samples(1, 3);
  expectTableFrom(1, 3);
  const std::string bytes = save("three.txt");
  EXPECT_EQ(bytes, formatRecordFile({RecordLayout::tab, liveReading.meterKind, liveReading.meterModel.data(),
                                     &liveStore, 3, 3}));
  EXPECT_NE(bytes.find("    3\t2024-06-15\t08:30:02   \t   3.0c   40.0%\t\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("  Total_Records= 3\r\n"), std::string::npos);
}

}  // namespace
