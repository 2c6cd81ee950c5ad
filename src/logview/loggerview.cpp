// The logger chart and the data-table window.
#include "logview/loggerview.h"

#include "base/clock.h"
#include "base/handles.h"
#include "base/hooks.h"
#include "base/local.h"
#include "base/tablesource.h"
#include "base/uir.h"
#include "common/numeric.h"
#include "link/link.h"
#include "link/logger.h"
#include "link/reply.h"
#include "platform/clock/utility.h"
#include "platform/ui/userint.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>

LoggerView loggerView;
LoggerTableColumns loggerTableColumns;

namespace {


// Table columns, from 1.
namespace col {
constexpr int number = 1, date = 2, time = 3, temperature = 4, humidity = 5;
}
constexpr int kHumidityColumns = 5;  // the column count for a temperature and humidity logger
constexpr LoggerClass kHumidityClass = 2;

// The logger curves: the graph's own style numbers (a line through points drawn as empty
// circles), solid for the first channel, dashed for the second.
constexpr int kCurveStyle = 1;
constexpr int kCurvePoint = pointStyle::emptyCircle;
constexpr int kTemperatureColour = 0x00FF00, kTemperatureLabel = 0x008000;
constexpr int kHumidityColour = 0xFFFF00, kHumidityLabel = 0x808000;
constexpr const char* kLabelFont = "NIDialog";
constexpr const char* kDownloadTitle = "Logger download";

// 1900-01-01 to 2010-01-01 in seconds: a cRtc plus this is a chart time.
constexpr uint32_t kChartTimeOfCRtcZero = 3471292800u;

// Records held, as a count every array of the store and of the table can take.
int32_t recordsHeld() {
  if (!loggerStore.allocated()) return 0;
  return std::clamp<int32_t>(getLoggerCount(), 0, static_cast<int32_t>(loggerLimits::slots));
}

int32_t viewFirstSlot() {
  return std::clamp<int32_t>(loggerView.viewStart, 0, static_cast<int32_t>(loggerLimits::slots));
}

int graphAttr(int attribute, int value) {
  return SetCtrlAttribute(panels.mainPanel, mainCtrl::chart, attribute, value);
}

bool humidityClass() { return meterState.eDeviceId == kHumidityClass; }

// The text colour of a value by its limits: low wins over high, black when neither holds.
int32_t cellColour(double v, double high, int32_t highColour, double low, int32_t lowColour) {
  int32_t c = colour::black;
  if (v >= high) c = highColour;
  if (v <= low) c = lowColour;
  return c;
}

// Colours one column: black as a range, then each cell that is not black on its own.
void colourColumn(int column, int32_t rows, const float* values, double high, int32_t highColour,
                  double low, int32_t lowColour) {
  const int tp = panels.tablePanel;
  SetTableCellRangeAttribute(tp, tableCtrl::table, MakeRect(1, column, rows, 1), attr::textColor,
                             colour::black);
  for (int32_t i = 0; i < rows; ++i) {
    int32_t c = cellColour(values[i], high, highColour, low, lowColour);
    if (c != colour::black)
      SetTableCellAttribute(tp, tableCtrl::table, MakePoint(column, i + 1), attr::textColor, c);
  }
}

// A float column's values go into the table as the decimals they stand for (70.70002, not
// 70.70001983642578), so that a workbook or any other reader gets no float noise.
double tableNumber(float v) { return shortestDecimalOf(v); }
double tableNumber(int32_t v) { return v; }

template <class T>
void fillNumericColumn(int column, int32_t rows, const T* values) {
  auto& scratch = loggerTableColumns.rangeValues;
  for (int32_t i = 0; i < rows; ++i) scratch[static_cast<std::size_t>(i)] = tableNumber(values[i]);
  SetTableCellRangeVals(panels.tablePanel, tableCtrl::table, MakeRect(1, column, rows, 1), scratch.data(),
                        arrayOrder::rowMajor);
}

}  // namespace

