// Reading record files back: the header's kind digit, the scanning pattern of each kind
// and layout, and one row per record line into the store.
#include "core/recordfile.h"

#include "core/charttime.h"
#include "core/kinds.h"
#include "core/wind.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// "%04d-%02d-%02d" (width 4) or "%02d:%02d:%02d" (width 2) of three parts, written by hand for parts that fit their widths
// (every row of a sound file), by the library otherwise. The length of the text.
std::size_t formatParts(char* out, std::size_t size, int firstWidth, int a, char separator, int b, int c) {
  // The hand-written path needs every part to fit its width: the first part 0 to 9999 for width 4
  // or 0 to 99 for width 2, the other two 0 to 99. Any other value, a negative one included, goes
  // to snprintf; a year of 12345, for example, gives "12345-03-07".
  const int firstLimit = firstWidth == 4 ? 10000 : 100;
  if (a < 0 || a >= firstLimit || b < 0 || b > 99 || c < 0 || c > 99) {
    const int n = firstWidth == 4 ? std::snprintf(out, size, "%04d%c%02d%c%02d", a, separator, b, separator, c)
                                  : std::snprintf(out, size, "%02d%c%02d%c%02d", a, separator, b, separator, c);
    // snprintf returns the length it would have written, so a longer text is clamped to the size -
    // 1 characters it kept; a negative return gives 0.
    return n < 0 ? 0 : std::min(static_cast<std::size_t>(n), size - 1);
  }
  // Example: width 4 with 2024, 3, 7 writes "2024-03-07"; width 2 with 9, 5, 0 writes "09:05:00".
  char* p = out;
  if (firstWidth == 4) {
    *p++ = static_cast<char>('0' + a / 1000);
    *p++ = static_cast<char>('0' + a / 100 % 10);
  }
  *p++ = static_cast<char>('0' + a / 10 % 10);
  *p++ = static_cast<char>('0' + a % 10);
  *p++ = separator;
  *p++ = static_cast<char>('0' + b / 10);
  *p++ = static_cast<char>('0' + b % 10);
  *p++ = separator;
  *p++ = static_cast<char>('0' + c / 10);
  *p++ = static_cast<char>('0' + c % 10);
  *p = '\0';
  return static_cast<std::size_t>(p - out);
}

enum class Pattern { third, wind, co, humidity };

// The fields of a kind's record line after the temperature.
Pattern patternOf(uint8_t kind) {
  // No humidity means a temperature and one more value (co). Otherwise the kind's own channel
  // decides: wind gives a speed and its unit name, none gives humidity alone, and any other
  // channel gives humidity and a third value.
  const MeterKindInfo& k = kindInfo(kind);
  if (!k.humidity) return Pattern::co;
  if (k.own == Channel::wind) return Pattern::wind;
  return k.own == Channel::none ? Pattern::humidity : Pattern::third;
}

}  // namespace

uint8_t headerMeterKind(const char* headerLine) {
  FixedString<11> token;
  // A null line scans as empty. The first token is the "#" and the digit, so a header beginning
  // "#3" followed by a tab gives 3.
  Scan(headerLine ? headerLine : "", "%s", &token);
  return static_cast<uint8_t>(static_cast<unsigned char>(token[1]) - '0');
}

const char* recordPattern(uint8_t meterKind, RecordLayout layout) {
  const bool tab = layout == RecordLayout::tab;
  if (layout == RecordLayout::none) return nullptr;
  switch (patternOf(meterKind)) {
    // In the comma layout each separator is a %s token of its own, read into commaToken. The unit
    // and humidity-unit tokens are read with their commas (",c,", ",%,"). The tab layout has no
    // separator tokens.
    case Pattern::third: return tab ? "%d%s%s%f%s%f%s%f" : "%d%s%s%s%s%s%f%s%f%s%f";
    case Pattern::wind: return tab ? "%d%s%s%f%s%f%s%f%s" : "%d%s%s%s%s%s%f%s%f%s%f%s";
    case Pattern::co:
    case Pattern::humidity: return tab ? "%d%s%s%f%s%f" : "%d%s%s%s%s%s%f%s%f";
  }
  return nullptr;
}

