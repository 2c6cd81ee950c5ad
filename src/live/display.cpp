#include "live/display.h"

#include "common/utf8.h"
#include "link/reply.h"
#include "live/reading.h"
#include "live/store.h"
#include "live/tick.h"
#include "live/wind.h"
#include "platform/ui/userint.h"
#include "shell/vetra.h"

#include <cstdio>

const std::array<uint8_t, 12> monthDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

LiveDisplayState liveDisplay;
void resetLiveDisplay() { liveDisplay = LiveDisplayState{}; }

namespace {
constexpr uint32_t kSecondsTo2012 = 3534364800u;

// The reading texts hold 20 characters; a longer text (a huge reading) is cut.
constexpr std::size_t kReadingTextCap = 20 + 1;

std::string format(const char* fmt, double v) {
  char buf[kReadingTextCap];
  utf8::formatCut(buf, sizeof buf, fmt, v);
  return buf;
}
std::string format(const char* fmt, double v, const char* s) {
  char buf[kReadingTextCap];
  utf8::formatCut(buf, sizeof buf, fmt, v, s);
  return buf;
}
}  // namespace

// Every fourth year from 2012 is taken as a leap year (true up to 2099). Dates before 2012
// (a clock set back) get the true count from 1970 on, by the same civil calendar. Any
// integers may come in (a record file's row); the sum is formed in 64 bits and reduced
// modulo 2^32, which gives the 32-bit count without an overflow on the way.
ChartTime toChartTime(int year, int month, int day, int hour, int minute, int second) {
  const int m = month >= 1 && month <= 12 ? month : 1;
  int64_t dayOfYear = static_cast<int64_t>(day) - 1;
  for (int i = 0; i < m - 1; ++i) dayOfYear += monthDays[i];
  const int64_t years = static_cast<int64_t>(year) - 2012;
  int64_t leap;
  if (year >= 2012) {
    leap = static_cast<uint8_t>(years / 4 + ((year % 4 == 0 && m <= 2) ? 0 : 1));
  } else {
    // Leap days between the date and 2012-01-01, counted backwards (negative).
    auto leapsBefore = [](int64_t y) { return (y - 1) / 4 - (y - 1) / 100 + (y - 1) / 400; };
    leap = leapsBefore(year) - leapsBefore(2012);
    const bool isLeap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (isLeap && m > 2) leap += 1;
  }
  liveDisplay.startYears = static_cast<int32_t>(years);
  liveDisplay.startDay = static_cast<int32_t>(dayOfYear);
  liveDisplay.startLeapDays = static_cast<uint8_t>(leap);
  const uint64_t days = static_cast<uint64_t>(years) * 365u + static_cast<uint64_t>(dayOfYear) +
                        static_cast<uint64_t>(leap);
  const uint64_t secs = days * 86400u + static_cast<uint64_t>(static_cast<int64_t>(hour)) * 3600u +
                        static_cast<uint64_t>(static_cast<int64_t>(minute)) * 60u +
                        static_cast<uint64_t>(static_cast<int64_t>(second)) + kSecondsTo2012;
  return static_cast<double>(static_cast<uint32_t>(secs));
}

std::string temperatureText(double v, char unit) {
  return format(unit == 'c' ? "%0.1fc" : "%0.1ff", v);
}
const char* temperatureColumnTitle(char unit) { return unit == 'c' ? "Temp.(oC)" : "Temp.(oF)"; }
std::string humidityText(double v) { return format("%0.1f%%", v); }

ThirdChannel thirdChannelDisplay(int kind, double co2, double wind, int unit, double voc,
                                 double hcho, double co) {
  ThirdChannel t;
  switch (kind) {
    case 1: t = {mainCtrl::thirdDisplay, format("%0.0fppm", co2), "CO2", false}; break;
    case 2:
      t = {mainCtrl::windDisplay,
           format(unit == windUnit::bft ? "%0.0f%s" : "%0.1f%s", wind, windUnitName(unit)),
           nullptr, false};
      break;
    case 3: t = {mainCtrl::thirdDisplay, format("%.0fppm", voc), "VOC", false}; break;
    case 6: t = {mainCtrl::thirdDisplay, format("%0.2fppm", hcho), "HCHO", false}; break;
    case 4: t = {mainCtrl::thirdDisplay, format("%0.0fppm", co), "CO", true}; break;
    default: break;
  }
  return t;
}

