// The logger set-up dialog.
#include "link/setupdialog.h"

#include "base/clock.h"
#include "base/handles.h"
#include "base/local.h"
#include "base/uir.h"
#include "common/numeric.h"
#include "link/link.h"
#include "link/logger.h"
#include "link/loggersetup.h"
#include "link/reply.h"
#include "platform/clock/utility.h"
#include "platform/ui/userint.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace {

using namespace setupDialog;

constexpr int kChanged = colour::yellow;   // changed, not yet confirmed
constexpr int kSettled = colour::white;    // confirmed or cancelled

int intOf(int panel, int control) {
  int v = 0;
  GetCtrlVal(panel, control, &v);
  return v;
}

double realOf(int panel, int control) {
  double v = 0.0;
  GetCtrlVal(panel, control, &v);
  return v;
}

template <std::size_t N>
void textOf(int panel, int control, FixedString<N>& target) {
  target.clear();
  GetCtrlVal(panel, control, target.data(), target.bufferSize());
  target.sync();
}

void background(int panel, int control, int colourValue) {
  SetCtrlAttribute(panel, control, attr::textBgColor, colourValue);
}

void clockFields(int colourValue) {
  background(panels.clockPage, clockCtl::date, colourValue);
  background(panels.clockPage, clockCtl::time, colourValue);
}

// Ends the dialog: the clock fields stop following the PC, the copy goes away.
void closeDialog(int panel) {
  stateFlags.clear(stateBit::clockFollowsPc);
  DiscardPanel(panel);
}