bool splitDateToken(const char* token, char separator, DateParts& out) {
  // The parts start at zero on each call. "2024-03-07" with '-' gives 2024, 3, 7 and true; "12:30"
  // with ':' reaches only one separator and gives false.
  out = DateParts{};
  int16_t* part[3] = {&out.a, &out.b, &out.c};
  int which = 0;
  for (int i = 0; i < 12 && token[i] != '\0'; ++i) {
    const char c = token[i];
    // A separator after the second one is taken into the last part like any other character.
    if (c == separator && which < 2) {
      ++which;
      continue;
    }
    int16_t& p = *part[which];
    p = static_cast<int16_t>(p * 10 + (static_cast<unsigned char>(c) - '0'));
  }
  return which == 2;
}

void storeRecordRow(LiveRecordStore& s, uint8_t meterKind, int e, const RecordRow& row) {
  // An element outside the store is dropped before anything is marked written.
  if (e < 0 || e >= liveStoreSize) return;
  s.noteWritten(e);
  s.recTemperature[e] = row.temperature;
  // The arrays written follow patternOf. The co pattern writes no humidity, and a third value
  // whose channel has no store array (storeValues gives null) is not stored.
  switch (patternOf(meterKind)) {
    case Pattern::third:
      s.recHumidity[e] = row.humidity;
      if (double* values = storeValues(s, kindInfo(meterKind).own)) values[e] = row.third;
      break;
    case Pattern::wind:
      s.recHumidity[e] = row.humidity;
      s.recWindSpeed[e] = row.third;
      break;
    case Pattern::co: s.recCo[e] = row.third; break;
    case Pattern::humidity: s.recHumidity[e] = row.humidity; break;
  }
  s.recTempUnit[e] = row.unit;
  // -1 keeps the unit the element already had, the same rule RecordRows::put keeps when a later
  // row replaces an earlier one.
  if (row.windUnit >= 0) s.recWindUnit[e] = row.windUnit;

  // The packed forms too, so that a save of the opened file writes the row's own stamp.
  auto pack = [](const DateParts& d) {
    // The year (or hour) goes in the high 16 bits, the month (or minute) in bits 8 to 15 and the
    // day (or second) in the low 8. The writer unpacks this with >> 16, >> 8 & 0xFF and & 0xFF;
    // 2024-03-07 packs as (2024 << 16) | (3 << 8) | 7.
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(d.a)) << 16) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(d.b)) << 8) | static_cast<uint8_t>(d.c));
  };
  s.recDate[e] = pack(row.date);
  s.recTime[e] = pack(row.time);
  s.tblRecordNo[e] = row.recordNo;
  char text[40];
  std::size_t length = formatParts(text, sizeof text, 4, row.date.a, '-', row.date.b, row.date.c);
  s.setDateText(e, {text, length});
  length = formatParts(text, sizeof text, 2, row.time.a, ':', row.time.b, row.time.c);
  s.setTimeText(e, {text, length});
}

void RecordRows::Free::operator()(RecordRow* p) const { std::free(p); }

bool RecordRows::reserve() {
  if (rows_) return true;
  // calloc gives zeroed memory. held_ is sized only once the rows exist, so a failed allocation
  // leaves both empty and a later call tries again.
  rows_.reset(static_cast<RecordRow*>(std::calloc(liveStoreSize, sizeof(RecordRow))));
  if (rows_) held_.assign(liveStoreSize, false);
  return rows_ != nullptr;
}

void RecordRows::put(int e, const RecordRow& row) {
  if (e < 0 || e >= liveStoreSize || !reserve()) return;
  RecordRow& slot = rows_[e];
  // The first row of an element records its place in order_, so storeInto replays each element
  // once, in first-seen order, with its last row. Elements below 64,000 fit the 16-bit entries.
  if (!held_[e]) {
    held_[e] = true;
    order_.push_back(static_cast<uint16_t>(e));
    slot = row;
    return;
  }
  // A later row keeps the earlier wind unit when it names none (-1). Storing the final row then
  // matches what storing every row in turn would leave.
  const int8_t earlierWind = slot.windUnit;
  slot = row;
  if (row.windUnit < 0) slot.windUnit = earlierWind;
}

void RecordRows::storeInto(LiveRecordStore& store, uint8_t meterKind) const {
  for (uint16_t e : order_) storeRecordRow(store, meterKind, e, rows_[e]);
}

