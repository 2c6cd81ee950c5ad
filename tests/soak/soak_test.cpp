// A long run of the real program at full speed: start-up from a saved port, 200,000 samples
// of a CO2 meter through the timer tick and the serial receive path (one reading line per
// tick, the manual clock one second on), a logger download of 16,000 two-channel records
// through the same receive path, and a save and open of a 64,000-record file, across three
// wraps of the live store. Checks the counters at each stage and that memory stops growing
// once the store, the chart and the table are full.
#include "../support/vetra_fixture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer's allocator interface (GCC ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
// The sanitizer holds freed blocks back (256 MB by default) before it reuses them, which
// over a long run shows as resident memory that grows with every allocation made, not with
// what is held. A small hold-back keeps resident memory a measure of what the program
// holds. ASAN_OPTIONS of the environment still override this.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=4"; }
#endif

namespace {

constexpr int meterPort = 3;
constexpr int comPortControl = 5;  // port number on the communication panel
constexpr int comPanelId = 4;

using vtest::residentKb;

// Heap bytes in use (not counting what the address sanitizer holds back after a free);
// -1 when the allocator cannot tell.
long heapInUseKb() {
#if defined(__SANITIZE_ADDRESS__)
  return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
  return -1;
#endif
}

struct MemoryPoint {
  long samples = 0, rssKb = 0, heapKb = 0;
};

class Soak : public vtest::ProgramTest {
 protected:
  // The meter's reading line of sample k: temperature, humidity and CO2 all move.
  static std::string readingLine(long k) {
    char text[80];
    std::snprintf(text, sizeof text, "ZAN41693 T %ld.%ldc R %ld.%ld%% C %ld.0ppm\r", 15 + k % 20,
                  k % 10, 30 + k % 50, (k / 7) % 10, 400 + k % 1600);
    return text;
  }

  // One tick with a line waiting, as the meter sends one a second. Counts the wraps of the
  // store's write position.
  void sampleTicks(long count) {
    for (long i = 0; i < count; ++i) {
      ports->feed(meterPort, readingLine(samples));
      const uint16_t before = liveStore.recWriteIndex;
      vp::tickTimers();
      vclock::advanceManual(1);
      if (liveStore.recWriteIndex != static_cast<uint16_t>((before + 1) % liveStoreSize)) {
        ADD_FAILURE() << "sample " << samples << " moved the write position from " << before
                      << " to " << liveStore.recWriteIndex;
        return;
      }
      if (liveStore.recWriteIndex == 0) ++wraps;
      ++samples;
    }
  }

  void measure() {
    memory.push_back({samples, residentKb(), heapInUseKb()});
    std::printf("[ soak     ] %7ld samples: resident %ld kB, heap in use %ld kB\n", samples,
                memory.back().rssKb, memory.back().heapKb);
  }
  const MemoryPoint& at(long s) const {
    for (const auto& m : memory)
      if (m.samples == s) return m;
    throw std::logic_error("no measurement there");
  }

  // A download of `records` two-channel records, each reply line arriving on its own.
  void loggerDownload(int records) {
    ports->feed(meterPort, "i SOAK-1 ZAN40326\r");
    ports->feed(meterPort, "m " + std::to_string(records * 2) + " 10 M 0135 A2C0 3\r");
    for (int k = 0; k < records; ++k)
      ports->feed(meterPort, "d " + std::to_string(150 + k % 200) + " " + std::to_string(300 + k % 500) + "\r");
  }

