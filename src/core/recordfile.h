// Record files: the tab-separated (.txt) and comma-separated (.csv) text files that hold
// the live records. Line 1 is the header ("#" and the meter-kind digit, then the column
// names); each following line is one record, oldest first (element 0 first until the store
// has wrapped). The first record line ends with the MACHINE_SERIAL trailer (the model or
// model family), the second with Total_Records (the records written). Lines end in CR LF.
//
// Everything here is plain logic on text, numbers and the store; records/recordio.h reads
// a file through it, and the callbacks in records/records.h do the dialogs, files and
// controls.
#pragma once

#include "common/fixedstring.h"
#include "common/scan.h"
#include "core/store.h"

#include <cstdint>
#include <cstdio>
#include <string>

enum class RecordLayout { none, tab, comma };

// The layout named by the last three characters of a file name, "txt" or "csv", in any
// letter case; none for anything else (a name shorter than three characters included).
RecordLayout layoutOfFileName(const char* path);

// The model text of a file and of the Excel sheet: the model when it is one of the known
// codes, else the model family of the kind ("416xx", "403xx", "432xx"), else null.
const char* meterModelText(const char* model, int kind);

// ---------------------------------------------------------------------------------------
// Writing.
struct RecordFileSource {
  RecordLayout layout = RecordLayout::none;
  uint8_t meterKind = 0;
  const char* meterModel = "";
  const LiveRecordStore* store = nullptr;
  uint16_t recCount = 0;       // records written, oldest first (core/heldrecords.h)
  uint16_t recWriteIndex = 0;  // the store's write position: the Total_Records value, and
                               // with 64,000 records (wrapped) where the oldest is
};

// The whole file as bytes (layout none gives nothing).
std::string formatRecordFile(const RecordFileSource& src);
// The same bytes written to an open stream. False when a write failed (errno set).
bool writeRecordFile(std::FILE* stream, const RecordFileSource& src);

// ---------------------------------------------------------------------------------------
// Reading.
constexpr int recordLineMax = 78;  // characters of a line that are read; the rest is skipped

// The kind digit of a header line: the second character of its first token minus '0',
// modulo 256 (a token shorter than two characters gives 208).
uint8_t headerMeterKind(const char* headerLine);

// The scanning pattern of a kind and layout (null for layout none).
const char* recordPattern(uint8_t meterKind, RecordLayout layout);

// Fills the targets from one line by the pattern; the number of targets filled.
template <class... T>
int scanRecordLine(const char* pattern, const char* line, T&&... targets) {
  return Scan(line, pattern, static_cast<T&&>(targets)...);
}

// Year, month and day (or hour, minute and second) of a token: the parts before the first
// separator, between the two, and after the second; every character counts as a digit;
// only the first 12 characters are examined. False when the two separators are not there.
struct DateParts {
  int16_t a = 0, b = 0, c = 0;
};
bool splitDateToken(const char* token, char separator, DateParts& out);

// The working values of one open command and what it found. Rows go into `store`.
struct RecordReader {
  RecordReader(LiveRecordStore& s, uint8_t kind, RecordLayout l) : store(s), meterKind(kind), layout(l) {}

  // Scans one record line and stores its row. False when the line ends the reading (fewer
  // than 4 targets filled, or layout none); a line that is skipped (record number outside
  // 1 to 64,000, month outside 1 to 12, day outside 1 to 31, a date or time without its
  // separators) gives true and stores nothing.
  bool readLine(const char* line);

  // Number of records to show: the highest record number stored (0 when none).
  int n() const { return highestRecordNo; }
  // Seconds per record; false when fewer than two rows were stored or n is 1 or less.
  bool interval(double& seconds) const;

  static bool isUnitToken(const FixedString<11>& token, bool tab);
  int scanWithoutUnit(const char* line);

  LiveRecordStore& store;
  uint8_t meterKind;
  RecordLayout layout;

  // Working values; each keeps its value until a line fills it again.
  int recordNo = 0;
  FixedString<15> dateToken, timeToken;
  double temperature = 0, humidity = 0, third = 0, co = 0;
  FixedString<11> unitToken;
  FixedString<15> humidityUnitToken, windUnitToken, commaToken;

  bool firstRow = true;
  double firstChartTime = 0;  // the first stored row's chart time (series start)
  double lastChartTime = 0;   // the latest stored row's, after the first
  int rowsStored = 0;
  int rowsSkipped = 0;
  int highestRecordNo = 0;
};

