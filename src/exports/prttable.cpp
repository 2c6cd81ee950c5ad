// Module PrtTable: the record-table report of the logger store.
#include "exports/prttable.h"

#include "base/clock.h"
#include "base/handles.h"
#include "base/local.h"
#include "link/logger.h"
#include "link/reply.h"
#include "platform/clock/utility.h"
#include "platform/ui/print.h"
#include "platform/ui/userint.h"
#include "records/records.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

PrtTableModule prtTable;

void resetPrtTable() { prtTable = PrtTableModule{}; }

namespace {

// The print font the report asks for; a missing one prints in the fixed-width system font.
constexpr const char* printFontName = "NISystemMetaFont";
constexpr int printFontSize = 12;

__attribute__((format(printf, 1, 2))) std::string format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, fmt, args);
  va_end(args);
  std::vector<char> buffer(n > 0 ? static_cast<std::size_t>(n) + 1 : 1u, '\0');
  if (n > 0) std::vsnprintf(buffer.data(), buffer.size(), fmt, again);
  std::string out(buffer.data(), n > 0 ? static_cast<std::size_t>(n) : 0u);
  va_end(again);
  return out;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// One "%d" of the scan: white space skipped, a sign, at least one digit; a number beyond
// 32 bits saturates. False (nothing stored) when there is no number.
bool scanNumber(const char*& p, int32_t& out) {
  const char* q = p;
  while (isBlank(*q)) ++q;
  bool negative = false;
  if (*q == '+' || *q == '-') negative = *q++ == '-';
  if (!isDigit(*q)) return false;
  int64_t v = 0;
  for (; isDigit(*q); ++q)
    if (v <= std::numeric_limits<int32_t>::max()) v = v * 10 + (*q - '0');  // stops growing once beyond
  if (negative) v = -v;
  out = static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
  p = q;
  return true;
}

// Records the store holds and the report may read.
int32_t storedRecords() {
  if (!loggerStore.allocated()) return 0;
  return std::clamp<int32_t>(loggerStore.loggerCount, 0, static_cast<int32_t>(loggerLimits::slots));
}

// A failed print: the warning popup with the run time's text. A print dialog the user
// cancelled ends the report without one.
void printFailed(int result) {
  if (result != uiErr::printCancelled) MessagePopup(languageTexts.warn7.c_str(), GetUILErrorString(result));
}

std::string headerText() {
  const std::string date = DateStr();
  const std::string time = TimeStr();
  if (!meterState.eId.empty()) {
    const char unit = meterState.eUnit != '\0' ? meterState.eUnit : ' ';  // a NUL would end the text
    // Records, not the logger's channel values: the records the store holds.
    return format(" ID=%s Rate=%d sec. Unit=%c\tTotal=%d Records\t\tDate:%s Time:%s\n\n", meterState.eId.c_str(),
                  static_cast<int>(meterState.eSampleRate), unit, static_cast<int>(storedRecords()), date.c_str(),
                  time.c_str());
  }
  return format(" File: %s;\t\tDate:%s Time:%s\n\n", recordFiles.filePath.c_str(), date.c_str(), time.c_str());
}

}  // namespace

RecordRange parseRecordRange(const char* answer, int32_t count) {
  int32_t first = 0, last = 0;
  char separator = '\0';
  // As "%d%c%d" scans: each part only when the one before it was found.
  const char* p = answer ? answer : "";
  if (scanNumber(p, first) && *p != '\0') {
    separator = *p++;
    scanNumber(p, last);
  }
  count = std::max<int32_t>(count, 0);
  if (first == 0 && last == 0) {
    first = 1;
    last = count;
  } else if (separator != '-') {
    last = first;
  }
  if (last > count) last = count;
  if (first < 1) first = 1;
  return {first, last};
}

void reportAll() {
  // A report without records is no report: nothing goes to the printer.
  const int32_t count = storedRecords();
  if (count == 0) {
    MessagePopup(languageTexts.msg12.c_str(), noRecordsText);
    return;
  }
  std::array<char, rangeAnswerLength + 1> answer{};
  // A cancelled prompt prints nothing (its empty answer would otherwise mean "all").
  if (PromptPopup(languageTexts.msg12.c_str(), languageTexts.msg14.c_str(), answer.data(), rangeAnswerLength) != 1)
    return;
  answer.back() = '\0';
  const RecordRange range = parseRecordRange(answer.data(), count);
  if (range.first > range.last) {
    MessagePopup(languageTexts.msg12.c_str(), noRecordsInRangeText);
    return;
  }

  int printers = 0;
  if (int r = GetPrintAttribute(printAttr::printerCount, &printers); r < 0) {
    printFailed(r);
    return;
  }
  SetPrintAttributeEx(printAttr::orientation, 1);
  SetPrintAttributeEx(printAttr::ejectAfter, 0);
  SetPrintAttributeEx(printAttr::fontName, printFontName);
  SetPrintAttributeEx(printAttr::fontSize, printFontSize);
  SetPrintAttributeEx(printAttr::wrapText, 1);

  if (int r = PrintTextBuffer(headerText().c_str(), ""); r < 0) {
    printFailed(r);
    return;
  }
  // Only the channels the records carry: no humidity column for a temperature-only logger
  // or records, a blank temperature for humidity-only records.
  const bool withTemperature = storeHasTemperature();
  const int32_t humidityRecords = meterState.eDeviceId == 1 ? 0 : storedHumidityRecords();
  const bool temperatureOnly = humidityRecords == 0;
  PrintTextBuffer(temperatureOnly ? title1 : title3, "");
  PrintTextBuffer(temperatureOnly ? title2 : title4, "");

  for (int32_t i = range.first - 1; i < range.last; ++i) {
    const auto slot = static_cast<std::size_t>(i);
    cRtc2Rtc(loggerStore.loggerTimes[slot], prtTable.printDateText, prtTable.printTimeText);
    const std::string temperature = withTemperature ? format("%5.1f", loggerStore.loggerTemperatures[slot]) : "     ";
    // The second channel has no room from record 16,001 on: those lines carry the temperature.
    const std::string line =
        i >= humidityRecords
            ? format("%5d\t%10s\t%8s\t%s\n", i + 1, prtTable.printDateText.c_str(), prtTable.printTimeText.c_str(),
                     temperature.c_str())
            : format("%5d\t%10s\t%8s\t%s\t%5.1f\n", i + 1, prtTable.printDateText.c_str(),
                     prtTable.printTimeText.c_str(), temperature.c_str(), loggerStore.loggerHumidities[slot]);
    if (int r = PrintTextBuffer(line.c_str(), ""); r < 0) {
      printFailed(r);
      return;
    }
    traceMessage(format("%s #%d\n", languageTexts.msg12.c_str(), i + 1).c_str());
  }

  // The document goes out here; a printer that fails now has not printed it.
  if (int r = SetPrintAttributeEx(printAttr::ejectAfter, 1); r < 0) {
    printFailed(r);
    return;
  }
  MessagePopup(languageTexts.msg12.c_str(), languageTexts.msg13.c_str());
}