bool RecordReader::readLine(const char* line) {
  // Layout none has no pattern, so the reading ends at once.
  const char* pattern = recordPattern(meterKind, layout);
  if (!pattern) return false;
  const bool tab = layout == RecordLayout::tab;
  const Pattern p = patternOf(meterKind);
  int filled = 0;
  if (tab) {
    switch (p) {
      case Pattern::third:
        // Tab targets follow the fields in order. For the third pattern these are the record
        // number, the date and time tokens, the temperature, the unit letter ("c"), the humidity,
        // "%" and the third value: eight in all.
        filled = scanRecordLine(pattern, line, &recordNo, &dateToken, &timeToken, &temperature, &unitToken,
                                &humidity, &humidityUnitToken, &third);
        break;
      case Pattern::wind:
        filled = scanRecordLine(pattern, line, &recordNo, &dateToken, &timeToken, &temperature, &unitToken,
                                &humidity, &humidityUnitToken, &third, &windUnitToken);
        break;
      case Pattern::co:
        filled = scanRecordLine(pattern, line, &recordNo, &dateToken, &timeToken, &temperature, &unitToken, &co);
        break;
      case Pattern::humidity:
        filled = scanRecordLine(pattern, line, &recordNo, &dateToken, &timeToken, &temperature, &unitToken,
                                &humidity);
        break;
    }
  } else {
    switch (p) {
      case Pattern::third:
        // The record number is read up to its comma, and then each "," separator fills commaToken.
        // The temperature is followed directly by a token such as ",c,", and the humidity by
        // ",%,".
        filled = scanRecordLine(pattern, line, &recordNo, &commaToken, &dateToken, &commaToken, &timeToken,
                                &commaToken, &temperature, &unitToken, &humidity, &humidityUnitToken, &third);
        break;
      case Pattern::wind:
        filled = scanRecordLine(pattern, line, &recordNo, &commaToken, &dateToken, &commaToken, &timeToken,
                                &commaToken, &temperature, &unitToken, &humidity, &humidityUnitToken, &third,
                                &windUnitToken);
        break;
      case Pattern::co:
        filled = scanRecordLine(pattern, line, &recordNo, &commaToken, &dateToken, &commaToken, &timeToken,
                                &commaToken, &temperature, &unitToken, &co);
        break;
      case Pattern::humidity:
        filled = scanRecordLine(pattern, line, &recordNo, &commaToken, &dateToken, &commaToken, &timeToken,
                                &commaToken, &temperature, &unitToken, &humidity);
        break;
    }
  }
  // A sample taken before the meter sent its unit carries a blank for the unit letter, so
  // the token read as the unit is the field after it: read the line again without one.
  bool noUnit = false;
  // This is checked only when the scan reached the unit target, the fifth in tab and the eighth in
  // comma. With a blank unit letter, the tab token becomes the humidity number and the comma token
  // a lone ",".
  if (filled >= (tab ? 5 : 8) && !isUnitToken(unitToken, tab)) {
    filled = scanWithoutUnit(line);
    // The comma rescan leaves a "," in unitToken, and a stale letter must not make a unit; with
    // noUnit the row's unit stays 0.
    unitToken.clear();
    noUnit = true;
  }
  // Record number, date, time and temperature are the least a row needs. Targets a shorter line
  // did not reach keep the previous line's values and go into this row.
  if (filled < 4) return false;

  // Rows that would address the store outside its elements, or carry no usable date.
  DateParts date, time;
  // A record above the store is counted here and also as skipped just below; missingRecordsText
  // subtracts one count from the other.
  if (recordNo > liveStoreSize) ++rowsBeyondStore;
  // Only month and day are range-checked; the year and the time parts go in as split.
  if (recordNo < 1 || recordNo > liveStoreSize || !splitDateToken(dateToken.c_str(), '-', date) ||
      !splitDateToken(timeToken.c_str(), ':', time) || date.b < 1 || date.b > 12 || date.c < 1 || date.c > 31) {
    ++rowsSkipped;
    return true;
  }

  // Record 1 goes to element 0, so record numbers 1 to liveStoreSize cover every element.
  const int e = recordNo - 1;
  RecordRow row{recordNo, date, time, temperature, humidity, p == Pattern::co ? co : third, '\0', -1};
  // The tab token is the bare letter ("c") and the comma token begins with a comma (",c,"), so
  // both positions are checked; any other token is taken as Fahrenheit.
  if (!noUnit) row.unit = (unitToken[0] == 'c' || unitToken[1] == 'c') ? 'c' : 'f';
  if (p == Pattern::wind) {
    std::string_view name = windUnitToken.view();
    if (!tab) {
      // The comma token is read with its commas: ",name," becomes "name" before the compare. A
      // name that matches none leaves -1, so the element's unit stays.
      if (!name.empty() && name.front() == ',') name.remove_prefix(1);
      if (!name.empty() && name.back() == ',') name.remove_suffix(1);
    }
    for (int u = 0; u < windUnit::count; ++u)
      if (name == windUnitNames[u]) row.windUnit = static_cast<int8_t>(u);
  }
  if (aside) aside->put(e, row);
  else storeRecordRow(*store, meterKind, e, row);

  // firstChartTime comes from the first row stored and lastChartTime from the latest one in file
  // order, not from the lowest or highest record number.
  const double t = toChartTime(date.a, date.b, date.c, time.a, time.b, time.c);
  if (firstRow) {
    firstChartTime = t;
    firstRow = false;
  } else {
    lastChartTime = t;
  }
  ++rowsStored;
  if (recordNo > highestRecordNo) highestRecordNo = recordNo;
  return true;
}

