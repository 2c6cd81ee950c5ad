// The communication-settings dialog: the user picks the meter's COM port; OK reopens the
// port with the fixed settings and saves the choice for the next start.
#include "base/local.h"
#include "base/uir.h"
#include "link/logger.h"
#include "live/tick.h"
#include "platform/serial/device.h"
#include "platform/serial/rs232.h"
#include "platform/ui/userint.h"
#include "shell/callbacks.h"
#include "shell/vetra.h"

#include <string>

namespace {

// Beside each port number the device it names on this machine, so the user can tell which
// one is the meter: a list of COM1 to COM30 beside the number field (control 11), and, where
// the port control itself is a list, its items as "COMn  <device>".
void showPortDevices(int panel) {
  std::string list;
  for (int port = 1; port <= comConfig::lastScanPort; ++port) {
    const std::string device = vserial::devicePathFor(port);
    list += "COM" + std::to_string(port) + "  " + (device.empty() ? "-" : device) + "\n";
  }
  SetCtrlVal(panel, comCtrl::portList, list.c_str());
  int items = 0;
  if (GetNumListItems(panel, comCtrl::portNo, &items) < 0) return;
  for (int i = 0; i < items && i < comConfig::lastScanPort; ++i) {
    const int port = i + 1;
    std::string text = "COM" + std::to_string(port);
    const std::string device = vserial::devicePathFor(port);
    if (!device.empty()) text += "  " + device;
    ReplaceListItem(panel, comCtrl::portNo, i, text.c_str(), port);
  }
}

// The port the dialog opens on: the open one, else the one saved for the next start (read
// from a scratch copy of the panel, as start-up reads it). False when there is neither.
bool portToShow(int& port) {
  if (meterPortOpen()) {
    port = com.comPort;
    return true;
  }
  const int scratch = LoadPanel(0, uir::resourceFile, uir::comPanel);
  if (scratch < 0) return false;
  const bool saved = RecallPanelState(scratch, uir::stateFile, uir::comState) >= 0 &&
                     GetCtrlVal(scratch, comCtrl::portNo, &port) >= 0;
  DiscardPanel(scratch);
  return saved;
}
}  // namespace

int cSettingCallBack(int, int, int event, void*, int, int) {
  if (event != evt::commit) return 0;
  liveSample.noReplyCount = 0;
  panels.comPanel = LoadPanel(0, uir::resourceFile, uir::comPanel);
  if (panels.comPanel < 0) return -1;
  localCommSetWindow();
  showPortDevices(panels.comPanel);
  // OK without a change must keep the port in use, so the dialog starts from it.
  if (int port = 0; portToShow(port)) SetCtrlVal(panels.comPanel, comCtrl::portNo, port);
  DisplayPanel(panels.comPanel);
  return 0;
}

// OK, Cancel and the close box act on the copy whose control was used: an older copy
// still open can be closed too.
int pSettingCallBack(int panel, int event, void*, int, int) {
  if (event == evt::close) {
    SavePanelState(panel, uir::stateFile, uir::comState);
    HidePanel(panel);
  }
  return 0;
}

// Reopens the port when the choice differs from the open one. A start-up that opened no
// port leaves a number in comPort all the same, so "no port open" also counts as differing.
int cOkCallBack(int panel, int, int event, void*, int, int) {
  if (event != evt::commit) return 0;
  int port = 0;
  GetCtrlVal(panel, comCtrl::portNo, &port);
  const bool noPortOpen = !meterPortOpen();
  if (port != com.comPort || comConfig::baud != com.comBaud || noPortOpen) {
    const int err = openMeterPort(port);
    if (err < 0) {
      MessagePopup(languageTexts.warn1.c_str(), GetRS232ErrorString(err));
    } else {
      if (port != com.comPort && !noPortOpen) CloseCom(com.comPort);
      com.comPort = port;
      com.comBaud = comConfig::baud;
      com.comParity = comConfig::parity;
      com.comDataBits = comConfig::dataBits;
      com.comStopBits = comConfig::stopBits;
      armMeterPort(port);
      stateFlags.clear(stateBit::idKnown | stateBit::settingsKnown);
    }
  }
  SavePanelState(panel, uir::stateFile, uir::comState);
  DiscardPanel(panel);
  return 0;
}

int cCancelCallBack(int panel, int, int event, void*, int, int) {
  if (event == evt::commit) DiscardPanel(panel);
  return 0;
}

// No-op on purpose: the serial settings are fixed at 19200 8N1; these controls are shown and
// saved only.
int sPortNoCallBack(int, int, int, void*, int, int) { return 0; }
int sBaudRateCallBack(int, int, int, void*, int, int) { return 0; }
int sDataBitsCallBack(int, int, int, void*, int, int) { return 0; }
int sParityCallBack(int, int, int, void*, int, int) { return 0; }
int sStopBitsCallBack(int, int, int, void*, int, int) { return 0; }
