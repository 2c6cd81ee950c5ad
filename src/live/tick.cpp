/*
 * Runs sampling from the timer tick. tickDecision updates the tick and no-reply counters from the
 * receive flags and chooses nothing, a warning or a sample. takeSample stamps the latest reading
 * once and hands that one sample to the displays, the chart, the table, the workbook hook and
 * finally storeLiveRecord, which advances the store's wrapping indices. The table row is chosen
 * before the store advances, because it depends on recWriteIndex and tableGrows as they stand for
 * the sample about to be stored.
 */
#include "live/tick.h"

#include "base/clock.h"
#include "base/handles.h"
#include "base/hooks.h"
#include "base/local.h"
#include "base/tablesource.h"
#include "base/uir.h"
#include "core/store.h"
#include "link/link.h"
#include "link/logger.h"
#include "link/loggersetup.h"
#include "live/display.h"
#include "live/livetable.h"
#include "live/reading.h"
#include "platform/clock/utility.h"
#include "platform/ui/userint.h"

#include <cstdio>

LiveSampleState liveSample;
void resetLiveSample() { liveSample = LiveSampleState{}; }

namespace {

// The uint16_t count wraps after 65535, so these warnings come round again.
bool noReplyWarningDue(uint16_t count) { return count == 6 || count == 60 || count == 600; }
}  // namespace

TickOutcome tickDecision(uint8_t readingReceived, uint8_t& lineReceived, uint32_t& tickCount,
                         uint16_t& noReplyCount, int32_t sampleRate, uint8_t acquiring) {
  // Counts every tick; only takeSample sets it back to 0, so the interval runs from the last
  // sample.
  ++tickCount;
  const bool linkAlive = lineReceived != 0;
  lineReceived = 0;
  if (!readingReceived) {
    if (linkAlive) {  // logger replies only: the meter is there, but nothing to sample
      noReplyCount = 0;
      return TickOutcome::nothing;
    }
    ++noReplyCount;
    return noReplyWarningDue(noReplyCount) ? TickOutcome::noReplyWarning : TickOutcome::nothing;
  }
  // Widening to int64_t keeps the comparison signed. With rate 5, a reading is sampled on the
  // fifth tick after the last sample; a rate of 0 never samples.
  if (int64_t{tickCount} >= sampleRate && acquiring && sampleRate != 0) return TickOutcome::sample;
  return TickOutcome::nothing;
}

// For example, 13, 5, 9 packs to 853257, which the table unpacks with shifts.
int32_t packedDate(int year, int month, int day) { return year * 65536 + month * 256 + day; }
int32_t packedTime(int hour, int minute, int second) { return hour * 65536 + minute * 256 + second; }

std::string statusText(int sampleRate, int recCount) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "Every %d Seconds Save Completed ! Total %d Records !", sampleRate, recCount);
  return buf;
}

void storeLiveRecord(const LiveSample& r) {
  auto& st = liveStore;
  const SampleStamp& s = r.stamp;
  const int k = st.recWriteIndex;  // always below liveStoreSize: it wraps below
  st.noteWritten(k);
  st.recTime[k] = packedTime(s.hour, s.minute, s.second);
  st.recDate[k] = packedDate(s.year, s.month, s.day);
  st.recTemperature[k] = r.liveTemperature;
  st.recTempUnit[k] = r.liveTempUnit;
  st.recHumidity[k] = r.liveHumidity;
  st.recCo2[k] = r.liveCo2;
  st.recWindSpeed[k] = r.liveWindSpeed;
  st.recVoc[k] = r.liveVoc;
  st.recHcho[k] = r.liveHcho;
  st.recCo[k] = r.liveCo;
  st.recWindUnit[k] = r.liveWindUnit;
  ++st.recWriteIndex;
  // takeSample has already advanced plotIndex; at the store size the chart starts a new series at
  // 0.
  if (st.plotIndex >= liveStoreSize) st.plotIndex = 0;
  // From the first wrap on, tableGrows stays 0, so later samples rotate the table rows instead of
  // appending.
  if (st.recWriteIndex >= liveStoreSize) {
    st.recWriteIndex = 0;
    st.tableGrows = 0;
  }
  // recCount stops at the store size, because the oldest record is overwritten.
  if (st.recCount < liveStoreSize) ++st.recCount;
}

