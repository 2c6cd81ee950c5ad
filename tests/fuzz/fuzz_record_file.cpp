// Opening a whole record file: cOpenFileCallBack with the test backend answering the file
// dialog, over a file holding the input's bytes. Covers ReadLine (long lines, CR LF, a
// last line without its line feed, NUL bytes), the header, the row loop, and showing the
// loaded rows in the chart and the data table.
//
// Input: byte 0 picks the file name's ending (".txt", ".csv", ".TXT", ".dat"); the rest is
// the file.
#include "fuzz_support.h"

#include "core/store.h"
#include "link/reply.h"
#include "live/display.h"
#include "live/reading.h"
#include "live/tick.h"
#include "platform/fileio/formatio.h"
#include "records/records.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
std::string folder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  folder = fuzzsupport::loadProgramPanels();
  resetLiveStore();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* const endings[] = {".txt", ".csv", ".TXT", ".dat"};
  const std::string path = folder + "/records" + endings[data[0] & 3];
  fuzzsupport::writeFile(path, data + 1, size - 1);

  resetLiveTick();
  resetLiveReading();
  resetRecordFiles();
  liveStore.pausedRowCount = 0;
  vt::TestBackend& ui = vt::testBackend();
  ui.popups.clear();
  ui.fileAnswers.clear();
  ui.fileAnswers.push_back({fileSel::existingFile, path});

  cOpenFileCallBack(panels.mainPanel, 0, evt::commit, nullptr, 0, 0);

  if (recordFiles.loadedCount < 0 || recordFiles.loadedCount > liveStoreSize) std::abort();
  if (liveStore.pausedRowCount != recordFiles.loadedCount) std::abort();
  if (liveTick.acquiring != 0) std::abort();
  resetFormatIo();  // no handle may stay open, but close any that did
  // The rows shown, cleared so that they neither pile up nor look like a leak.
  DeleteGraphPlot(panels.mainPanel, 10, -1, 0);
  DeleteTableRows(panels.tablePanel, 2, 1, -1);
  ui.popups.clear();
  ui.fileAnswers.clear();
  return 0;
}
