/*
 * Puts every module's state back to its start values and wires the calls that go up the module
 * order. resetProgramState resets the modules group by group, from core through shell, and ends
 * with connectModules, which fills moduleHooks with the functions that lower modules call back
 * into.
 */
#include "shell/programstate.h"

#include "base/clock.h"
#include "base/hooks.h"
#include "base/local.h"
#include "base/tablesource.h"
#include "core/charttime.h"
#include "core/store.h"
#include "exports/excel.h"
#include "exports/excelrow.h"
#include "exports/panelpng.h"
#include "exports/png.h"
#include "exports/prttable.h"
#include "link/link.h"
#include "link/logger.h"
#include "link/loggersetup.h"
#include "link/reply.h"
#include "live/chart.h"
#include "live/display.h"
#include "live/reading.h"
#include "live/tick.h"
#include "logview/loggerview.h"
#include "records/records.h"
#include "shell/vetra.h"

void connectModules() {
  // Starting from an empty table drops any hook a test or an earlier run set that is not assigned
  // again below.
  moduleHooks = ModuleHooks{};
  moduleHooks.savePanelPng = savePanelPng;
  moduleHooks.printLoggerTable = reportAll;
  moduleHooks.loggerIdReceived = showLoggerId;
  moduleHooks.loggerDeviceReceived = setupLoggerChartAxes;
  moduleHooks.loggerSettingsReceived = showLoggerSettings;
  moduleHooks.loggerDownloadComplete = showCompleteDownload;
  moduleHooks.loggerDownloadStopped = showStoppedDownload;
  moduleHooks.realTimeValueArrived = lightRealTimeLed;
  moduleHooks.realTimeValueStored = showRealTimeValue;
  moduleHooks.showCursorValues = showCursorValues;
  moduleHooks.liveExcelRow = liveExcelRow;
  moduleHooks.tellWorkbookFailures = tellWorkbookFailures;
}

void resetProgramState() {
  // core
  resetLiveStore();
  resetLiveTick();
  resetChartTimeSteps();
  // live
  resetLiveSample();
  resetLiveDisplay();
  resetLiveChart();
  resetLiveReading();  // with the line being received (its hook stays)
  // link
  resetLink();
  resetReply();
  resetLogger();
  resetLoggerSetup();
  // logview
  resetLoggerView();
  // records
  resetRecordFiles();
  // exports
  resetExcelHandles();
  resetPrtTable();
  resetPngModule();
  // base
  resetWorkbookSource();
  resetLocal();
  resetClock();
  // shell
  vetra::resetShell();
  // The hooks are filled after every reset, so a test that runs this starts with the modules
  // wired.
  connectModules();
}
