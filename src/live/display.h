// The display half of a live sample: reading displays, chart points and the data-table
// row, by meter kind and temperature unit; and the chart's time unit.
#pragma once

#include "base/uir.h"  // mainCtrl, tableCtrl
#include "common/fixedstring.h"
#include "core/charttime.h"
#include "core/sample.h"

#include <array>
#include <cstdint>
#include <string>

// Point styles and colours of the three live channels.
namespace livePlot {
constexpr int temperatureStyle = 12, humidityStyle = 5, thirdStyle = 9;
constexpr int temperatureColour = 0x00FF00, humidityColour = 0xFFFF00, thirdColour = 0x0000FF;
}

struct LiveDisplayState {
  double seriesStartTime = 0;
  const char* yAxisLeftName = "Temperature(oC/oF)";
  const char* yAxisRightName = "";
  // The texts last shown in the reading displays.
  FixedString<20> tempText, rhText, co2Text, windText, vocText, coText, hchoText;
};
extern LiveDisplayState liveDisplay;
void resetLiveDisplay();

// What one sample shows, as plain data (no platform call).
struct ThirdChannel {
  int control = 0;           // 32, 30, or 0 for none
  std::string text;
  const char* label = nullptr;  // label of control 32, or null to leave it
  bool dimHumidity = false;
};
std::string temperatureText(double value, char unit);
const char* temperatureColumnTitle(char unit);
std::string humidityText(double value);
ThirdChannel thirdChannelDisplay(int kind, double co2, double windConverted, int windUnit,
                                 double voc, double hcho, double co);
// Which reading displays a kind dims: each kind's own are bright, the others dimmed
// (humidity 34, third channel 32, wind 30, and the frame 28 of the last two).
struct DisplayDims { bool humidity, third, wind, frame; };
DisplayDims displayDims(int kind);
// Left-axis name for a kind and unit letter; null leaves the current name.
const char* leftAxisName(int kind, char unit);
// Right-axis name and precision by kind; null / -1 leave the current ones.
const char* rightAxisName(int kind);
int rightAxisPrecision(int kind);
// Decimals of the data table's temperature column (column 4; set in the resource file).
constexpr int temperatureColumnPrecision = 1;
// Data-table column count and the titles and precisions of columns 5 and 6.
int tableColumnCount(int kind);
struct ColumnSpec { std::string title; int precision = 0; bool present = false; };
ColumnSpec column5(int kind);
ColumnSpec column6(int kind, int windUnit);

// The four display steps of a sample, in the order the tick calls them, each showing the
// sample it is given.
void liveSeriesStart(const LiveSample& sample);
void liveReadingDisplays(const LiveSample& sample);
void liveChartPoints(const LiveSample& sample, double x);
void liveTableRow(const LiveSample& sample, int row);