const char* leftAxisName(int kind, char unit) {
  const bool plain = kind == 0 || kind == 4;
  if (unit == 'c') return plain ? "Temperature(oC)" : "Temperature(oC) Humidity(%)";
  if (unit == 'f') return plain ? "Temperature(oF)" : "Temperature(oF) Humidity(%)";
  return nullptr;
}

const char* rightAxisName(int kind) {
  switch (kind) {
    case 0: return "RH(%)";
    case 1: case 3: case 4: case 6: return "ppm";
    case 2: return "WindSpeed";
    default: return nullptr;
  }
}

int rightAxisPrecision(int kind) {
  switch (kind) {
    case 0: return 1;
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 6: return 2;
    case 4: return 0;
    default: return -1;
  }
}

DisplayDims displayDims(int kind) {
  switch (kind) {
    case 1: case 3: case 6: return {false, false, true, false};
    case 2: return {false, true, false, false};
    case 4: return {true, false, true, false};
    default: return {false, true, true, true};
  }
}

int tableColumnCount(int kind) { return kind == 0 || kind == 4 ? 5 : 6; }

ColumnSpec column5(int kind) {
  return kind == 4 ? ColumnSpec{"CO(ppm)", 0, true} : ColumnSpec{"RH(%)", 1, true};
}

ColumnSpec column6(int kind, int unit) {
  switch (kind) {
    case 1: return {"CO2(ppm)", 0, true};
    case 2: return {std::string("WindSpeed(") + windUnitName(unit) + ")", 1, true};
    case 3: return {"VOC(ppm)", 0, true};
    case 6: return {"HCHO(ppm)", 2, true};
    default: return {};
  }
}

void liveSeriesStart() {
  if (liveTick.firstSample) {
    liveTick.firstSample = 0;
    liveStore.tableGrows = 1;
    DeleteTableRows(panels.tablePanel, tableCtrl::table, 1, -1);
  }
  DeleteGraphPlot(panels.mainPanel, mainCtrl::chart, -1, 0);
  const auto& s = liveSample;
  liveDisplay.seriesStartTime = toChartTime(s.sampleYear, s.sampleMonth, s.sampleDay,
                                            s.sampleHour, s.sampleMinute, s.sampleSecond);
  SetCtrlAttribute(panels.mainPanel, mainCtrl::chart, attr::activeXAxis, axis::bottom);
  SetCtrlAttribute(panels.mainPanel, mainCtrl::chart, attr::xAxisOffset, liveDisplay.seriesStartTime);
}

void liveReadingDisplays() {
  const int p = panels.mainPanel;
  auto& r = liveReading;
  auto& d = liveDisplay;
  d.tempText = temperatureText(r.liveTemperature, r.liveTempUnit);
  SetCtrlVal(p, mainCtrl::temperatureDisplay, d.tempText.c_str());
  SetTableColumnAttribute(panels.tablePanel, tableCtrl::table, 4, attr::labelText,
                          temperatureColumnTitle(r.liveTempUnit));
  if (liveReading.meterKind != 4) {
    d.rhText = humidityText(r.liveHumidity);
    SetCtrlVal(p, mainCtrl::humidityDisplay, d.rhText.c_str());
  }
  if (liveReading.meterKind == 2) r.liveWindSpeed = convertWindSpeed(r.liveWindSpeedMs, r.liveWindUnit);
  const ThirdChannel t = thirdChannelDisplay(liveReading.meterKind, r.liveCo2, r.liveWindSpeed, r.liveWindUnit,
                                             r.liveVoc, r.liveHcho, r.liveCo);
  // Every display is set for the kind, so none stays as an earlier meter left it.
  const DisplayDims dims = displayDims(liveReading.meterKind);
  SetCtrlAttribute(p, mainCtrl::humidityDisplay, attr::dimmed, dims.humidity ? 1 : 0);
  SetCtrlAttribute(p, mainCtrl::thirdDisplay, attr::dimmed, dims.third ? 1 : 0);
  SetCtrlAttribute(p, mainCtrl::windDisplay, attr::dimmed, dims.wind ? 1 : 0);
  SetCtrlAttribute(p, mainCtrl::thirdDimmer, attr::dimmed, dims.frame ? 1 : 0);
  if (t.control == 0) return;
  switch (liveReading.meterKind) {
    case 1: d.co2Text = t.text; break;
    case 2: d.windText = t.text; break;
    case 3: d.vocText = t.text; break;
    case 6: d.hchoText = t.text; break;
    case 4: d.coText = t.text; break;
    default: break;
  }
  SetCtrlVal(p, t.control, t.text);
  if (t.label) SetCtrlAttribute(p, t.control, attr::labelText, t.label);
}