// (h * 60 + m) * 60 + s, kept inside 32 bits whatever the fields hold.
int32_t intervalSeconds(int h, int m, int s) {
  const int64_t total = (int64_t{h} * 60 + m) * 60 + s;
  if (total > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (total < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(total);
}

// Ten times the whole part (toward zero) of a limit; the result saturates like its input.
int32_t tenthsOfWholePart(double v) {
  const int64_t tenths = int64_t{truncToInt32(v)} * 10;
  if (tenths > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (tenths < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(tenths);
}

// The longest interval the logging page's fields hold: 18 h 59 min 59 s.
constexpr int32_t kLongestInterval = (18 * 60 + 59) * 60 + 59;

// The logging page's values that the confirmation takes (interval, sample points, unit,
// option bits, alarm enables and limits), from the pages given: the open dialog's, or a
// copy that holds the saved set-up. Raises no request.
void takeLoggingValues(int lp, int ap, LoggerSetup& s) {
  s.setSamplePoints = intOf(lp, loggerCtl::samplePoints);
  s.setSampleRate = intervalSeconds(intOf(lp, loggerCtl::hours), intOf(lp, loggerCtl::minutes),
                                    intOf(lp, loggerCtl::seconds));
  s.setUnit = static_cast<char>(intOf(lp, loggerCtl::unit));
  s.setOptionBits = intOf(ap, alarmCtl::option0) + 2 * intOf(ap, alarmCtl::option1);
  s.setAlarmEnable = intOf(ap, alarmCtl::enable1) + 2 * intOf(ap, alarmCtl::enable2) +
                     4 * intOf(ap, alarmCtl::enable3) + 8 * intOf(ap, alarmCtl::enable4);
  s.setAlarmLimit[0] = tenthsOfWholePart(realOf(ap, alarmCtl::limit1));
  s.setAlarmLimit[1] = tenthsOfWholePart(realOf(ap, alarmCtl::limit2));
  s.setAlarmLimit[2] = tenthsOfWholePart(realOf(ap, alarmCtl::limit3));
  s.setAlarmLimit[3] = tenthsOfWholePart(realOf(ap, alarmCtl::limit4));
}

// A fresh copy of the dialog shows the values in use, not the resource file's: the
// interval, the sample points, the alarms and limits as the last confirmation took them
// (a limit as the whole tenths it became), the start mode chosen last.
void showLoggingValues(const LoggerSetup& s) {
  const int lp = panels.loggerPage, ap = panels.alarmPage;
  const int32_t rate = std::clamp(s.setSampleRate, 0, kLongestInterval);
  SetCtrlVal(lp, loggerCtl::hours, rate / 3600);
  SetCtrlVal(lp, loggerCtl::minutes, rate / 60 % 60);
  SetCtrlVal(lp, loggerCtl::seconds, rate % 60);
  SetCtrlVal(lp, loggerCtl::samplePoints, s.setSamplePoints);
  const int enables[] = {alarmCtl::enable1, alarmCtl::enable2, alarmCtl::enable3, alarmCtl::enable4};
  const int limits[] = {alarmCtl::limit1, alarmCtl::limit2, alarmCtl::limit3, alarmCtl::limit4};
  for (int i = 0; i < 4; ++i) {
    SetCtrlVal(ap, enables[i], (s.setAlarmEnable >> i) & 1);
    SetCtrlVal(ap, limits[i], s.setAlarmLimit[static_cast<std::size_t>(i)] / 10.0);
  }
  SetCtrlVal(ap, alarmCtl::option0, s.setOptionBits & 1);
  SetCtrlVal(ap, alarmCtl::option1, (s.setOptionBits >> 1) & 1);
  if (s.setStartMode > 0) {  // 0: never chosen, the ring keeps its first item
    SetCtrlVal(lp, loggerCtl::startMode, static_cast<int>(s.setStartMode));
    const int dim = s.setStartMode > timedStartModes ? 0 : 1;
    SetCtrlAttribute(lp, loggerCtl::startDate, attr::dimmed, dim);
    SetCtrlAttribute(lp, loggerCtl::startTime, attr::dimmed, dim);
  }
}

// The sleep switch and the identifier, for the J command.
void takeIdentifier() {
  loggerSetup.setSleepMode = intOf(panels.clockPage, clockCtl::sleepMode);
  textOf(panels.clockPage, clockCtl::identifier, loggerSetup.setId);
  background(panels.clockPage, clockCtl::identifier, kSettled);
  pendingCommands.pendingId = 1;
}

}  // namespace

void showLoggerUnit() {
  const char u = meterState.eUnit;
  const int index = (u == 'I' || u == 'F') ? 1 : 0;
  SetCtrlAttribute(panels.loggerPage, loggerCtl::unit, attr::ctrlIndex, index);
}

// ---------------------------------------------------------------------------------------
// Opening and closing.

int cSetLoggerCallBack(int, int, int event, void*, int, int) {
  if (event != evt::commit) return 0;
  const int panel = LoadPanel(0, uir::resourceFile, panelId);
  if (panel < 0) return -1;
  // A dialog already open goes: its buttons would act on the new copy's fields.
  if (panels.loggerPanel > 0 && panels.loggerPanel != panel) DiscardPanel(panels.loggerPanel);
  panels.loggerPanel = panel;
  GetPanelHandleFromTabPage(panel, tabControl, clockPageIndex, &panels.clockPage);
  GetPanelHandleFromTabPage(panel, tabControl, alarmPageIndex, &panels.alarmPage);
  GetPanelHandleFromTabPage(panel, tabControl, loggerPageIndex, &panels.loggerPage);

  localLoggerSetWindow();
  showLoggerUnit();
  showLoggingValues(loggerSetup);
  DisplayPanel(panel);

  SetCtrlVal(panels.loggerPage, loggerCtl::startDate, dateStr());
  SetCtrlVal(panels.loggerPage, loggerCtl::startTime, TimeStr());
  SetCtrlVal(panels.clockPage, clockCtl::date, dateStr());
  SetCtrlVal(panels.clockPage, clockCtl::time, TimeStr());
  SetCtrlVal(panels.clockPage, clockCtl::identifier, meterState.eId.c_str());
  SetCtrlAttribute(panels.loggerPage, loggerCtl::seconds, attr::incDecArrows, 1);
  // From now on every tick writes the PC's date and time into the clock fields.
  stateFlags.set(stateBit::clockFollowsPc);
  return 0;
}

bool recallLoggerSetup() {
  const int panel = LoadPanel(0, uir::resourceFile, panelId);
  if (panel < 0) return false;
  int lp = 0, ap = 0;
  GetPanelHandleFromTabPage(panel, tabControl, alarmPageIndex, &ap);
  GetPanelHandleFromTabPage(panel, tabControl, loggerPageIndex, &lp);
  const bool saved = RecallPanelState(panel, uir::stateFile, uir::setupState) >= 0;
  if (saved) {
    LoggerSetup taken = loggerSetup;
    takeLoggingValues(lp, ap, taken);
    // Only what the fields can hold: a hand-edited file gives no negative or endless interval.
    taken.setSampleRate = std::clamp(taken.setSampleRate, 0, kLongestInterval);
    loggerSetup.setSampleRate = taken.setSampleRate;
    loggerSetup.setSamplePoints = taken.setSamplePoints;
    loggerSetup.setOptionBits = taken.setOptionBits;
    loggerSetup.setAlarmEnable = taken.setAlarmEnable;
    loggerSetup.setAlarmLimit = taken.setAlarmLimit;
  }
  DiscardPanel(panel);
  return saved;
}

int pSetLoggerCallBack(int panel, int event, void*, int, int) {
  if (event == evt::close) closeDialog(panel);
  return 0;
}

int cCancelLogCallBack(int, int, int event, void*, int, int) {
  if (event == evt::commit) closeDialog(panels.loggerPanel);
  return 0;
}

// ---------------------------------------------------------------------------------------
// The logging page.

int cOkLogCallBack(int, int, int event, void*, int, int) {
  if (event != evt::commit) return 0;
  LoggerSetup& s = loggerSetup;
  const int lp = panels.loggerPage;
  const int ap = panels.alarmPage;
  SetCtrlAttribute(lp, loggerCtl::seconds, attr::incDecArrows, 0);
  SetCtrlAttribute(lp, loggerCtl::minutes, attr::incDecArrows, 0);
  SetCtrlAttribute(lp, loggerCtl::hours, attr::incDecArrows, 0);

  takeLoggingValues(lp, ap, s);
  // Only a warning: the interval 0 is stored and applied like any other.
  if (s.setSampleRate == 0) MessagePopup("ERROR MESSAGE", "Rate =  0  second!!");

  if (s.setStartMode > timedStartModes) {
    textOf(lp, loggerCtl::startDate, s.setStartDateText);
    textOf(lp, loggerCtl::startTime, s.setStartTimeText);
    // The conversion splits its texts in place: it works on copies, the texts stay whole.
    std::array<char, 12> date{}, time{};
    s.setStartDateText.view().copy(date.data(), date.size() - 1);
    s.setStartTimeText.view().copy(time.data(), time.size() - 1);
    rtc2CRtc(date.data(), time.data(), &s.setStartTime);
  } else {
    s.setStartTime = static_cast<uint32_t>(static_cast<int32_t>(s.setStartMode));
  }
  pendingCommands.pendingSetup = 1;
  if (s.setAlarmEnable != 0) pendingCommands.pendingAlarm = 1;

  SavePanelState(panels.loggerPanel, uir::stateFile, uir::setupState);
  closeDialog(panels.loggerPanel);
  traceMessage(languageTexts.msg9.c_str());
  return 0;
}

int sStartModeCallBack(int panel, int control, int event, void*, int, int) {
  if (event != evt::valueChanged) return 0;
  loggerSetup.setStartMode = static_cast<int8_t>(intOf(panel, control));
  const int dim = loggerSetup.setStartMode > timedStartModes ? 0 : 1;
  SetCtrlAttribute(panels.loggerPage, loggerCtl::startDate, attr::dimmed, dim);
  SetCtrlAttribute(panels.loggerPage, loggerCtl::startTime, attr::dimmed, dim);
  return 0;
}

int sSamplePointsCallBack(int, int, int, void*, int, int) { return 0; }
int sSampleRateCallBack(int, int, int, void*, int, int) { return 0; }
int sUnitCallBack(int, int, int, void*, int, int) { return 0; }
int sStartDateCallBack(int, int, int, void*, int, int) { return 0; }
int sStartTimeCallBack(int, int, int, void*, int, int) { return 0; }

// ---------------------------------------------------------------------------------------
// The clock page.

int cOkClockCallBack(int, int, int event, void*, int, int) {
  if (event != evt::commit) return 0;
  textOf(panels.clockPage, clockCtl::date, loggerSetup.setClockDate);
  textOf(panels.clockPage, clockCtl::time, loggerSetup.setClockTime);
  clockFields(kSettled);
  pendingCommands.pendingClock = 1;
  traceMessage(languageTexts.msg10.c_str());
  return 0;
}

int cCancelClockCallBack(int, int, int event, void*, int, int) {
  if (event != evt::commit) return 0;
  stateFlags.set(stateBit::clockFollowsPc);
  clockFields(kSettled);
  return 0;
}

namespace {
int clockFieldEvent(int event) {
  if (event == evt::valueChanged) clockFields(kChanged);
  // A click into a field stops the refresh so that it can be edited.
  if (event == evt::leftClick) stateFlags.clear(stateBit::clockFollowsPc);
  return 0;
}
}  // namespace

int sRealDateCallBack(int, int, int event, void*, int, int) { return clockFieldEvent(event); }
int sRealTimeCallBack(int, int, int event, void*, int, int) { return clockFieldEvent(event); }

int cOkIdCallBack(int, int, int event, void*, int, int) {
  if (event != evt::commit) return 0;
  takeIdentifier();
  traceMessage(languageTexts.msg11.c_str());
  return 0;
}

int cSleepModeCallBack(int, int, int event, void*, int, int) {
  if (event == evt::commit) takeIdentifier();
  return 0;
}

int cCancelIdCallBack(int panel, int, int event, void*, int, int) {
  if (event == evt::commit) background(panel, clockCtl::identifier, kSettled);
  return 0;
}

int sIdCallBack(int panel, int control, int event, void*, int, int) {
  if (event == evt::valueChanged) background(panel, control, kChanged);
  return 0;
}

// ---------------------------------------------------------------------------------------
// The alarm page.

int sAlarmLimitCallBack(int panel, int control, int event, void*, int, int) {
  if (event == evt::valueChanged) background(panel, control, kChanged);
  return 0;
}
