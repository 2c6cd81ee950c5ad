/*
 * Turns one live sample into the main panel's read-outs, chart points and table rows, all chosen
 * by the meter kind's entry from kindInfo. The formatting helpers build the texts, and the kind
 * queries give the controls, dims, axis names and column specs. liveSeriesStart clears the chart
 * and, on the first sample, the table. liveReadingDisplays, liveChartPoints and liveTableRow then
 * show the sample. liveDisplay keeps the last texts and axis names, so an axis keeps its name when
 * a kind supplies none.
 */
#include "live/display.h"

#include "base/handles.h"
#include "common/utf8.h"
#include "core/kinds.h"
#include "core/store.h"
#include "core/wind.h"
#include "link/reply.h"
#include "platform/ui/userint.h"

#include <cstdio>

LiveDisplayState liveDisplay;
void resetLiveDisplay() { liveDisplay = LiveDisplayState{}; }

namespace {
// The reading texts hold 20 characters; a longer text (a huge reading) is cut.
constexpr std::size_t kReadingTextCap = 20 + 1;

// Two overloads: one value, or a value followed by a string.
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

std::string temperatureText(double v, char unit) {
  return format(unit == 'c' ? "%0.1fc" : "%0.1ff", v);
}
// Same rule as the text: anything but 'c' is titled in Fahrenheit.
const char* temperatureColumnTitle(char unit) { return unit == 'c' ? "Temp.(oC)" : "Temp.(oF)"; }
std::string humidityText(double v) { return format("%0.1f%%", v); }

// Kinds whose own channel is none or humidity get t back as default-constructed, with no text,
// control or label set.
ThirdChannel thirdChannelDisplay(int kind, double co2, double wind, int unit, double voc,
                                 double hcho, double co) {
  const MeterKindInfo& k = kindInfo(kind);
  ThirdChannel t;
  switch (k.own) {
    case Channel::none:
    case Channel::humidity: return t;
    case Channel::wind:
      // Beaufort is shown as a whole number and other units with one decimal, so 3.46 shows as "3"
      // in bft and as "3.5" otherwise.
      t.text = format(unit == windUnit::bft ? "%0.0f%s" : "%0.1f%s", wind, windUnitName(unit));
      break;
    case Channel::co2: t.text = format(k.displayForm, co2); break;
    case Channel::voc: t.text = format(k.displayForm, voc); break;
    case Channel::hcho: t.text = format(k.displayForm, hcho); break;
    case Channel::co: t.text = format(k.displayForm, co); break;
  }
  // The wind display is used only for wind kinds; every other kind writes to the third display.
  t.control = k.display == OwnDisplay::wind ? mainCtrl::windDisplay : mainCtrl::thirdDisplay;
  t.label = k.label;
  t.dimHumidity = !k.humidity;
  return t;
}

// Humidity is named on the left axis only when the kind plots it there. Any unit other than 'c' or
// 'f' gives nullptr, and liveChartPoints then keeps the previous name.
const char* leftAxisName(int kind, char unit) {
  const bool plain = !humidityOnLeftAxis(kindInfo(kind));
  if (unit == 'c') return plain ? "Temperature(oC)" : "Temperature(oC) Humidity(%)";
  if (unit == 'f') return plain ? "Temperature(oF)" : "Temperature(oF) Humidity(%)";
  return nullptr;
}

const char* rightAxisName(int kind) { return kindInfo(kind).rightAxisName; }

// A negative value means the right axis keeps its precision (see liveChartPoints).
int rightAxisPrecision(int kind) { return kindInfo(kind).rightAxisPrecision; }

DisplayDims displayDims(int kind) {
  const MeterKindInfo& k = kindInfo(kind);
  // In order: humidity is dimmed when the kind has none, third and wind are dimmed unless they are
  // the kind's display, and the frame is dimmed only when the kind has no own display.
  return {!k.humidity, k.display != OwnDisplay::third, k.display != OwnDisplay::wind, k.display == OwnDisplay::none};
}

int tableColumnCount(int kind) { return kindInfo(kind).columns; }

// Column 5 is always present.
ColumnSpec column5(int kind) {
  const MeterKindInfo& k = kindInfo(kind);
  return {k.column5Title, k.column5Precision, true};
}

ColumnSpec column6(int kind, int unit) {
  const MeterKindInfo& k = kindInfo(kind);
  if (k.column6 == Channel::none) return {};
  // A kind without its own title gets one built from the unit, "WindSpeed(" + unit name + ")".
  const std::string title = k.column6Title ? k.column6Title : std::string("WindSpeed(") + windUnitName(unit) + ")";
  return {title, k.column6Precision, true};
}

// Only the first sample clears the table and lets it grow. Every call clears the chart's plots and
// puts the series start on the bottom axis's offset.
void liveSeriesStart(const LiveSample& r) {
  if (liveTick.firstSample) {
    liveTick.firstSample = 0;
    liveStore.tableGrows = 1;
    DeleteTableRows(panels.tablePanel, tableCtrl::table, 1, -1);
  }
  DeleteGraphPlot(panels.mainPanel, mainCtrl::chart, -1, 0);
  const SampleStamp& s = r.stamp;
  liveDisplay.seriesStartTime = toChartTime(s.year, s.month, s.day, s.hour, s.minute, s.second);
  SetCtrlAttribute(panels.mainPanel, mainCtrl::chart, attr::activeXAxis, axis::bottom);
  SetCtrlAttribute(panels.mainPanel, mainCtrl::chart, attr::xAxisOffset, liveDisplay.seriesStartTime);
}

void liveReadingDisplays(const LiveSample& r) {
  const int p = panels.mainPanel;
  auto& d = liveDisplay;
  d.tempText = temperatureText(r.liveTemperature, r.liveTempUnit);
  SetCtrlVal(p, mainCtrl::temperatureDisplay, d.tempText.c_str());
  // The column 4 title follows each sample's unit.
  SetTableColumnAttribute(panels.tablePanel, tableCtrl::table, 4, attr::labelText,
                          temperatureColumnTitle(r.liveTempUnit));
  const MeterKindInfo& k = kindInfo(r.meterKind);
  // Kinds without humidity keep the old humidity text, but the dims below grey it out.
  if (k.humidity) {
    d.rhText = humidityText(r.liveHumidity);
    SetCtrlVal(p, mainCtrl::humidityDisplay, d.rhText.c_str());
  }
  const ThirdChannel t = thirdChannelDisplay(r.meterKind, r.liveCo2, r.liveWindSpeed, r.liveWindUnit,
                                             r.liveVoc, r.liveHcho, r.liveCo);
  // Every display is set for the kind, so none stays as an earlier meter left it.
  const DisplayDims dims = displayDims(r.meterKind);
  SetCtrlAttribute(p, mainCtrl::humidityDisplay, attr::dimmed, dims.humidity ? 1 : 0);
  SetCtrlAttribute(p, mainCtrl::thirdDisplay, attr::dimmed, dims.third ? 1 : 0);
  SetCtrlAttribute(p, mainCtrl::windDisplay, attr::dimmed, dims.wind ? 1 : 0);
  SetCtrlAttribute(p, mainCtrl::thirdDimmer, attr::dimmed, dims.frame ? 1 : 0);
  // A kind without its own channel stops here, after its dims are set.
  if (t.control == 0) return;
  switch (k.own) {
    case Channel::co2: d.co2Text = t.text; break;
    case Channel::wind: d.windText = t.text; break;
    case Channel::voc: d.vocText = t.text; break;
    case Channel::hcho: d.hchoText = t.text; break;
    case Channel::co: d.coText = t.text; break;
    case Channel::none:
    case Channel::humidity: break;
  }
  SetCtrlVal(p, t.control, t.text);
  if (t.label) SetCtrlAttribute(p, t.control, attr::labelText, t.label);
}

void liveChartPoints(const LiveSample& r, double x) {
  const int p = panels.mainPanel, g = mainCtrl::chart;
  // Humidity is plotted on the top X and left Y axes, temperature on the bottom X axis, and the
  // third channel on the right Y axis.
  SetCtrlAttribute(p, g, attr::activeXAxis, axis::top);
  SetCtrlAttribute(p, g, attr::activeYAxis, axis::left);
  SetCtrlAttribute(p, g, attr::yPrecision, 1);
  // A null name keeps the name from the previous sample.
  if (const char* name = leftAxisName(r.meterKind, r.liveTempUnit)) liveDisplay.yAxisLeftName = name;
  const MeterKindInfo& k = kindInfo(r.meterKind);
  if (humidityOnLeftAxis(k))
    PlotPoint(p, g, x, r.liveHumidity, livePlot::humidityStyle, livePlot::humidityColour);
  SetCtrlAttribute(p, g, attr::activeYAxis, axis::left);
  SetCtrlAttribute(p, g, attr::yName, liveDisplay.yAxisLeftName);
  SetCtrlAttribute(p, g, attr::activeXAxis, axis::bottom);
  // The bottom axis's gain is the meter's sample rate as a double.
  SetCtrlAttribute(p, g, attr::xAxisGain, static_cast<double>(meterState.eSampleRate));
  PlotPoint(p, g, x, r.liveTemperature, livePlot::temperatureStyle, livePlot::temperatureColour);
  SetCtrlAttribute(p, g, attr::activeYAxis, axis::right);
  if (const char* name = rightAxisName(r.meterKind)) liveDisplay.yAxisRightName = name;
  SetCtrlAttribute(p, g, attr::yName, liveDisplay.yAxisRightName);
  if (const int prec = rightAxisPrecision(r.meterKind); prec >= 0)
    SetCtrlAttribute(p, g, attr::yPrecision, prec);
  // The right axis is still named and given its precision when the kind plots nothing there.
  if (k.right == Channel::none) return;
  PlotPoint(p, g, x, liveValue(r, k.right), livePlot::thirdStyle, livePlot::thirdColour);
}

void liveTableRow(const LiveSample& r, int row) {
  const int p = panels.tablePanel, t = tableCtrl::table;
  // A row is appended only while the table grows; otherwise the row must already exist.
  if (liveStore.tableGrows) InsertTableRows(p, t, -1, 1, -1);
  SetTableCellVal(p, t, MakePoint(1, row), row);
  SetTableCellVal(p, t, MakePoint(2, row), r.dateText.c_str());
  SetTableCellVal(p, t, MakePoint(3, row), r.timeText.c_str());
  SetTableCellVal(p, t, MakePoint(4, row), r.liveTemperature);
  // The column count is set again for each row, following the sample's kind.
  SetCtrlAttribute(p, t, attr::numColumns, tableColumnCount(r.meterKind));
  const ColumnSpec c5 = column5(r.meterKind);
  SetTableColumnAttribute(p, t, 5, attr::labelText, c5.title.c_str());
  SetTableCellAttribute(p, t, MakePoint(5, row), attr::cellPrecision, c5.precision);
  SetTableCellAttribute(p, t, MakePoint(5, row), attr::cellNumericFormat, fmt::fixed);
  const MeterKindInfo& k = kindInfo(r.meterKind);
  SetTableCellVal(p, t, MakePoint(5, row), liveValue(r, k.column5));
  const ColumnSpec c6 = column6(r.meterKind, r.liveWindUnit);
  // Column 6 is filled only when the kind has one.
  if (!c6.present) return;
  const double v = liveValue(r, k.column6);
  SetTableColumnAttribute(p, t, 6, attr::labelText, c6.title.c_str());
  SetTableCellAttribute(p, t, MakePoint(6, row), attr::cellPrecision, c6.precision);
  SetTableCellAttribute(p, t, MakePoint(6, row), attr::cellNumericFormat, fmt::fixed);
  SetTableCellVal(p, t, MakePoint(6, row), v);
}