void takeSample() {
  auto& st = liveStore;
  auto& s = liveSample;
  // Cleared first, so the next sample needs a new reading line and a full interval.
  liveTick.tickCount = 0;
  liveReading.readingReceived = 0;
  s.noReplyCount = 0;
  if (st.plotIndex == -1) st.plotIndex = 0;
  // A position outside the store cannot come from the counters' rules; guard all the same.
  if (st.plotIndex < 0 || st.plotIndex >= liveStoreSize) st.plotIndex = 0;

  SampleStamp at;
  CVI_GetSystemTime(&at.hour, &at.minute, &at.second);
  GetSystemDate(&at.month, &at.day, &at.year);
  // The wind speed is converted here, once, so every step below shows and files one value.
  const LiveSample v = makeLiveSample(liveReading, at);
  // The reading keeps the converted speed: a later sample of a meter without wind files it
  // again, as the store always has.
  liveReading.liveWindSpeed = v.liveWindSpeed;

  st.setTimeText(st.plotIndex, v.timeText);
  SetCtrlVal(panels.mainPanel, mainCtrl::sampleTime, v.timeText.c_str());
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", at.day, at.month, at.year);
  st.setDateText(st.plotIndex, text);
  SetCtrlVal(panels.mainPanel, mainCtrl::sampleDate, text);

  // The point's x is its position before the increment below.
  if (st.plotIndex == 0) liveSeriesStart(v);
  liveReadingDisplays(v);
  liveChartPoints(v, static_cast<double>(st.plotIndex));
  ++st.plotIndex;
  liveTableRow(v, liveTableRowForSample());
  // Marks the table as live, so the next sample does not refill it from the store.
  tableHoldsLiveSamples();
  callHook(moduleHooks.liveExcelRow, v, st.recWriteIndex + 2);
  storeLiveRecord(v);

  // Built after storeLiveRecord, so the count includes this sample.
  s.msgBuf = statusText(loggerSetup.setSampleRate, st.recCount);
  SetCtrlVal(panels.mainPanel, mainCtrl::statusLine, s.msgBuf.c_str());
}

int timeTickCallBack(int, int, int event, void*, int, int) {
  // Only timer ticks decide and refresh the clock; every event still counts below.
  if (event == evt::timerTick) {
    const TickOutcome outcome = tickDecision(liveReading.readingReceived, liveReading.lineReceived,
                                             liveTick.tickCount, liveSample.noReplyCount,
                                             loggerSetup.setSampleRate, liveTick.acquiring);
    // The warning does not wait for the user: sampling goes on by itself as soon as lines
    // come again, and a warning still open is not shown a second time.
    if (outcome == TickOutcome::noReplyWarning) {
      if (!MessagePopupOpen(liveSample.noReplyPopup))
        liveSample.noReplyPopup = ShowMessagePopup("ERROR MESSAGE", "Please Check Com Port !!");
    } else if (outcome == TickOutcome::sample)
      takeSample();

    SetCtrlVal(panels.mainPanel, mainCtrl::dateDisplay, dateStr());
    SetCtrlVal(panels.mainPanel, mainCtrl::timeDisplay, TimeStr());
    if (panels.clockPage > 0 && stateFlags.has(stateBit::clockFollowsPc)) {
      SetCtrlVal(panels.clockPage, setupDialog::clockCtl::date, dateStr());
      SetCtrlVal(panels.clockPage, setupDialog::clockCtl::time, TimeStr());
    }
    const auto& pc = pendingCommands;
    if (pc.pendingStart || pc.pendingStop || pc.pendingId || pc.pendingClock || pc.pendingAlarm ||
        pc.pendingSetup)
      linkEventHandler('k');
    watchLoggerDownload();
    callHook(moduleHooks.tellWorkbookFailures);
  }
  ++liveSample.tickEventCount;
  // The low four bits give one trace on every sixteenth call: counts 3, 19, 35 and so on.
  if ((liveSample.tickEventCount & 0x0F) == 3) {
    if (!stateFlags.has(stateBit::idKnown)) traceWarning(languageTexts.warn2.c_str());
    if (stateFlags.has(stateBit::downloadDone)) traceWarning(languageTexts.warn3.c_str());
  }
  return 0;
}
