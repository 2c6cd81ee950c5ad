#include "base/tablesource.h"

WorkbookSource workbookSource;
void resetWorkbookSource() { workbookSource = WorkbookSource{}; }

void tableHoldsLiveSamples() { workbookSource.table = TableData::live; }

void tableHoldsRecordFile(uint8_t kind) {
  auto& w = workbookSource;
  w.table = TableData::file;
  w.fileKind = kind;
  // The file's rows start again at element 0: a sheet of the earlier series no longer
  // matches the store, and a live row would overwrite what was exported.
  ++w.storeSeries;
}

void tableHoldsLoggerRecords() { workbookSource.table = TableData::logger; }
