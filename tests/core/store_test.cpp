// The live store's reset clears what any writer wrote, wherever in the store it wrote, and
// leaves the rest alone.
#include "core/recordfile.h"
#include "core/store.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Every per-element array is checked, the text slots and their pointers included; a field missing
// here would let the reset skip it unseen.
bool elementIsClear(int i) {
  const LiveRecordStore& s = liveStore;
  return s.recDate[i] == 0 && s.recTime[i] == 0 && s.recTemperature[i] == 0.0 && s.recTempUnit[i] == '\0' &&
         s.recHumidity[i] == 0.0 && s.recCo2[i] == 0.0 && s.recWindSpeed[i] == 0.0 && s.recWindUnit[i] == 0 &&
         s.recVoc[i] == 0.0 && s.recHcho[i] == 0.0 && s.recCo[i] == 0.0 && s.tblRecordNo[i] == 0 &&
         s.tblDateText[i].empty() && s.tblTimeText[i].empty() && s.tblDatePtr[i] == nullptr &&
         s.tblTimePtr[i] == nullptr;
}

// Each writer reaches the store in a different way: through the setters, through noteWritten far
// past the counters, through the counters alone, and through a file reader. After the reset, the
// written element must be clear, the counters zero and tableGrows 1.
TEST(LiveStoreReset, ClearsWhatEachWriterWroteAtAnyElement) {
  const struct {
    const char* writer;
    int element;
    std::function<void(int)> write;
  } rows[] = {
      {"date text, first element", 0, [](int i) { liveStore.setDateText(i, "15-06-2024"); }},
      {"time text, last element", liveStoreSize - 1, [](int i) { liveStore.setTimeText(i, "08:30:00"); }},
      {"a noted value far beyond the counters", 40000,
       [](int i) {
         // Noting marks element 40000 as written, so the reset must reach it although recCount
         // stays 0.
         liveStore.noteWritten(i);
         liveStore.recCo2[i] = 812.0;
         liveStore.recWindUnit[i] = 3;
       }},
      // A writer that moves the counters as the tick does, without noting.
      {"the counters' own elements", 99,
       [](int i) {
         // Elements 0 to 99 are filled and both counters moved to 100 with no noteWritten, so only
         // the counters lead the reset to them.
         for (int k = 0; k <= i; ++k) liveStore.recTemperature[k] = 21.5;
         liveStore.recCount = static_cast<uint16_t>(i + 1);
         liveStore.recWriteIndex = static_cast<uint16_t>(i + 1);
       }},
      {"a row read from a file with the highest record number", liveStoreSize - 1,
       [](int) {
         // The row expects this tab-layout line, with record number 64000, to be stored in the
         // store's last element.
         RecordReader reader(liveStore, 1, RecordLayout::tab);
         ASSERT_TRUE(reader.readLine("64000\t2024-06-15\t08:30:00   \t  21.5c   45.0% 812.0ppm\t"));
         ASSERT_EQ(reader.rowsStored, 1);
       }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.writer);
    // A first reset, so that nothing left from an earlier row can make the element look written.
    resetLiveStore();
    r.write(r.element);
    // Without this check, an element the writer never touched would pass the clear test and prove
    // nothing.
    ASSERT_FALSE(elementIsClear(r.element)) << "not written";
    resetLiveStore();
    EXPECT_TRUE(elementIsClear(r.element));
    EXPECT_EQ(liveStore.writtenEnd, 0);
    EXPECT_EQ(liveStore.recCount, 0);
    EXPECT_EQ(liveStore.tableGrows, 1);
  }
}

}  // namespace
