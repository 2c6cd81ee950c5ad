// What the data table holds: told by the modules that fill it, read by the exports.
#pragma once

#include <cstdint>

// What the data table holds. The export names, titles and lays out its workbook by it, and
// only a workbook of the live store's current series is followed by the live rows.
enum class TableData : uint8_t { live, file, logger };

struct WorkbookSource {
  TableData table = TableData::live;
  uint8_t fileKind = 0;            // meter kind of the opened file (reading lines overwrite meterKind)
  uint32_t storeSeries = 0;        // counts restarts of the live store (a record file opened)
  uint32_t sheetSeries = 0;        // storeSeries when the last export was made
  bool sheetFollowsStore = false;  // the last export wrote the live store's rows
};
extern WorkbookSource workbookSource;
void resetWorkbookSource();

// Told by what fills the data table: a live sample, an opened record file (which restarts the
// store at element 0), the logger's records.
void tableHoldsLiveSamples();
void tableHoldsRecordFile(uint8_t kind);
void tableHoldsLoggerRecords();
