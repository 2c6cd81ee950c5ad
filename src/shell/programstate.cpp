#include "shell/programstate.h"

#include "exports/excel.h"
#include "exports/png.h"
#include "exports/prttable.h"
#include "link/link.h"
#include "link/logger.h"
#include "link/loggersetup.h"
#include "link/loggerview.h"
#include "link/reply.h"
#include "live/chart.h"
#include "live/display.h"
#include "live/reading.h"
#include "live/store.h"
#include "live/tick.h"
#include "records/records.h"
#include "shell/clock.h"
#include "shell/local.h"
#include "shell/vetra.h"

void resetProgramState() {
  // live
  resetLiveStore();
  resetLiveTick();
  resetLiveSample();
  resetLiveDisplay();
  resetLiveChart();
  resetLiveReading();  // with the line being received (its hook stays)
  // link
  resetLink();
  resetReply();
  resetLogger();
  resetLoggerSetup();
  resetLoggerView();
  // records
  resetRecordFiles();
  // exports
  resetExcelHandles();
  resetWorkbookSource();
  resetPrtTable();
  resetPngModule();
  // shell
  resetLocal();
  resetClock();
  vetra::resetShell();
}
