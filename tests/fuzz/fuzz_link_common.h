// Set-up shared by the reply and receive fuzzers: the program's panels, the logger block,
// the language words the handlers print, and a per-input reset of the link's state so that
// every input starts from the state after start-up.
#pragma once

#include "fuzz_support.h"

#include "link/link.h"
#include "link/logger.h"
#include "link/loggersetup.h"
#include "link/loggerview.h"
#include "link/reply.h"
#include "live/reading.h"
#include "platform/ui/graph.h"
#include "shell/local.h"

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

// The state after start-up; tableWindowOpen makes every real-time value refill the table.
inline void resetForInput(bool tableWindowOpen) {
  resetLink();
  resetReply();
  resetLoggerSetup();
  resetLogger();
  resetLiveReading();
  resetLoggerView();
  loggerView.tableWindowOpen = tableWindowOpen ? 1 : 0;
  linkInit();
  meterState.eSampleRate = 5;
  // Plots would pile up from input to input.
  DeleteGraphPlot(panels.mainPanel, 10, -1, 0);
  vt::testBackend().popups.clear();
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
