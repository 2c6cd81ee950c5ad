/*
 * Fills the data table from the live store and chooses the row each new sample takes.
 * showHeldLiveRecords rewrites the whole table a column at a time. liveTableRowForSample calls it
 * first whenever the table holds another source's rows. It then returns the next row while the
 * store still grows, or rotates the rows up one once the store has wrapped.
 */
#include "live/livetable.h"

#include "base/handles.h"
#include "base/tablesource.h"
#include "base/uir.h"
#include "core/heldrecords.h"
#include "core/kinds.h"
#include "live/display.h"
#include "live/reading.h"
#include "platform/ui/userint.h"

#include <array>
#include <cstdio>
#include <vector>

namespace {

// "YYYY-MM-DD" and "HH:MM:SS" of packed values, as the sample wrote them.
using StampText = std::array<char, 16>;
// Unpacks bits 16 and up, then the two low bytes: 853257 (13*65536 + 5*256 + 9) with
// "%02d:%02d:%02d" gives "13:05:09".
void packedText(StampText& out, const char* form, int32_t packed) {
  std::snprintf(out.data(), out.size(), form, packed >> 16, (packed >> 8) & 0xFF, packed & 0xFF);
}

}  // namespace

void showHeldLiveRecords() {
  const int p = panels.tablePanel, t = tableCtrl::table;
  const LiveRecordStore& s = liveStore;
  // Until the store wraps, only recCount elements are filled; after that, the whole store is.
  const int n = s.recCount < liveStoreSize ? s.recCount : liveStoreSize;
  const MeterKindInfo& k = kindInfo(liveReading.meterKind);

  DeleteTableRows(p, t, 1, -1);
  SetCtrlAttribute(p, t, attr::numColumns, tableColumnCount(k.kind));
  // An empty store leaves an empty table that still has the kind's column count.
  if (n == 0) return;
  InsertTableRows(p, t, -1, n, -1);

  // A column at a time from scratch arrays: a few allocations for the whole table.
  std::vector<double> values(static_cast<std::size_t>(n));
  std::vector<StampText> texts(static_cast<std::size_t>(n));
  // These pointers lead into texts, so texts must stay alive through each range call.
  std::vector<const char*> textPtrs(static_cast<std::size_t>(n));
  auto column = [&](int c) { return MakeRect(1, c, n, 1); };
  auto numbers = [&](int c, const double* from) {
    // A null source gives the record numbers 1 to n; otherwise heldRecordElement maps row i to its
    // store element.
    for (int i = 0; i < n; ++i) values[static_cast<std::size_t>(i)] = from ? from[heldRecordElement(i)] : i + 1;
    SetTableCellRangeVals(p, t, column(c), values.data(), arrayOrder::rowMajor);
  };
  auto stamps = [&](int c, const char* form, const int32_t* packed) {
    for (int i = 0; i < n; ++i) {
      packedText(texts[static_cast<std::size_t>(i)], form, packed[heldRecordElement(i)]);
      textPtrs[static_cast<std::size_t>(i)] = texts[static_cast<std::size_t>(i)].data();
    }
    SetTableCellRangeVals(p, t, column(c), textPtrs.data(), arrayOrder::rowMajor);
  };

  numbers(1, nullptr);
  stamps(2, "%04d-%02d-%02d", s.recDate.data());
  stamps(3, "%02d:%02d:%02d", s.recTime.data());
  numbers(4, s.recTemperature.data());
  // Columns 5 and 6 as each sample sets its own cells.
  const ColumnSpec c5 = column5(k.kind);
  SetTableCellRangeAttribute(p, t, column(5), attr::cellPrecision, c5.precision);
  SetTableCellRangeAttribute(p, t, column(5), attr::cellNumericFormat, fmt::fixed);
  numbers(5, storeValues(s, k.column5));
  if (const double* sixth = storeValues(s, k.column6)) {
    // The title and precision follow the wind unit of the newest record, which is the last row.
    const ColumnSpec c6 = column6(k.kind, s.recWindUnit[heldRecordElement(n - 1)]);
    SetTableCellRangeAttribute(p, t, column(6), attr::cellPrecision, c6.precision);
    SetTableCellRangeAttribute(p, t, column(6), attr::cellNumericFormat, fmt::fixed);
    numbers(6, sixth);
  }
}

int liveTableRowForSample() {
  const int p = panels.tablePanel, t = tableCtrl::table;
  if (workbookSource.table != TableData::live) showHeldLiveRecords();
  // While the store grows, element recWriteIndex is row recWriteIndex + 1.
  if (liveStore.tableGrows) return liveStore.recWriteIndex + 1;
  int rows = 0;
  GetNumTableRows(p, t, &rows);
  if (rows < 1) return liveStore.recWriteIndex + 1;
  // The record numbers stay where they are; everything else moves up one row.
  RotateTableCellRange(p, t, MakeRect(1, 2, rows, rectSize::toEdge), 1);
  // After the rotation the last row holds the oldest record's cells, which this sample overwrites.
  return rows;
}