void resetLoggerView() { loggerView = LoggerView{}; }

// ---------------------------------------------------------------------------------------
// Drawing.

void resetChartView() {
  loggerView.viewStart = 0;
  loggerView.viewLength = 8000;
}

void setChartTimeAxis() {
  const int p = panels.mainPanel;
  graphAttr(attr::activeXAxis, axis::bottom);
  graphAttr(attr::xAxisVisibleTop, 1);
  const auto times = loggerStore.times();
  const uint32_t first = times.empty() ? 0u : times[0];
  // Unsigned arithmetic wraps modulo 2^32, as the chart time does after 2036.
  const uint32_t chartTime = first + kChartTimeOfCRtcZero;
  SetCtrlAttribute(p, mainCtrl::chart, attr::xAxisOffset, static_cast<double>(chartTime));
  SetCtrlAttribute(p, mainCtrl::chart, attr::xAxisGain, static_cast<double>(meterState.eSampleRate));
}

void plotLoggerRecords() {
  const int p = panels.mainPanel;
  resetChartView();
  setChartTimeAxis();
  const int32_t start = viewFirstSlot();
  const auto first = loggerStore.firstChannel();
  const float labelHeight =
      static_cast<std::size_t>(start) < first.size() ? static_cast<float>(first[static_cast<std::size_t>(start)]) : 0.0f;
  checkUnitChar(meterState.eUnit);
  DeleteGraphPlot(p, mainCtrl::chart, plotAll::all, refresh::delayedDraw);

  const int32_t count = std::min(recordsHeld(), static_cast<int32_t>(first.size()) - start);
  if ((meterState.eSampleSensor & sensorBit::temperature) != 0 && count > 0) {
    PlotY(p, mainCtrl::chart, first.data() + start, count, dataType::doubleT, kCurveStyle, kCurvePoint,
          lineStyle::solid, 1, kTemperatureColour);
    PlotText(p, mainCtrl::chart, 0.0, labelHeight, languageTexts.wTemperature.c_str(), kLabelFont,
             kTemperatureLabel, colour::transparent);
  }
  if ((meterState.eSampleSensor & sensorBit::humidity) != 0) plotLoggerHumidity();
  loggerView.loggerTableStale = 1;
  callHook(moduleHooks.showCursorValues);
  // A download that completes while the window is open is listed at once. An empty store
  // leaves the table to whatever another view put there.
  if (count > 0) fillLoggerTable();
}

void plotLoggerHumidity() {
  const int p = panels.mainPanel;
  resetChartView();
  const int32_t start = viewFirstSlot();
  const auto second = loggerStore.secondChannel();
  const float labelHeight = static_cast<std::size_t>(start) < second.size()
                                ? static_cast<float>(second[static_cast<std::size_t>(start)])
                                : 0.0f;
  graphAttr(attr::activeXAxis, axis::top);
  graphAttr(attr::activeYAxis, axis::right);
  graphAttr(attr::xAxisVisibleTop, 1);
  // The second channel has room for 16,000 slots only.
  const int32_t count = std::min(recordsHeld(), static_cast<int32_t>(second.size()) - start);
  if (count > 0) {
    PlotY(p, mainCtrl::chart, second.data() + start, count, dataType::doubleT, kCurveStyle, kCurvePoint,
          lineStyle::dash, 1, kHumidityColour);
    PlotText(p, mainCtrl::chart, 0.0, labelHeight, languageTexts.wHumidity.c_str(), kLabelFont,
             kHumidityLabel, colour::transparent);
  }
  graphAttr(attr::activeXAxis, axis::bottom);
  graphAttr(attr::activeYAxis, axis::left);
  loggerView.loggerTableStale = 1;
}

