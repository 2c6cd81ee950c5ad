/*
 * Handles the main panel's live chart controls. Start/Pause flips acquisition and queues a start
 * request. A chart commit reads graph cursor 1 and shows that record's date, time and readings
 * from liveStore. The offset and gain controls redraw the logger records. Focus changes show or
 * clear a hint through traceMessage. A click on the first title forgets the identifier and
 * settings received so far. The initial-chart commit plots the first value of each series, each on
 * a fixed pair of axes.
 */
#include "live/chart.h"

#include "base/handles.h"
#include "base/hooks.h"
#include "base/local.h"
#include "base/uir.h"
#include "common/numeric.h"
#include "common/utf8.h"
#include "core/kinds.h"
#include "core/store.h"
#include "core/wind.h"
#include "link/link.h"
#include "link/logger.h"
#include "live/display.h"
#include "live/reading.h"
#include "logview/loggerview.h"
#include "platform/ui/userint.h"

#include <cstdio>

LiveChartState liveChart;
void resetLiveChart() { liveChart = LiveChartState{}; }

namespace {
// Read-out texts are cut to 23 characters.
constexpr std::size_t kReadoutCap = 24;

// Formats into a buffer of kReadoutCap bytes through utf8::formatCut, so a read-out longer than 23
// characters is cut before it reaches the control.
template <class... Args>
void showFormatted(int control, const char* fmt, Args... args) {
  char buf[kReadoutCap];
  utf8::formatCut(buf, sizeof buf, fmt, args...);
  SetCtrlVal(panels.mainPanel, control, buf);
}
}  // namespace

int cStartCallBack(int, int, int event, void*, int, int) {
  if (event != evt::commit) return 0;
  // acquiring flips between 0 and 1 on each press; 0 means paused.
  liveTick.acquiring ^= 1;
  if (!liveTick.acquiring) {
    SetCtrlAttribute(panels.mainPanel, mainCtrl::startButton, attr::labelText, "Resume");
    SetCtrlVal(panels.mainPanel, mainCtrl::statusLine, "Paused");
    // Records the row count at the moment of pausing, taken from the store's write index.
    liveStore.pausedRowCount = liveStore.recWriteIndex;
  } else {
    SetCtrlAttribute(panels.mainPanel, mainCtrl::startButton, attr::labelText, "Pause");
  }
  // Pause and Resume both queue the start request and withdraw any stop request.
  pendingCommands.pendingStart = 1;
  pendingCommands.pendingStop = 0;
  return 0;
}

void showCursorValues() {
  double x = 0, y = 0;
  GetGraphCursor(panels.mainPanel, mainCtrl::chart, 1, &x, &y);
  // The cursor's x becomes a series position by truncation, so x 12.7 reads record 12.
  liveChart.cursorIndex = truncToInt32(x);
  const int i = liveChart.cursorIndex;
  // Nothing is shown before the first point is plotted (plotIndex 0) or when the cursor lies
  // outside the store, so the arrays below are only read in range.
  if (liveStore.plotIndex == 0 || i < 0 || i >= liveStoreSize) return;
  const auto& st = liveStore;
  // A null date or time pointer shows as an empty field.
  SetCtrlVal(panels.mainPanel, mainCtrl::sampleDate, st.tblDatePtr[i] ? st.tblDatePtr[i] : "");
  SetCtrlVal(panels.mainPanel, mainCtrl::sampleTime, st.tblTimePtr[i] ? st.tblTimePtr[i] : "");
  // One decimal followed by the unit letter: 23.46 with 'c' shows "23.5c".
  showFormatted(mainCtrl::temperatureDisplay, "%3.1f%c", st.recTemperature[i], st.recTempUnit[i]);
  showFormatted(mainCtrl::humidityDisplay, "%3.1f%%", st.recHumidity[i]);
  // The kind's own channel picks the third series; a null series leaves only date, time,
  // temperature and humidity shown.
  const MeterKindInfo& k = kindInfo(liveReading.meterKind);
  const double* own = storeValues(st, k.own);
  if (!own) return;
  // Wind read-outs also pass the record's unit name to the kind's cursor format.
  if (k.display == OwnDisplay::wind)
    showFormatted(mainCtrl::windDisplay, k.cursorForm, own[i], windUnitName(st.recWindUnit[i]));
  else
    showFormatted(mainCtrl::thirdDisplay, k.cursorForm, own[i]);
}

int mDataChartCallBack(int panel, int, int event, void*, int eventData1, int) {
  switch (event) {
    case evt::commit: showCursorValues(); break;
    case evt::keyPress:
      // The save key hands the panel to the save hook.
      if (eventData1 == key::savePng) callHook(moduleHooks.savePanelPng, panel);
      break;
    case evt::gotFocus: traceMessage(languageTexts.msg6.c_str()); break;
    case evt::lostFocus: traceMessage(""); break;
    default: break;
  }
  return 0;
}

int sChartOffsetCallBack(int panel, int control, int event, void*, int, int) {
  switch (event) {
    // A new offset redraws the logger records with it.
    case evt::valueChanged: plotLoggerRecords(); break;
    case evt::gotFocus:
      traceMessage(languageTexts.msg7.c_str());
      // The field is yellow while it has focus and black again once it loses it.
      SetCtrlAttribute(panel, control, attr::textColor, colour::yellow);
      break;
    case evt::lostFocus:
      traceMessage("");
      SetCtrlAttribute(panel, control, attr::textColor, colour::black);
      break;
    default: break;
  }
  return 0;
}

int sChartGainCallBack(int, int, int event, void*, int, int) {
  switch (event) {
    case evt::valueChanged: plotLoggerRecords(); break;
    case evt::gotFocus: traceMessage(languageTexts.msg8.c_str()); break;
    case evt::lostFocus: traceMessage(""); break;
    default: break;
  }
  return 0;
}

int tTitle1CallBack(int, int, int event, void*, int, int) {
  if (event != evt::leftClick) return 0;
  // Both flags are cleared together; the identifier text goes back to its bare prefix.
  stateFlags.clear(stateBit::idKnown | stateBit::settingsKnown);
  SetCtrlVal(panels.mainPanel, mainCtrl::idText, "ID1=");
  SetCtrlVal(panels.mainPanel, mainCtrl::settingsText, "");
  return 0;
}

int call_back_initial_chart(int, int, int event, void*, int, int) {
  if (event != evt::commit) return 0;
  const int p = panels.mainPanel, g = mainCtrl::chart;
  // Plots a single double taken from the start of the series in the given colour.
  auto plotFirst = [&](const double* values, int colour) {
    PlotY(p, g, values, 1, dataType::doubleT, 0, 10, 0, 1, colour);
  };
  // Temperature and humidity share the left Y axis; humidity takes the top X axis.
  SetCtrlAttribute(p, g, attr::activeYAxis, axis::left);
  // The temperature goes on the bottom axis every time, not on the top one a previous
  // commit left active, so that each commit adds the same plots.
  SetCtrlAttribute(p, g, attr::activeXAxis, axis::bottom);
  plotFirst(liveStore.recTemperature.data(), livePlot::temperatureColour);
  SetCtrlAttribute(p, g, attr::activeXAxis, axis::top);
  plotFirst(liveStore.recHumidity.data(), livePlot::humidityColour);
  // The third series goes on the right Y axis, and only for kinds that have one.
  SetCtrlAttribute(p, g, attr::activeYAxis, axis::right);
  if (const double* third = storeValues(liveStore, kindInfo(liveReading.meterKind).own)) plotFirst(third, livePlot::thirdColour);
  return 0;
}
