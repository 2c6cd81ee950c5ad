// The record-table report's range answer: parseRecordRange over any text against the C
// library's sscanf with "%d%c%d" (where its numbers fit in 32 bits), and the whole report
// (the prompt answered by the test backend, the printed lines) over a logger store of a
// chosen size, so that no answer makes the report read outside the store.
//
// Input: byte 0: bit 0 runs the whole report; bits 1-2 choose the store size with byte 1
// (0: byte 1 records; 1: around 16,000, where the second channel ends; 2: up to 32,000, the
// store's end; 3: empty); bit 3: a temperature-only logger (class 1); bit 4: no logger
// identity (the header names the file). The rest is the answer typed at the prompt.
#include "fuzz_support.h"

#include "exports/prttable.h"
#include "link/logger.h"
#include "link/reply.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The range rules over what sscanf found.
RecordRange expectedRange(const std::string& answer, int32_t count) {
  int first = 0, last = 0;
  char separator = 0;
  std::sscanf(answer.c_str(), "%d%c%d", &first, &separator, &last);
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

// sscanf's %d is undefined for numbers beyond int: compare only where every digit run is short.
bool numbersFit(const std::string& answer) {
  size_t run = 0;
  for (char c : answer) {
    run = (c >= '0' && c <= '9') ? run + 1 : 0;
    if (run > 9) return false;
  }
  return true;
}

int32_t storeSize(uint8_t mode, uint8_t n) {
  switch ((mode >> 1) & 3) {
    case 0: return n;
    case 1: return 16000 + (n % 16) - 8;
    case 2: return 32000 - (n % 16);
    default: return 0;
  }
}

size_t countLines(const std::string& s) { return static_cast<size_t>(std::count(s.begin(), s.end(), '\n')); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::loadProgramPanels();
  if (!allocateLoggerStore()) fuzzsupport::fail("allocateLoggerStore");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t mode = data[0];
  const int32_t count = storeSize(mode, data[1]);
  // The answer as a C text (a NUL byte ends it, as it would in the prompt's buffer).
  std::string answer(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::string asText = answer.substr(0, answer.find('\0'));

  const RecordRange got = parseRecordRange(asText.c_str(), count);
  if (got.first <= got.last && (got.first < 1 || got.last > count)) std::abort();
  if (numbersFit(asText)) {
    const RecordRange want = expectedRange(asText, count);
    if (want.first != got.first || want.last != got.last) {
      std::fprintf(stderr, "range of \"%s\" (%d records): %d-%d, sscanf gives %d-%d\n", asText.c_str(), count,
                   got.first, got.last, want.first, want.last);
      std::abort();
    }
  }
  if (!(mode & 1)) return 0;

  // The whole report, where it prints a bounded number of lines: the prompt cuts the
  // answer to its 20 characters first.
  const RecordRange printed = parseRecordRange(asText.substr(0, rangeAnswerLength).c_str(), count);
  const int64_t lines = printed.first <= printed.last ? int64_t{printed.last} - printed.first + 1 : 0;
  if (lines > 400) return 0;

  loggerStore.loggerCount = count;
  meterState.eDeviceId = (mode & 8) ? 1 : 2;
  if (mode & 16) meterState.eId.clear(); else meterState.eId = "LOGGER-7";
  meterState.eUnit = 'M';
  vt::TestBackend& ui = vt::testBackend();
  ui.popups.clear();
  ui.prints.clear();
  ui.promptAnswers.clear();
  ui.promptAnswers.push_back({1, answer});
  reportAll();

  size_t printedLines = 0;
  for (const auto& p : ui.prints) printedLines += countLines(p.text);
  // Header (its line and an empty one), two title lines, one line per record; a range that
  // selects no record (or an empty store) prints nothing at all.
  const size_t expected = lines == 0 ? 0 : 4 + static_cast<size_t>(lines);
  if (printedLines != expected) {
    std::fprintf(stderr, "printed %zu lines, expected %zu\n", printedLines, expected);
    std::abort();
  }
  ui.prints.clear();
  ui.popups.clear();
  return 0;
}
