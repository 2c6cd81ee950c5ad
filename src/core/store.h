// The live record store: 64,000 records as parallel arrays (element k holds record k + 1),
// the per-position date and time texts of the data table, and the counters that the
// sampling tick, the record-file reader and writer and the Excel export share.
// Also the tick state that opening a record file resets.
#pragma once

#include "common/fixedstring.h"

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int liveStoreSize = 64000;

// A date or time text of the data table: 11 characters and its end.
using StoreText = FixedString<11>;

struct LiveRecordStore {
  template <class T>
  using Column = std::array<T, liveStoreSize>;

  // One element per record.
  Column<int32_t> recDate{};         // PackedDate: year << 16 | month << 8 | day
  Column<int32_t> recTime{};         // PackedTime: hour << 16 | minute << 8 | second
  Column<double> recTemperature{};   // in the unit of recTempUnit
  Column<char> recTempUnit{};        // 'c' or 'f'
  Column<double> recHumidity{};      // %
  Column<double> recCo2{};           // ppm
  Column<double> recWindSpeed{};     // already in the unit of recWindUnit
  Column<int8_t> recWindUnit{};      // WindUnit
  Column<double> recVoc{};           // ppm
  Column<double> recHcho{};          // ppm
  Column<double> recCo{};            // ppm

  // Data-table companions, by series position. A pointer is null until its position's
  // text is set, then it points at that text; readers show a null one as an empty text.
  Column<StoreText> tblDateText{};
  Column<const char*> tblDatePtr{};
  Column<StoreText> tblTimeText{};
  Column<const char*> tblTimePtr{};
  Column<int32_t> tblRecordNo{};     // record number of a row read from a file

  // Counters.
  uint16_t recWriteIndex = 0;  // element the next sample writes; wraps 64,000 -> 0
  uint16_t recCount = 0;       // records held, stays at 64,000
  int32_t pausedRowCount = 0;  // data-table rows while acquisition is stopped
  int32_t plotIndex = 0;       // series position of the next sample; -1 asks for a new series
  int32_t tableGrows = 1;      // each sample appends a table row while set
  // One past the highest element written since the last reset: a reset clears only the
  // elements below it, so that the zero memory of a store never filled stays untouched.
  int32_t writtenEnd = 0;

  constexpr LiveRecordStore() = default;
  // Every byte zero, tableGrows too: the program's own store is made so, which puts its
  // 8 MB in zero memory that costs no work at start-up and no memory until written.
  struct AllZero {};
  constexpr explicit LiveRecordStore(AllZero) : tableGrows(0) {}
  // The pointers point into this instance: copying would alias another store.
  LiveRecordStore(const LiveRecordStore&) = delete;
  LiveRecordStore& operator=(const LiveRecordStore&) = delete;

  // Every writer of element i notes it here before it writes (i inside the store).
  void noteWritten(int i) {
    if (i >= writtenEnd) writtenEnd = i + 1;
  }
  // Sets the text of position i and keeps its pointer on it; i outside the store is ignored.
  void setDateText(int i, std::string_view text);
  void setTimeText(int i, std::string_view text);
};

// The one store of the program (about 8 MB, static: never put one on the stack).
extern LiveRecordStore liveStore;

// Tick and sample state that other modules reset (the record-file reader pauses with it).
struct LiveTickState {
  uint32_t tickCount = 0;    // timer ticks since the last sample; wide enough for the
                             // longest interval the set-up dialog takes (68,399 s)
  uint8_t acquiring = 1;     // live samples are taken while set
  uint8_t firstSample = 1;   // the next series start clears the data table
};
extern LiveTickState liveTick;

// Back to the program-start state (every array zero, every text empty, every pointer
// null). Writes only the elements below the written end and the counters, which bound
// what a writer that moves them wrote: a store never filled is not touched.
void resetLiveStore();
void resetLiveTick();