void liveChartPoints(double x) {
  const int p = panels.mainPanel, g = mainCtrl::chart;
  const auto& r = liveReading;
  SetCtrlAttribute(p, g, attr::activeXAxis, axis::top);
  SetCtrlAttribute(p, g, attr::activeYAxis, axis::left);
  SetCtrlAttribute(p, g, attr::yPrecision, 1);
  if (const char* name = leftAxisName(liveReading.meterKind, r.liveTempUnit)) liveDisplay.yAxisLeftName = name;
  if (liveReading.meterKind != 0 && liveReading.meterKind != 4)
    PlotPoint(p, g, x, r.liveHumidity, livePlot::humidityStyle, livePlot::humidityColour);
  SetCtrlAttribute(p, g, attr::activeYAxis, axis::left);
  SetCtrlAttribute(p, g, attr::yName, liveDisplay.yAxisLeftName);
  SetCtrlAttribute(p, g, attr::activeXAxis, axis::bottom);
  SetCtrlAttribute(p, g, attr::xAxisGain, static_cast<double>(meterState.eSampleRate));
  PlotPoint(p, g, x, r.liveTemperature, livePlot::temperatureStyle, livePlot::temperatureColour);
  SetCtrlAttribute(p, g, attr::activeYAxis, axis::right);
  if (const char* name = rightAxisName(liveReading.meterKind)) liveDisplay.yAxisRightName = name;
  SetCtrlAttribute(p, g, attr::yName, liveDisplay.yAxisRightName);
  if (const int prec = rightAxisPrecision(liveReading.meterKind); prec >= 0)
    SetCtrlAttribute(p, g, attr::yPrecision, prec);
  double value = 0;
  switch (liveReading.meterKind) {
    case 0: value = r.liveHumidity; break;
    case 1: value = r.liveCo2; break;
    case 2: value = r.liveWindSpeed; break;
    case 3: value = r.liveVoc; break;
    case 6: value = r.liveHcho; break;
    case 4: value = r.liveCo; break;
    default: return;
  }
  PlotPoint(p, g, x, value, livePlot::thirdStyle, livePlot::thirdColour);
}

void liveTableRow(int row) {
  const int p = panels.tablePanel, t = tableCtrl::table;
  const auto& r = liveReading;
  if (liveStore.tableGrows) InsertTableRows(p, t, -1, 1, -1);
  SetTableCellVal(p, t, MakePoint(1, row), row);
  SetTableCellVal(p, t, MakePoint(2, row), liveSample.dateText.c_str());
  SetTableCellVal(p, t, MakePoint(3, row), liveSample.timeText.c_str());
  SetTableCellVal(p, t, MakePoint(4, row), r.liveTemperature);
  SetCtrlAttribute(p, t, attr::numColumns, tableColumnCount(liveReading.meterKind));
  const ColumnSpec c5 = column5(liveReading.meterKind);
  SetTableColumnAttribute(p, t, 5, attr::labelText, c5.title.c_str());
  SetTableCellAttribute(p, t, MakePoint(5, row), attr::cellPrecision, c5.precision);
  SetTableCellAttribute(p, t, MakePoint(5, row), attr::cellNumericFormat, fmt::fixed);
  SetTableCellVal(p, t, MakePoint(5, row), liveReading.meterKind == 4 ? r.liveCo : r.liveHumidity);
  const ColumnSpec c6 = column6(liveReading.meterKind, r.liveWindUnit);
  if (!c6.present) return;
  double v = 0;
  switch (liveReading.meterKind) {
    case 1: v = r.liveCo2; break;
    case 2: v = r.liveWindSpeed; break;
    case 3: v = r.liveVoc; break;
    case 6: v = r.liveHcho; break;
    default: break;
  }
  SetTableColumnAttribute(p, t, 6, attr::labelText, c6.title.c_str());
  SetTableCellAttribute(p, t, MakePoint(6, row), attr::cellPrecision, c6.precision);
  SetTableCellAttribute(p, t, MakePoint(6, row), attr::cellNumericFormat, fmt::fixed);
  SetTableCellVal(p, t, MakePoint(6, row), v);
}
