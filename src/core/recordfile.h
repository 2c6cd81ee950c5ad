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
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// The values one record line gives its element, before they are stored.
struct RecordRow {
  int32_t recordNo;
  DateParts date, time;
  double temperature, humidity, third;  // third: CO2, VOC, HCHO, wind speed or CO by kind
  char unit;                            // 'c', 'f', or 0 for a line without its unit letter
  int8_t windUnit;                      // a WindUnit, or -1: the element's unit stays
};

// Stores a row in element e (0 to 63,999) of the store, by the fields of the kind: the
// values, the unit letters, the packed date and time, the record number and the table texts.
void storeRecordRow(LiveRecordStore& store, uint8_t meterKind, int e, const RecordRow& row);

// Rows read aside, by element: what storing them one after another would leave, kept
// until the whole file has been read. Memory is taken as rows come, at most 48 bytes an
// element.
class RecordRows {
 public:
  // Takes the memory for the rows (done by the first put otherwise); false without it.
  bool reserve();
  // A later row of the same element replaces the earlier one, but for a wind unit it
  // does not name.
  void put(int e, const RecordRow& row);
  // Stores every row put, each in its element, in the order the elements first came.
  void storeInto(LiveRecordStore& store, uint8_t meterKind) const;
  std::size_t elements() const { return order_.size(); }

 private:
  struct Free {
    void operator()(RecordRow* p) const;
  };
  // liveStoreSize rows of zero memory: only the pages of the elements put are written.
  std::unique_ptr<RecordRow[], Free> rows_;
  std::vector<bool> held_;
  std::vector<uint16_t> order_;
};

// The working values of one open command and what it found. Rows go into `store`, or
// into `aside` when one is given.
struct RecordReader {
  RecordReader(LiveRecordStore& s, uint8_t kind, RecordLayout l) : store(&s), meterKind(kind), layout(l) {}
  RecordReader(RecordRows& rows, uint8_t kind, RecordLayout l) : aside(&rows), meterKind(kind), layout(l) {}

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

  LiveRecordStore* store = nullptr;
  RecordRows* aside = nullptr;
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
  int rowsSkipped = 0;        // lines of a record that is not stored, those beyond the store too
  int rowsBeyondStore = 0;    // records numbered above 64,000
  int highestRecordNo = 0;
};

// ---------------------------------------------------------------------------------------
// How the reading of a file ended, for telling the user what was not read.
struct RecordFileEnd {
  int error = 0;               // errno of a read that failed: the file was not read whole
  int lines = 0;               // lines read, the header included
  bool lastLineCut = false;    // the file's last line has no line end: it was not read
  int stopLine = 0;            // a line that is no record line ended the reading there
  std::optional<long> total;   // the Total_Records= value of the second record line
};

// The Total_Records= value of a record line, when it carries one.
std::optional<long> totalRecordsOf(const char* line);

// The text that tells why records of a file that was read were not: "" when nothing is
// missing. Reasons: a cut last line, records beyond the store, and a total that names more
// records than were stored (with where the reading ended).
std::string missingRecordsText(const char* path, const RecordReader& reader, const RecordFileEnd& end);

