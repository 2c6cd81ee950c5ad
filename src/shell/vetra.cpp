// Start-up and shut-down of the program: panels, settings and language texts, the meter's
// serial port, the start values of the other modules and the logger block.
#include "shell/vetra.h"

#include "base/clock.h"
#include "base/local.h"
#include "base/uir.h"
#include "link/link.h"
#include "link/logger.h"
#include "link/loggersetup.h"
#include "link/reply.h"
#include "link/setupdialog.h"
#include "live/reading.h"
#include "logview/loggerview.h"
#include "platform/clock/utility.h"
#include "platform/excel/excelreport.h"
#include "platform/serial/device.h"
#include "platform/serial/rs232.h"
#include "platform/ui/userint.h"
#include "shell/callbacks.h"
#include "shell/programstate.h"

#include <cstdio>
#include <string>

namespace {
// A start without its windows: one line on the terminal says which file and what is wrong
// with it, since no window can say it.
void reportResourceFailure(int error, const std::string& what) {
  std::string why;
  switch (error) {
    case uiErr::fileNotFound: why = "the resource file is missing"; break;
    case uiErr::fileIo: why = "the resource file cannot be read"; break;
    case uiErr::badResource: why = "not a valid resource file (at " + what + ")"; break;
    case uiErr::resourceNotFound: why = what + " is missing from the resource file"; break;
    case uiErr::callbackNotBound: why = what + " names a callback the program does not have"; break;
    default: why = what + ": " + GetUILErrorString(error); break;
  }
  std::fprintf(stderr, "Vetra: %s: %s\n", ResourceFilePath(uir::resourceFile).c_str(), why.c_str());
}

}  // namespace

int openMeterPort(int port) {
  return OpenComConfig(port, "", comConfig::baud, comConfig::parity, comConfig::dataBits,
                       comConfig::stopBits, comConfig::queueSize, comConfig::queueSize);
}

void armMeterPort(int port) {
  SetComTime(port, comConfig::timeout);
  FlushInQ(port);
  flushReceiveLine();
  FlushOutQ(port);
  // Every arrival, not only the carriage return: a line that never gets one is handed
  // over once the time-out has passed, so the callback must hear of its characters.
  InstallComCallback(port, comEvt::eventChar | comEvt::charReceived, 0, '\r', comReceiveCallBack, nullptr);
}