  long samples = 0;
  int wraps = 0;
  std::vector<MemoryPoint> memory;
};

TEST_F(Soak, TwoHundredThousandSamplesWithADownloadAndAFileOpenAcrossThreeWraps) {
  // The port chosen in an earlier session, as the communication dialog saves it.
  {
    const int comDialog = LoadPanel(0, "Vetra.UIR", comPanelId);
    ASSERT_GT(comDialog, 0);
    ASSERT_GE(SetCtrlVal(comDialog, comPortControl, meterPort), 0);
    ASSERT_GE(SavePanelState(comDialog, "Vetra.ini", 1), 0);
    DiscardPanel(comDialog);
  }
  const std::string savedFile = workDir + "/soak.csv";
  constexpr int downloadRecords = 16000;
  std::string statusAtEnd;

  auto& run = ui->runActions;
  run.push_back([&] {
    ASSERT_EQ(com.comPort, meterPort);
    ASSERT_TRUE(meterPortOpen());
    loggerSetup.setSampleRate = 1;  // full speed: a sample at every tick
    measure();
    sampleTicks(liveStoreSize);     // the store, chart and table fill up: the first wrap
    measure();
    EXPECT_EQ(wraps, 1);
    EXPECT_EQ(liveStore.recCount, liveStoreSize);
    EXPECT_EQ(liveStore.plotIndex, 0);
    EXPECT_EQ(liveStore.tableGrows, 0);
    EXPECT_EQ(table().rowCount(), liveStoreSize);
    EXPECT_EQ(chart().pointCount(), 3u * liveStoreSize);
  });
  run.push_back([&] {
    sampleTicks(20000);
    loggerDownload(downloadRecords);
    EXPECT_EQ(loggerStore.loggerCount, downloadRecords);
    EXPECT_EQ(loggerStore.loggerReadings, 2 * downloadRecords);
    EXPECT_TRUE(stateFlags.has(stateBit::downloadDone));
    EXPECT_EQ(meterState.eId, "SOAK-1");
    sampleTicks(liveStoreSize - 20000);  // the second wrap
    EXPECT_EQ(wraps, 2);
    measure();
  });
  run.push_back([&] {
    // Save the full store, open it again, resume.
    const double oldest = liveStore.recTemperature[0], newest = liveStore.recTemperature[liveStoreSize - 1];
    const double oldestCo2 = liveStore.recCo2[0];
    ui->fileAnswers.push_back({fileSel::newFile, savedFile});
    cSaveFileCallBack(panels.mainPanel, 0, evt::commit, nullptr, 0, 0);
    ui->fileAnswers.push_back({fileSel::existingFile, savedFile});
    cOpenFileCallBack(panels.mainPanel, 0, evt::commit, nullptr, 0, 0);
    EXPECT_EQ(recordFiles.loadedCount, liveStoreSize);
    EXPECT_EQ(liveTick.acquiring, 0);
    EXPECT_EQ(liveReading.meterKind, meterKinds::co2);
    EXPECT_NEAR(liveStore.recTemperature[0], oldest, 1e-9);
    EXPECT_NEAR(liveStore.recTemperature[liveStoreSize - 1], newest, 1e-9);
    EXPECT_NEAR(liveStore.recCo2[0], oldestCo2, 1e-9);
    EXPECT_EQ(table().rowCount(), liveStoreSize);
    EXPECT_EQ(mainText(mainCtrl::statusLine), "Open file completed.");
    cStartCallBack(panels.mainPanel, mainCtrl::startButton, evt::commit, nullptr, 0, 0);
    EXPECT_EQ(liveTick.acquiring, 1);
  });
  run.push_back([&] {
    sampleTicks(liveStoreSize);  // the third wrap
    EXPECT_EQ(wraps, 3);
    measure();
    sampleTicks(200000 - samples);
    measure();
    statusAtEnd = mainText(mainCtrl::statusLine);
  });
  run.push_back([&] { cExitCallBack(panels.mainPanel, 0, evt::commit, nullptr, 0, 0); });

  static char arg0[] = "vetra";
  static char* argv[] = {arg0, nullptr};
  // The actions end with the Exit button; whatever remains would mean one stopped early.
  ASSERT_EQ(vetra::main(1, argv), 0);
  EXPECT_TRUE(ui->runActions.empty());
  EXPECT_TRUE(ui->quitCalled);

  EXPECT_EQ(samples, 200000);
  EXPECT_EQ(wraps, 3);
  EXPECT_EQ(liveStore.recWriteIndex, 200000 - 3 * liveStoreSize);
  EXPECT_EQ(liveStore.recCount, liveStoreSize);
  EXPECT_EQ(liveStore.plotIndex, 200000 - 3 * liveStoreSize);
  EXPECT_EQ(loggerStore.loggerCount, downloadRecords);
  EXPECT_EQ(statusAtEnd, "Every 1 Seconds Save Completed ! Total 64000 Records !");
  // The two file dialogs, and no message or question.
  EXPECT_EQ(ui->popupsOf(vt::PopupKind::fileSelect).size(), 2u);
  for (const auto& p : ui->popups)
    if (p.kind != vt::PopupKind::fileSelect) ADD_FAILURE() << "popup: " << p.title << ": " << p.text;

  // Full store, chart and table at 64,000 and at 192,000: nothing may have grown between.
  // The sanitizer keeps freed blocks back for a while, so resident memory gets a generous
  // margin; the heap in use gets a tight one.
  ASSERT_EQ(memory.size(), 5u);
  const MemoryPoint &firstWrap = at(liveStoreSize), &thirdWrap = at(3 * liveStoreSize), &end = at(200000);
  EXPECT_LT(thirdWrap.rssKb - firstWrap.rssKb, 8 * 1024);
  EXPECT_LT(end.rssKb - firstWrap.rssKb, 8 * 1024);
  if (firstWrap.heapKb >= 0) {
    EXPECT_LT(thirdWrap.heapKb - firstWrap.heapKb, 1024);
    EXPECT_LT(end.heapKb - firstWrap.heapKb, 1024);
  }
  RecordProperty("rss_kb_at_64000", std::to_string(firstWrap.rssKb));
  RecordProperty("rss_kb_at_200000", std::to_string(end.rssKb));
}

}  // namespace
