/*
 * Defines the program's one record store and the tick state. The store starts as all-zero bytes,
 * and a start-up initialiser then sets its one non-zero value. The text setters record each
 * written element in writtenEnd. resetLiveStore then clears only up to the highest of writtenEnd
 * and the counters, so untouched memory stays unwritten.
 */
#include "core/store.h"

#include <algorithm>

// constinit: the store is laid out as zero bytes (no initialiser runs over its 8 MB); its
// one start value that is not zero is set when the program starts.
constinit LiveRecordStore liveStore{LiveRecordStore::AllZero{}};
LiveTickState liveTick;

namespace {
// This runs during dynamic initialisation, after the constant-initialised store exists, so the
// store starts with tableGrows as a reset leaves it.
const bool storeStartValues = [] {
  liveStore.tableGrows = 1;
  return true;
}();
}  // namespace

void LiveRecordStore::setDateText(int i, std::string_view text) {
  if (i < 0 || i >= liveStoreSize) return;
  noteWritten(i);
  tblDateText[i] = text;
  // The pointer is taken after the assignment, so it points at this element's own text.
  tblDatePtr[i] = tblDateText[i].c_str();
}

void LiveRecordStore::setTimeText(int i, std::string_view text) {
  if (i < 0 || i >= liveStoreSize) return;
  noteWritten(i);
  tblTimeText[i] = text;
  tblTimePtr[i] = tblTimeText[i].c_str();
}

void resetLiveStore() {
  LiveRecordStore& s = liveStore;
  int end = s.writtenEnd;
  // With writtenEnd 10 and recCount 64000, end is 64000 and the whole store is cleared.
  for (int counter : {int{s.recCount}, int{s.recWriteIndex}, int{s.pausedRowCount}, int{s.plotIndex}})
    end = std::max(end, counter);
  const auto n = static_cast<std::size_t>(std::clamp(end, 0, liveStoreSize));
  auto clear = [n](auto& column, auto zero) { std::fill_n(column.begin(), n, zero); };
  clear(s.recDate, 0);
  clear(s.recTime, 0);
  clear(s.recTemperature, 0.0);
  clear(s.recTempUnit, '\0');
  clear(s.recHumidity, 0.0);
  clear(s.recCo2, 0.0);
  clear(s.recWindSpeed, 0.0);
  clear(s.recWindUnit, int8_t{0});
  clear(s.recVoc, 0.0);
  clear(s.recHcho, 0.0);
  clear(s.recCo, 0.0);
  clear(s.tblRecordNo, 0);
  for (std::size_t i = 0; i < n; ++i) {
    s.tblDateText[i].clear();
    s.tblTimeText[i].clear();
  }
  clear(s.tblDatePtr, nullptr);
  clear(s.tblTimePtr, nullptr);
  s.writtenEnd = 0;
  s.recWriteIndex = 0;
  s.recCount = 0;
  s.pausedRowCount = 0;
  s.plotIndex = 0;
  s.tableGrows = 1;
}

void resetLiveTick() { liveTick = LiveTickState{}; }