namespace vetra {

void appInit() {
  localInit();
  localized();
  localMainWindow();

  // Only the port number of the saved dialog state is used; no state means no port.
  panels.comPanel = LoadPanel(0, uir::resourceFile, uir::comPanel);
  if (panels.comPanel >= 0) {
    if (RecallPanelState(panels.comPanel, uir::stateFile, uir::comState) < 0) {
      DiscardPanel(panels.comPanel);
    } else {
      int port = 0;
      GetCtrlVal(panels.comPanel, comCtrl::portNo, &port);
      com.comPort = port;
      com.comBaud = comConfig::baud;
      com.comParity = comConfig::parity;
      com.comDataBits = comConfig::dataBits;
      com.comStopBits = comConfig::stopBits;

      // A port that is there but refused (another program holds it, or no permission)
      // tells the user more than the scan's last attempt, which mostly names no device.
      std::string refused;
      auto tryOpen = [&](int port) {
        const int err = openMeterPort(port);
        const auto why = vserial::lastOpenFailure();
        if (err < 0 && refused.empty() &&
            (why == vserial::OpenFailure::busy || why == vserial::OpenFailure::permission))
          refused = GetRS232ErrorString(err);
        return err;
      };
      int err = tryOpen(com.comPort);
      if (err < 0) {
        for (com.comPort = comConfig::firstScanPort; com.comPort <= comConfig::lastScanPort;
             ++com.comPort) {
          err = tryOpen(com.comPort);
          if (err >= 0) break;
        }
      }
      if (err >= 0) {
        armMeterPort(com.comPort);
      } else {
        // "COM1 ~ COM30  <text>": the serial layer's text names a device path of any length,
        // so it is joined whole rather than cut to a buffer.
        const std::string text = "COM1 ~ COM" + std::to_string(comConfig::lastScanPort) + "  " +
                                 (refused.empty() ? std::string(GetRS232ErrorString(err)) : refused);
        MessagePopup(languageTexts.warn1.c_str(), text.c_str());
      }
      DiscardPanel(panels.comPanel);
    }
  }

  loggerSetup.setStartMode = 0;
  loggerSetup.setSamplePoints = 3;
  loggerSetup.setSampleRate = 5;
  loggerSetup.setUnit = sLocal.defaultUnit == 1 ? 'I' : 'M';
  meterState.eUnit = loggerSetup.setUnit;
  // The set-up confirmed last gives the sample interval; with none saved it stays 5 s.
  recallLoggerSetup();
  pendingCommands.pendingStop = 0;
  pendingCommands.pendingStart = 0;
  loggerStore.loggerReadings = 0;
  loggerStore.loggerCount = 0;
  resetChartView();

  if (allocateLoggerStore()) loggerView.tableWindowOpen = 0;
}

int main(int /*argc*/, char* argv[]) {
  resetProgramState();
  if (InitRunTimeEngine(nullptr, argv, nullptr) == 0) return -1;
  panels.mainPanel = LoadPanel(0, uir::resourceFile, uir::mainPanel);
  if (panels.mainPanel < 0) {
    reportResourceFailure(panels.mainPanel, "panel " + std::to_string(uir::mainPanel));
    return -1;
  }
  panels.tablePanel = LoadPanel(0, uir::resourceFile, uir::tablePanel);
  if (panels.tablePanel < 0) {
    reportResourceFailure(panels.tablePanel, "panel " + std::to_string(uir::tablePanel));
    return -1;
  }
  panels.mainMenuBar = LoadMenuBar(panels.mainPanel, uir::resourceFile, uir::mainMenuBar);
  if (panels.mainMenuBar < 0) {
    reportResourceFailure(panels.mainMenuBar, "menu bar " + std::to_string(uir::mainMenuBar));
    return -1;
  }

  appInit();
  // Without the logger block the program has nowhere to put downloaded records.
  if (!loggerStore.allocated()) return -1;

  // As the set-up request would have left it: the logger interval is the sampling interval.
  meterState.eSampleRate = loggerSetup.setSampleRate;
  SetCtrlVal(panels.mainPanel, mainCtrl::dateDisplay, dateStr());
  SetCtrlVal(panels.mainPanel, mainCtrl::timeDisplay, TimeStr());
  SetCtrlAttribute(panels.mainPanel, mainCtrl::startButton, attr::labelText, "Pause");
  linkInit();
  HideBuiltInCtrlMenuItem(panels.tablePanel, tableCtrl::table, tableCtrl::hiddenMenuItem);

  DisplayPanel(panels.mainPanel);
  RunUserInterface();
  // The workbook that follows the live samples gets its last rows before the program ends.
  ExcelRpt_FlushAll();
  DiscardPanel(panels.mainPanel);
  return 0;
}

void resetShell() {
  panels = PanelHandles{};
  com = ComSettings{};
}

}  // namespace vetra

void shutDown() {
  // DiscardPanel refuses a handle that holds no panel, so never-opened dialogs are skipped.
  DiscardPanel(panels.comPanel);
  DiscardPanel(panels.loggerPanel);
  QuitUserInterface(0);
}

int pMonitorCallBack(int, int event, void*, int, int) {
  if (event == evt::close) shutDown();
  return 0;
}

int cExitCallBack(int, int, int event, void*, int, int) {
  if (event == evt::commit) shutDown();
  return 0;
}

bool meterPortOpen() { return com.comPort > 0 && GetInQLen(com.comPort) >= 0; }
