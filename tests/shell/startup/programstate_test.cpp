// The one list of module resets: every module's state, made dirty, is back at its start
// values after the reset that start-up and the tests run. A module missing from the list
// leaves its row dirty here.
#include "../../support/vetra_fixture.h"

#include "base/hooks.h"
#include "core/charttime.h"
#include "exports/excel.h"
#include "exports/prttable.h"
#include "shell/programstate.h"

#include <cstdint>
#include <functional>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

class ProgramState : public vtest::ProgramTest {};

TEST_F(ProgramState, EveryModuleStartsCleanAfterTheReset) {
  const struct {
    const char* module;
    std::function<void()> dirty;
    std::function<bool()> fresh;
  } rows[] = {
      {"live store", [] { liveStore.recCount = 12; }, [] { return liveStore.recCount == 0; }},
      {"live tick", [] { liveTick.acquiring = 0; }, [] { return liveTick.acquiring == 1; }},
      {"live sample", [] { liveSample.noReplyPopup = 7; }, [] { return liveSample.noReplyPopup == 0; }},
      {"live display", [] { liveDisplay.tempText = "23.5"; }, [] { return liveDisplay.tempText.empty(); }},
      {"live chart", [] { liveChart.cursorIndex = 9; }, [] { return liveChart.cursorIndex == 0; }},
      {"live reading", [] { liveReading.meterKind = 3; }, [] { return liveReading.meterKind == 0; }},
      {"pending commands", [] { pendingCommands.pendingStop = 1; }, [] { return pendingCommands.pendingStop == 0; }},
      {"link buffers", [] { linkBuffers.cmdBuffer = "D\r"; }, [] { return linkBuffers.cmdBuffer.empty(); }},
      {"meter state", [] { meterState.eId = "L-1"; }, [] { return meterState.eId.empty(); }},
      {"logger flags", [] { stateFlags.bits = 0xff; }, [] { return stateFlags.bits == 0; }},
      {"logger setup", [] { loggerSetup.setSampleRate = 60; }, [] { return loggerSetup.setSampleRate == 5; }},
      {"logger view", [] { loggerView.tableWindowOpen = 1; }, [] { return loggerView.tableWindowOpen == 0; }},
      {"record files", [] { recordFiles.holdsFile = true; recordFiles.loadedCount = 4; },
       [] { return !recordFiles.holdsFile && recordFiles.loadedCount == 0; }},
      {"Excel handles", [] { excelHandles.excelSheet = 3; excelHandles.excelTitles[2] = "T"; },
       [] { return excelHandles.excelSheet == 0 && std::string_view(excelHandles.excelTitles[2]) == "Time"; }},
      {"workbook source", [] { workbookSource.table = TableData::file; workbookSource.sheetFollowsStore = true; },
       [] { return workbookSource.table == TableData::live && !workbookSource.sheetFollowsStore; }},
      {"record-table report", [] { prtTable.printDateText = "2024-06-15"; },
       [] { return prtTable.printDateText.empty(); }},
      {"PNG module", [] { pngModule.pngInterlace = 1; }, [] { return pngModule.pngInterlace == 0; }},
      {"local settings", [] { sLocal.defaultUnit = 1; }, [] { return sLocal.defaultUnit == 0; }},
      {"language texts", [] { languageTexts.msg1 = "x"; }, [] { return languageTexts.msg1.empty(); }},
      {"local state", [] { localState.localIniPath = "/x"; }, [] { return localState.localIniPath.empty(); }},
      {"clock", [] { clockModule.sDate[0] = '1'; }, [] { return clockModule.sDate[0] == '\0'; }},
      {"panel handles", [] { panels.mainPanel = 5; }, [] { return panels.mainPanel == 0; }},
      {"port settings", [] { com.comPort = 4; }, [] { return com.comPort == 0; }},
      {"logger download", [] { loggerDownload.receiving = 1; }, [] { return loggerDownload.receiving == 0; }},
      {"chart time steps", [] { chartTimeSteps.startDay = 40; }, [] { return chartTimeSteps.startDay == 0; }},
      // The calls up the module order are wired again, never left cleared.
      {"module hooks", [] { moduleHooks = ModuleHooks{}; },
       [] {
         const auto& h = moduleHooks;
         return h.savePanelPng && h.printLoggerTable && h.loggerIdReceived && h.loggerDeviceReceived &&
                h.loggerSettingsReceived && h.loggerDownloadComplete && h.loggerDownloadStopped && h.realTimeValueArrived &&
                h.realTimeValueStored && h.showCursorValues && h.liveExcelRow && h.tellWorkbookFailures;
       }},
  };
  for (const auto& r : rows) r.dirty();
  for (const auto& r : rows) EXPECT_FALSE(r.fresh()) << r.module << ": not dirtied";
  resetProgramState();
  for (const auto& r : rows) EXPECT_TRUE(r.fresh()) << r.module << ": left dirty by the reset";
}

// The store's 8 MB of zero memory stay untouched by the resets of start-up (and a reset
// after a few samples writes only their elements): its pages are not made resident.
TEST_F(ProgramState, TheResetLeavesTheUnfilledStoreUntouched) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto first = (reinterpret_cast<std::uintptr_t>(&liveStore) + page - 1) / page * page;
  const auto last = reinterpret_cast<std::uintptr_t>(&liveStore.recWriteIndex) / page * page;
  ASSERT_GT(last, first);
  const std::size_t pages = (last - first) / page;
  auto resident = [&] {
    std::vector<unsigned char> in(pages);
    if (mincore(reinterpret_cast<void*>(first), last - first, in.data()) != 0) return pages;
    std::size_t n = 0;
    for (unsigned char c : in) n += c & 1;
    return n;
  };
  resetProgramState();
  resetProgramState();
  // A store filled anywhere would show thousands of pages; allow a few for neighbours.
  EXPECT_LT(resident(), 64u) << "of " << pages << " pages";
  for (int i = 0; i < 3; ++i) {
    liveStore.setDateText(i, "15-06-2024");
    liveStore.recTemperature[i] = 21.5;
  }
  resetProgramState();
  EXPECT_LT(resident(), 64u) << "of " << pages << " pages";
}

// Characters of a line that never ended are forgotten: the next line arrives whole.
TEST_F(ProgramState, APartialReceivedLineIsForgotten) {
  ASSERT_GE(openMeterPort(3), 0);
  armMeterPort(3);
  ASSERT_TRUE(ports->feed(3, "QQQQ"));
  resetProgramState();
  ASSERT_TRUE(ports->feed(3, "ZAN41617 T 23.5c R 45.6%\r"));
  EXPECT_EQ(liveReading.readingReceived, 1);
  EXPECT_STREQ(liveReading.meterModel.data(), "ZAN41617");
  EXPECT_DOUBLE_EQ(liveReading.liveTemperature, 23.5);
}

}  // namespace
