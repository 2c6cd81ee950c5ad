#include "core/store.h"

// constinit: the store is laid out as zero bytes (no initialiser runs over its 8 MB); its
// one start value that is not zero is set when the program starts.
constinit LiveRecordStore liveStore{LiveRecordStore::AllZero{}};
LiveTickState liveTick;

namespace {
const bool storeStartValues = [] {
  liveStore.tableGrows = 1;
  return true;
}();
}  // namespace

void LiveRecordStore::setDateText(int i, std::string_view text) {
  if (i < 0 || i >= liveStoreSize) return;
  tblDateText[i] = text;
  tblDatePtr[i] = tblDateText[i].c_str();
}

void LiveRecordStore::setTimeText(int i, std::string_view text) {
  if (i < 0 || i >= liveStoreSize) return;
  tblTimeText[i] = text;
  tblTimePtr[i] = tblTimeText[i].c_str();
}

void resetLiveStore() {
  LiveRecordStore& s = liveStore;
  s.recDate.fill(0);
  s.recTime.fill(0);
  s.recTemperature.fill(0.0);
  s.recTempUnit.fill('\0');
  s.recHumidity.fill(0.0);
  s.recCo2.fill(0.0);
  s.recWindSpeed.fill(0.0);
  s.recWindUnit.fill(0);
  s.recVoc.fill(0.0);
  s.recHcho.fill(0.0);
  s.recCo.fill(0.0);
  s.tblRecordNo.fill(0);
  for (int i = 0; i < liveStoreSize; ++i) {
    s.tblDateText[i].clear();
    s.tblTimeText[i].clear();
  }
  s.tblDatePtr.fill(nullptr);
  s.tblTimePtr.fill(nullptr);
  s.recWriteIndex = 0;
  s.recCount = 0;
  s.pausedRowCount = 0;
  s.plotIndex = 0;
  s.tableGrows = 1;
}

void resetLiveTick() { liveTick = LiveTickState{}; }