// The unit token of a line whose unit letter is there: a letter right after the
// temperature (tab), or the letter between two commas (comma). A blank letter makes the
// tab token the next number and the comma token a lone comma.
bool RecordReader::isUnitToken(const FixedString<11>& token, bool tab) {
  // In the comma layout anything but a lone comma counts as a unit. In the tab layout, a token
  // that begins like a number (digit, sign or point) is the next field, not a unit.
  if (!tab) return token.view() != ",";
  const char c = token[0];
  return !((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.');
}

// The line's pattern with an empty unit: nothing in its place (tab), or a second lone
// comma token (comma). Counts the missing unit as filled, as the first scan would have.
int RecordReader::scanWithoutUnit(const char* line) {
  // Tab patterns drop the unit's %s. Comma patterns keep unitToken, which takes the first lone
  // comma, and add a commaToken for the second.
  int filled = 0;
  if (layout == RecordLayout::tab) {
    switch (patternOf(meterKind)) {
      case Pattern::third:
        filled = scanRecordLine("%d%s%s%f%f%s%f", line, &recordNo, &dateToken, &timeToken, &temperature, &humidity,
                                &humidityUnitToken, &third);
        break;
      case Pattern::wind:
        filled = scanRecordLine("%d%s%s%f%f%s%f%s", line, &recordNo, &dateToken, &timeToken, &temperature,
                                &humidity, &humidityUnitToken, &third, &windUnitToken);
        break;
      case Pattern::co:
        filled = scanRecordLine("%d%s%s%f%f", line, &recordNo, &dateToken, &timeToken, &temperature, &co);
        break;
      case Pattern::humidity:
        filled = scanRecordLine("%d%s%s%f%f", line, &recordNo, &dateToken, &timeToken, &temperature, &humidity);
        break;
    }
  } else {
    switch (patternOf(meterKind)) {
      case Pattern::third:
        filled = scanRecordLine("%d%s%s%s%s%s%f%s%s%f%s%f", line, &recordNo, &commaToken, &dateToken, &commaToken,
                                &timeToken, &commaToken, &temperature, &unitToken, &commaToken, &humidity,
                                &humidityUnitToken, &third);
        break;
      case Pattern::wind:
        filled = scanRecordLine("%d%s%s%s%s%s%f%s%s%f%s%f%s", line, &recordNo, &commaToken, &dateToken,
                                &commaToken, &timeToken, &commaToken, &temperature, &unitToken, &commaToken,
                                &humidity, &humidityUnitToken, &third, &windUnitToken);
        break;
      case Pattern::co:
        filled = scanRecordLine("%d%s%s%s%s%s%f%s%s%f", line, &recordNo, &commaToken, &dateToken, &commaToken,
                                &timeToken, &commaToken, &temperature, &unitToken, &commaToken, &co);
        break;
      case Pattern::humidity:
        filled = scanRecordLine("%d%s%s%s%s%s%f%s%s%f", line, &recordNo, &commaToken, &dateToken, &commaToken,
                                &timeToken, &commaToken, &temperature, &unitToken, &commaToken, &humidity);
        break;
    }
    // The two lone commas stand for the one unit token.
    if (filled > 8) --filled;
  }
  // Tab: once the scan reached the temperature, the absent unit is counted, so all seven targets
  // of the third pattern give 8, the count of the first scan; below 4 the count stays, so the line
  // still ends the reading. Comma: twelve filled third-pattern targets give eleven, the first
  // pattern's count.
  return layout == RecordLayout::tab && filled >= 4 ? filled + 1 : filled;
}

bool RecordReader::interval(double& seconds) const {
  const int count = n();
  // The span between the first and the latest stored row is spread over n - 1 steps counted by
  // record number, so missing or skipped records still count as steps. First at 0, latest at 600
  // and n of 11 give 60.
  if (rowsStored < 2 || count <= 1) return false;
  seconds = (lastChartTime - firstChartTime) / (count - 1);
  return true;
}

std::optional<long> totalRecordsOf(const char* line) {
  static constexpr char key[] = "Total_Records=";
  const char* at = line ? std::strstr(line, key) : nullptr;
  if (!at) return std::nullopt;
  // Spaces or tabs may follow the "="; the writer puts one space there.
  at += sizeof key - 1;
  while (*at == ' ' || *at == '\t') ++at;
  if (*at < '0' || *at > '9') return std::nullopt;
  long value = 0;
  for (; *at >= '0' && *at <= '9'; ++at) {
    // This is checked before each digit is added, so a value with ten or more digits (leading
    // zeros aside) gives no value, and nine digits stay below 10^9.
    if (value > 99999999) return std::nullopt;  // no count a file of this program can hold
    value = value * 10 + (*at - '0');
  }
  return value;
}

namespace {

std::string count(long n, const char* one, const char* many) {
  // The singular is used only for exactly 1: "0 records", "1 record", "2 records".
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string missingRecordsText(const char* path, const RecordReader& reader, const RecordFileEnd& end) {
  const long stored = reader.rowsStored;
  const bool totalShort = end.total && *end.total > stored;
  // Skipped lines alone give no text; one of the three reasons must hold.
  if (!end.lastLineCut && reader.rowsBeyondStore == 0 && !totalShort) return "";
  const std::string file = path ? path : "";
  // With a total of 120 and 100 stored, the text opens "Only 100 of the 120 records that <path>
  // names (Total_Records) were read."
  std::string text = totalShort ? "Only " + std::to_string(stored) + " of the " + count(*end.total, "record", "records") +
                                      " that " + file + " names (Total_Records) " + (stored == 1 ? "was" : "were") +
                                      " read."
                                : count(stored, "record", "records") + " of " + file + " " +
                                      (stored == 1 ? "was" : "were") + " read.";
  // rowsSkipped includes the records beyond the store, which are reported on their own below.
  const int unreadable = reader.rowsSkipped - reader.rowsBeyondStore;
  if (unreadable > 0)
    text += "\n" + count(unreadable, "line was", "lines were") +
            " skipped: a record number, date or time that cannot be read.";
  if (end.stopLine > 0)
    text += "\nReading stopped at line " + std::to_string(end.stopLine) + ", which is not a record line.";
  // end.lines counts the lines read, the header included, so the cut line is the one after them.
  if (end.lastLineCut)
    text += "\nThe last line, line " + std::to_string(end.lines + 1) +
            ", has no line end: the file was cut short or is still being written. That line was not read.";
  if (reader.rowsBeyondStore > 0)
    text += "\n" + std::string(reader.rowsBeyondStore == 1 ? "The record" : "The " + std::to_string(reader.rowsBeyondStore) + " records") +
            " numbered above " + std::to_string(liveStoreSize) + " " + (reader.rowsBeyondStore == 1 ? "was" : "were") +
            " not read: the program holds " + std::to_string(liveStoreSize) + " records.";
  // This is said only when neither a stop nor a cut line ended the reading and the skipped lines
  // cannot make up the gap. A total of 100 with 90 stored and 5 skipped gives 100 > 95.
  if (totalShort && end.stopLine == 0 && !end.lastLineCut && *end.total > stored + reader.rowsSkipped)
    text += "\nThe file ends after line " + std::to_string(end.lines) + ": the other records are not in it.";
  return text;
}