void setupLoggerChartAxes() {
  switch (meterState.eDeviceId) {
    case 1:  // temperature only: the right axis has no name
      graphAttr(attr::activeYAxis, axis::right);
      SetCtrlAttribute(panels.mainPanel, mainCtrl::chart, attr::yName, "");
      graphAttr(attr::activeYAxis, axis::left);
      break;
    case 2:  // temperature and humidity: humidity on the top and right axes
      graphAttr(attr::activeYAxis, axis::right);
      graphAttr(attr::yAxisVisibleRight, 1);
      graphAttr(attr::activeXAxis, axis::top);
      graphAttr(attr::xAxisVisibleTop, 1);
      graphAttr(attr::activeYAxis, axis::left);
      graphAttr(attr::activeXAxis, axis::bottom);
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------
// The logger's replies.

void showLoggerId() {
  std::array<char, 40> text{};
  std::snprintf(text.data(), text.size(), "ID1=%s", meterState.eId.c_str());
  SetCtrlVal(panels.mainPanel, mainCtrl::idText, text.data());
}

void showLoggerSettings() {
  const char* unitWord = imperialUnit(meterState.eUnit) ? "Imperial(oF)" : "Metric(oC)";
  const char* channelWord = "";
  switch (meterState.eSampleSensor) {
    case 1: channelWord = "(Temperature) "; break;
    case 2: channelWord = "(Humidity) "; break;
    case 3: channelWord = "(Temperature + Humidity) "; break;
    default: break;
  }
  // The length counts channel values; the line counts records.
  const int32_t records = recordsOfLength(meterState.eLength, meterState.eSampleSensor);
  std::array<char, 256> line{};
  std::snprintf(line.data(), line.size(), "%d %s %s, %s = %d sec., %s = %s",
                static_cast<int>(records), languageTexts.wRecords.c_str(), channelWord,
                languageTexts.wRate.c_str(), static_cast<int>(meterState.eSampleRate),
                languageTexts.wUnit.c_str(), unitWord);
  SetCtrlVal(panels.mainPanel, mainCtrl::settingsText, line.data());
  traceMessage(channelWord);
}

void showCompleteDownload() {
  plotLoggerRecords();
  const int32_t held = loggerDownload.records, kept = getLoggerCount();
  if (held <= kept) return;
  std::array<char, 160> text{};
  std::snprintf(text.data(), text.size(), "The logger held %d records; the first %d were kept.",
                static_cast<int>(held), static_cast<int>(kept));
  ShowMessagePopup(kDownloadTitle, text.data());
}

void showStoppedDownload() {
  plotLoggerRecords();
  const int32_t received = loggerDownload.records, announced = announcedRecords();
  std::array<char, 160> text{};
  if (announced > 0)
    std::snprintf(text.data(), text.size(), "The download stopped after %d of %d records.",
                  static_cast<int>(received), static_cast<int>(announced));
  else if (received > 0)  // the logger did not say how many it holds
    std::snprintf(text.data(), text.size(), "The download stopped after %d records.", static_cast<int>(received));
  else
    return;  // nothing announced, nothing came
  ShowMessagePopup(kDownloadTitle, text.data());
}

void lightRealTimeLed() { SetCtrlVal(panels.mainPanel, mainCtrl::realTimeLed, 1); }

void showRealTimeValue(double t, double rh, bool stored) {
  const int main = panels.mainPanel;
  std::array<char, 32> text{};
  auto showReadings = [&] {
    SetCtrlVal(main, mainCtrl::sampleDate, DateStr());
    SetCtrlVal(main, mainCtrl::sampleTime, TimeStr());
    std::snprintf(text.data(), text.size(), "%04.1f", t);
    SetCtrlVal(main, mainCtrl::temperatureDisplay, text.data());
    std::snprintf(text.data(), text.size(), "%03.1f", rh);
    SetCtrlVal(main, mainCtrl::humidityDisplay, text.data());
  };
  if (!stored) {  // the store is full: show the value, keep the chart and the table as they are
    showReadings();
    return;
  }

  const int32_t c = loggerStore.loggerCount;  // the value's record number, from 1
  if (c == 1) DeleteGraphPlot(main, mainCtrl::chart, plotAll::all, refresh::delayedDraw);
  if (c % 100 == 1) {
    resetChartView();
    setChartTimeAxis();
    checkUnitChar(meterState.eUnit);
    SetCtrlAttribute(main, mainCtrl::chart, attr::activeXAxis, axis::top);
    SetCtrlAttribute(main, mainCtrl::chart, attr::activeYAxis, axis::right);
    // An unseen point that stretches the x range to the next hundred.
    PlotPoint(main, mainCtrl::chart, (c / 100) * 100 + 100, rh, pointStyle::emptyCircle, colour::transparent);
    SetCtrlAttribute(main, mainCtrl::chart, attr::activeXAxis, axis::bottom);
    SetCtrlAttribute(main, mainCtrl::chart, attr::activeYAxis, axis::left);
  }
  showReadings();
  PlotPoint(main, mainCtrl::chart, c, t, pointStyle::emptyCircle, colour::green);
  SetCtrlAttribute(main, mainCtrl::chart, attr::activeXAxis, axis::top);
  SetCtrlAttribute(main, mainCtrl::chart, attr::activeYAxis, axis::right);
  PlotPoint(main, mainCtrl::chart, c, rh, pointStyle::emptyCircle, colour::yellow);
  SetCtrlAttribute(main, mainCtrl::chart, attr::activeXAxis, axis::bottom);
  SetCtrlAttribute(main, mainCtrl::chart, attr::activeYAxis, axis::left);

  loggerView.loggerTableStale = 1;
  fillLoggerTable();
}

// ---------------------------------------------------------------------------------------
// Data table.

void setupLoggerTableColumns() {
  if (humidityClass()) SetCtrlAttribute(panels.tablePanel, tableCtrl::table, attr::numColumns, kHumidityColumns);
}

void fillLoggerTable() {
  LoggerView& v = loggerView;
  if (v.tableWindowOpen == 0 || v.loggerTableStale == 0) return;
  v.loggerTableStale = 0;

  const int tp = panels.tablePanel;
  DeleteTableRows(tp, tableCtrl::table, 1, -1);
  tableHoldsLoggerRecords();
  const int32_t count = recordsHeld();
  if (count == 0) return;  // an empty store leaves an empty table
  InsertTableRows(tp, tableCtrl::table, -1, count, -1);

  LoggerTableColumns& t = loggerTableColumns;
  const auto times = loggerStore.times();
  const auto first = loggerStore.firstChannel();
  const auto second = loggerStore.secondChannel();
  // Only the channels the records carry have values: a temperature-only logger has no
  // humidity (its later records' temperatures lie in the humidity's room), a
  // humidity-only logger no temperature.
  const bool withTemperature = storeHasTemperature();
  const bool withHumidity = humidityClass();
  const int32_t humidityRows = withHumidity ? std::min(count, storedHumidityRecords()) : 0;
  for (int32_t i = 0; i < count; ++i) {
    const auto k = static_cast<std::size_t>(i);
    t.loggerTblNo[k] = i + 1;
    cRtc2Rtc(times[k], t.loggerTblDateText[k], t.loggerTblTimeText[k]);
    t.loggerTblDatePtr[k] = t.loggerTblDateText[k].data();
    t.loggerTblTimePtr[k] = t.loggerTblTimeText[k].data();
    if (withTemperature) t.loggerTblTemperature[k] = static_cast<float>(first[k]);
    if (i < humidityRows) t.loggerTblHumidity[k] = static_cast<float>(second[k]);
  }

  setupLoggerTableColumns();  // the window may have opened before the identity came
  SetTableColumnAttribute(tp, tableCtrl::table, col::temperature, attr::labelText,
                          imperialUnit(meterState.eUnit) ? "Temp.(oF)" : "Temp.(oC)");
  if (withHumidity) SetTableColumnAttribute(tp, tableCtrl::table, col::humidity, attr::labelText, "RH(%)");
  if (withTemperature)
    colourColumn(col::temperature, count, t.loggerTblTemperature.data(), v.tempHighLimit,
                 v.tempHighColour, v.tempLowLimit, v.tempLowColour);
  if (humidityRows > 0)
    colourColumn(col::humidity, humidityRows, t.loggerTblHumidity.data(), v.rhHighLimit,
                 v.rhHighColour, v.rhLowLimit, v.rhLowColour);

  // Null cells read as empty texts; an all-null table is zero memory, where one of
  // pointers to "" would be 32,000 relocations at every start of the program.
  static const std::array<const char*, LoggerTableColumns::rows> blanks{};
  auto blankCells = [&](int column, int32_t from, int32_t rows) {
    if (rows > 0)
      SetTableCellRangeVals(tp, tableCtrl::table, MakeRect(from + 1, column, rows, 1), blanks.data(),
                            arrayOrder::rowMajor);
  };
  fillNumericColumn(col::number, count, t.loggerTblNo.data());
  SetTableCellRangeVals(tp, tableCtrl::table, MakeRect(1, col::date, count, 1), t.loggerTblDatePtr.data(),
                        arrayOrder::rowMajor);
  SetTableCellRangeVals(tp, tableCtrl::table, MakeRect(1, col::time, count, 1), t.loggerTblTimePtr.data(),
                        arrayOrder::rowMajor);
  if (withTemperature) fillNumericColumn(col::temperature, count, t.loggerTblTemperature.data());
  else blankCells(col::temperature, 0, count);
  if (withHumidity) {
    if (humidityRows > 0) fillNumericColumn(col::humidity, humidityRows, t.loggerTblHumidity.data());
    blankCells(col::humidity, humidityRows, count - humidityRows);  // records without humidity
  }
  // Columns the logger has no values for (a live layout's) stay empty, not 0.0.
  int columns = 0;
  GetCtrlAttribute(tp, tableCtrl::table, attr::numColumns, &columns);
  for (int c = withHumidity ? col::humidity + 1 : col::humidity; c <= columns; ++c) blankCells(c, 0, count);
}

// ---------------------------------------------------------------------------------------
// Callbacks.

int cEndCallBack(int, int, int event, void*, int, int) {
  if (event != evt::commit) return 0;
  pendingCommands.pendingStop = 1;  // Q goes out at the next tick
  endLoggerDownload();
  plotLoggerRecords();
  traceMessage(languageTexts.warn5.c_str());
  return 0;
}

int cDataTableCallBack(int, int, int event, void*, int, int) {
  if (event != evt::commit) return 0;
  loggerView.tableWindowOpen = 1;
  localTableWindow();
  DisplayPanel(panels.tablePanel);
  setupLoggerTableColumns();
  fillLoggerTable();
  return 0;
}

int pTableCallBack(int panel, int event, void*, int eventData1, int) {
  switch (event) {
    case evt::keyPress:
      if (eventData1 == key::savePng) callHook(moduleHooks.savePanelPng, panel);
      break;
    case evt::close:
      loggerView.tableWindowOpen = 0;
      HidePanel(panels.tablePanel);
      break;
    default:
      break;
  }
  return 0;
}

int cTableExitCallBack(int, int, int event, void*, int, int) {
  if (event != evt::commit) return 0;
  loggerView.tableWindowOpen = 0;
  HidePanel(panels.tablePanel);
  return 0;
}

int cTablePrintCallBack(int, int, int event, void*, int, int) {
  if (event != evt::commit) return 0;
  callHook(moduleHooks.printLoggerTable);
  return 0;
}

// No-op on purpose: the window's Process control has no job.
int cTableProcessCallBack(int, int, int, void*, int, int) { return 0; }
