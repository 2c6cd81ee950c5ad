// Set-up shared by the reply and receive fuzzers: the program's panels, the logger block,
// the language words the handlers print, and a per-input reset of the link's state so that
// every input starts from the state after start-up.
#pragma once

#include "fuzz_support.h"

#include "base/local.h"
#include "link/link.h"
#include "link/logger.h"
#include "link/loggersetup.h"
#include "link/reply.h"
#include "live/reading.h"
#include "logview/loggerview.h"
#include "platform/ui/graph.h"

#include <cstdlib>

namespace fuzzlink {

inline void setUpOnce() {
  fuzzsupport::loadProgramPanels();
  if (!allocateLoggerStore()) fuzzsupport::fail("allocateLoggerStore");
  languageTexts = LanguageTexts{};
  languageTexts.wRecords = "Records";
  languageTexts.wRate = "Rate";
  languageTexts.wUnit = "Unit";
  languageTexts.msg1 = "Logger identified";
  languageTexts.msg3 = "Download complete";
}

// What an input left in the engine: plots, table rows, popups. Cleared at the end of each
// input, so that they neither pile up nor look like a leak to the fuzzer (which compares
// the allocations and releases of each input).
inline void cleanUpAfterInput() {
  DeleteGraphPlot(panels.mainPanel, 10, -1, 0);
  DeleteTableRows(panels.tablePanel, 2, 1, -1);
  vt::testBackend().popups.clear();
}

// The state after start-up; tableWindowOpen makes every real-time value refill the table.
inline void resetForInput(bool tableWindowOpen) {
  resetLink();
  resetReply();
  resetLoggerSetup();
  // The counters and bits only: zeroing the whole block for every input costs more than
  // the input, and the next records overwrite the slots they use.
  loggerStore.loggerCount = 0;
  loggerStore.loggerReadings = 0;
  stateFlags = StateFlags{};
  resetLiveReading();
  resetLoggerView();
  loggerView.tableWindowOpen = tableWindowOpen ? 1 : 0;
  linkInit();
  meterState.eSampleRate = 5;
  cleanUpAfterInput();
}

// What no input may break.
inline void checkInvariants() {
  const LoggerStore& s = loggerStore;
  if (s.loggerCount < 0 || s.loggerCount > static_cast<int32_t>(loggerLimits::slots)) std::abort();
  if (s.loggerReadings < 0) std::abort();
  if (meterState.eId.size() > 23 || meterState.eDeviceName.size() > 15) std::abort();
  if (meterState.eLength > static_cast<int32_t>(loggerLimits::slots)) std::abort();
}

}  // namespace fuzzlink
