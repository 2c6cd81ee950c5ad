// The Save and Open commands of the main panel and the display of an opened file.
#include "records/records.h"

#include "base/handles.h"
#include "base/local.h"
#include "base/tablesource.h"
#include "core/kinds.h"
#include "core/wind.h"
#include "link/logger.h"
#include "link/reply.h"
#include "live/display.h"
#include "live/reading.h"
#include "platform/fileio/formatio.h"
#include "platform/fileio/savefile.h"
#include "platform/ui/userint.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

RecordFilesState recordFiles;

void resetRecordFiles() {
  RecordFilesState& r = recordFiles;
  r.filePath.clear();
  r.lineBuf.fill('\0');
  r.loadedCount = 0;
  r.loadedInterval.reset();
  r.holdsFile = false;
  r.loadedKind = 0;
}

namespace {

constexpr const char* fileTypes = "ASCII files(*.txt);*.csv";
constexpr const char* errorTitle = "ERROR MESSAGE";

// The dialog's path replaces filePath only when a file was chosen, so that a cancelled
// dialog leaves the path of the last file for the record-table report. A path longer than
// any the system takes is refused whole rather than cut into another name.
int chooseFile(const char* title, int allowCancel, int allowMakeDirectory) {
  std::string chosen;
  int r = FileSelectPopup("", "*.txt", fileTypes, title, 0, 0, 0, allowCancel, allowMakeDirectory, chosen);
  if (r != fileSel::existingFile && r != fileSel::newFile) return r;
  if (chosen.size() > recordPathMax) {
    MessagePopup(errorTitle, (chosen + ": the file name is too long").c_str());
    return uiErr::pathTooLong;
  }
  recordFiles.filePath = chosen;
  return r;
}

void status(const char* text) { SetCtrlVal(panels.mainPanel, mainCtrl::statusLine, text); }

void reportFileError(const char* what, const std::string& reason) {
  std::string text = std::string(what) + " " + recordFiles.filePath.c_str() + ": " + reason;
  MessagePopup(errorTitle, text.c_str());
}

// Why a file could not be opened for reading: a device, FIFO or socket is named as such.
std::string openFailure(const char* path, int err) {
  struct stat st{};
  if (::stat(path, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return "not a regular file";
  return std::strerror(err);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Save

int cSaveFileCallBack(int, int, int event, void*, int, int) {
  if (event != evt::commit) return 0;
  int r = chooseFile(languageTexts.wSaveFile.c_str(), 2, 2);
  if (r == fileSel::existingFile)
    r = ConfirmPopup("Warning", "File existing! Do you want to recover it\xA1\x48");
  if (r != fileSel::newFile && r != 1) return 0;

  const char* path = recordFiles.filePath.c_str();
  const RecordLayout layout = layoutOfFileName(path);
  if (layout == RecordLayout::none) {
    MessagePopup("Warning", "Only .txt and .csv record files can be written.");
    return 0;
  }
  // Nothing is written over the chosen file until the whole new file is on the disk.
  SaveFile out;
  if (!out.open(path)) {
    reportFileError("Cannot write", out.reason());
    status("Save file failed.");
    return 0;
  }
  status("Saving file !");
  // An opened file's rows, until live sampling takes over the store again.
  const bool fileRows = recordFiles.holdsFile && liveStore.recCount == 0;
  const RecordFileSource src =
      fileRows ? RecordFileSource{layout, recordFiles.loadedKind, "", &liveStore,
                                  static_cast<uint16_t>(recordFiles.loadedCount),
                                  static_cast<uint16_t>(recordFiles.loadedCount)}
               : RecordFileSource{layout, liveReading.meterKind, liveReading.meterModel.data(), &liveStore,
                                  liveStore.recCount, liveStore.recWriteIndex};
  bool ok = writeRecordFile(out.stream(), src);
  if (ok) ok = out.commit();
  else out.discard(errno);
  stateFlags.clear(stateBit::downloadDone);
  if (!ok) {
    reportFileError("Cannot write", out.reason());
    status("Save file failed.");
    return 0;
  }
  status("Save file completed.");
  return 0;
}

// ---------------------------------------------------------------------------------------
// Open

int cOpenFileCallBack(int, int, int event, void*, int, int) {
  if (event != evt::commit) return 0;
  int r = chooseFile("Open File", 1, 1);
  if (r != fileSel::existingFile && r != fileSel::newFile) return 0;

  const char* path = recordFiles.filePath.c_str();
  int fh = CVI_OpenFile(path, fileMode::readOnly, fileAction::openOnly, fileType::ascii);
  if (fh < 0) {
    reportFileError("Cannot open", openFailure(path, errno));
    return 0;
  }

  // The rows are read aside and taken over only once the whole file has been read: a read
  // that fails part way leaves the store, the chart and the table as they were.
  status("Opening File");
  char* lineBuf = recordFiles.lineBuf.data();
  const std::size_t lineCap = recordFiles.lineBuf.size();
  const RecordLayout layout = layoutOfFileName(path);
  RecordFileEnd end;
  const uint8_t kind = readRecordHeader(fh, lineBuf, lineCap, &end);
  RecordRows rows;
  if (!rows.reserve()) end.error = ENOMEM;
  RecordReader reader(rows, kind, layout);
  readRecordRows(fh, reader, lineBuf, lineCap, &end);
  CVI_CloseFile(fh);
  if (end.error != 0) {
    reportFileError("Cannot read", std::string(std::strerror(end.error)) +
                                       ". The file was not opened; the records shown before are kept.");
    status("Open file failed.");
    return 0;
  }

  // Pause and make the next live sample start a new series.
  liveTick.acquiring = 0;
  liveTick.firstSample = 1;
  liveStore.plotIndex = -1;
  liveStore.recWriteIndex = 0;
  liveStore.recCount = 0;
  liveTick.tickCount = 0;
  const int main = panels.mainPanel;
  SetCtrlAttribute(main, mainCtrl::startButton, attr::labelText, "Resume");
  DeleteGraphPlot(main, mainCtrl::chart, plotAll::all, refresh::delayedDraw);
  DeleteTableRows(panels.tablePanel, tableCtrl::table, 1, -1);
  SetCtrlAttribute(main, mainCtrl::thirdDisplay, attr::dimmed, 1);
  SetCtrlAttribute(main, mainCtrl::windDisplay, attr::dimmed, 1);

  liveReading.meterKind = kind;
  tableHoldsRecordFile(kind);
  const MeterKindInfo& k = kindInfo(kind);
  SetCtrlAttribute(panels.tablePanel, tableCtrl::table, attr::numColumns, k.columns);
  if (k.display == OwnDisplay::third) SetCtrlAttribute(main, mainCtrl::thirdDisplay, attr::dimmed, 0);
  if (k.display == OwnDisplay::wind) SetCtrlAttribute(main, mainCtrl::windDisplay, attr::dimmed, 0);

  rows.storeInto(liveStore, kind);
  if (reader.rowsStored > 0) liveDisplay.seriesStartTime = reader.firstChartTime;
  const int n = reader.n();
  // The table shows n rows: the Excel export takes this as its row count while paused.
  liveStore.pausedRowCount = n;
  double iv = 0;
  std::optional<double> interval;
  if (reader.interval(iv)) interval = iv;
  recordFiles.loadedCount = n;
  recordFiles.loadedInterval = interval;
  recordFiles.holdsFile = true;
  recordFiles.loadedKind = kind;
  showLoadedRecords(n, interval);

  status("Open file completed.");
  meterState.eId.clear();
  // What was not read is told once the records read are shown.
  if (layout != RecordLayout::none) {
    const std::string missing = missingRecordsText(path, reader, end);
    if (!missing.empty()) MessagePopup("Warning", missing.c_str());
  }
  return 0;
}

// ---------------------------------------------------------------------------------------
// Showing the loaded rows

void showLoadedRecords(int n, std::optional<double> interval) {
  if (n < 0) n = 0;
  if (n > liveStoreSize) n = liveStoreSize;
  const int main = panels.mainPanel, table = panels.tablePanel;
  const int graph = mainCtrl::chart, tc = tableCtrl::table;
  LiveRecordStore& s = liveStore;
  const MeterKindInfo& k = kindInfo(liveReading.meterKind);

  // Chart: temperature placed in time on the bottom axis, humidity and the third channel
  // by element on the top axis.
  SetCtrlAttribute(main, graph, attr::activeXAxis, axis::bottom);
  SetCtrlAttribute(main, graph, attr::xAxisOffset, liveDisplay.seriesStartTime);
  // Rows all at one time (or going back in time) give no usable gain: keep the chart's.
  if (interval && std::isfinite(*interval) && *interval > 0)
    SetCtrlAttribute(main, graph, attr::xAxisGain, *interval);
  auto plot = [&](const double* values, int colour) {
    if (n > 0)
      PlotY(main, graph, values, n, dataType::doubleT, plotStyle::thinLine, pointStyle::emptyCircle,
            lineStyle::solid, 1, colour);
  };
  SetCtrlAttribute(main, graph, attr::activeYAxis, axis::left);
  plot(s.recTemperature.data(), colour::green);
  SetCtrlAttribute(main, graph, attr::activeXAxis, axis::top);
  if (k.humidity) plot(s.recHumidity.data(), colour::yellow);
  SetCtrlAttribute(main, graph, attr::activeYAxis, axis::right);
  if (const double* third = storeValues(s, k.own)) plot(third, colour::blue);

  // Data table: n rows, filled a column at a time.
  auto column = [&](int c) { return MakeRect(1, c, n, 1); };
  if (n > 0) {
    InsertTableRows(table, tc, -1, n, -1);
    for (int i = 0; i < n; ++i) recordFiles.numberCells[i] = s.tblRecordNo[i];
    SetTableCellRangeVals(table, tc, column(1), recordFiles.numberCells.data(), arrayOrder::rowMajor);
    SetTableCellRangeVals(table, tc, column(2), s.tblDatePtr.data(), arrayOrder::rowMajor);
    SetTableCellRangeVals(table, tc, column(3), s.tblTimePtr.data(), arrayOrder::rowMajor);
    SetTableCellRangeVals(table, tc, column(4), s.recTemperature.data(), arrayOrder::rowMajor);
    SetTableCellRangeVals(table, tc, column(5), s.recHumidity.data(), arrayOrder::rowMajor);
  }
  const bool celsius = s.recTempUnit[0] == 'c';
  SetTableColumnAttribute(table, tc, 4, attr::labelText, celsius ? "Temp.(oC)" : "Temp.(oF)");
  const char* leftName = celsius ? "Temperature(oC) Humidity(%)" : "Temperature(oF) Humidity(%)";
  const char* rightName = "";

  // The own channel's column: the sixth, or the fifth on a meter without humidity.
  struct ThirdColumn {
    int column;
    std::string title;
    int precision, format;
    const double* cells;
    const char* label;  // of the third-channel display, or null
  };
  std::optional<ThirdColumn> tc3;
  if (k.own != Channel::none) {
    rightName = k.rightAxisName;
    const ColumnSpec c = k.column6 == k.own ? column6(k.kind, s.recWindUnit[0]) : column5(k.kind);
    tc3 = ThirdColumn{k.column6 == k.own ? 6 : 5, c.title, c.precision,
                      k.own == Channel::wind ? fmt::fixedDecimal : fmt::fixed, storeValues(s, k.own), k.label};
  }
  if (!k.humidity) {
    SetCtrlAttribute(table, tc, attr::numColumns, k.columns);
    leftName = celsius ? "Temperature(oC)" : "Temperature(oF)";
    SetCtrlAttribute(main, mainCtrl::humidityDisplay, attr::dimmed, 1);
  } else {
    // A file of a meter without humidity before this one retitled column 5 and dimmed the humidity.
    SetTableColumnAttribute(table, tc, 5, attr::labelText, k.column5Title);
    SetCtrlAttribute(main, mainCtrl::humidityDisplay, attr::dimmed, 0);
  }
  if (tc3) {
    SetTableColumnAttribute(table, tc, tc3->column, attr::labelText, tc3->title.c_str());
    if (n > 0) {
      SetTableCellRangeAttribute(table, tc, column(tc3->column), attr::cellPrecision, tc3->precision);
      SetTableCellRangeAttribute(table, tc, column(tc3->column), attr::cellNumericFormat, tc3->format);
      SetTableCellRangeVals(table, tc, column(tc3->column), tc3->cells, arrayOrder::rowMajor);
    }
    if (tc3->label) SetCtrlAttribute(main, mainCtrl::thirdDisplay, attr::labelText, tc3->label);
  }

  // Axis names: the right y axis is still the active one.
  SetCtrlAttribute(main, graph, attr::yName, rightName);
  SetCtrlAttribute(main, graph, attr::activeYAxis, axis::left);
  SetCtrlAttribute(main, graph, attr::yName, leftName);
  liveDisplay.yAxisRightName = rightName;
  liveDisplay.yAxisLeftName = leftName;
}
