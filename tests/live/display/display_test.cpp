// The live display: chart times (the listed values, the wrap after 2036 and dates before
// 2012), and what one sample of every meter kind shows on the real main panel and data
// table: reading texts, labels, dimming, axis names and precisions, plotted channels,
// column counts, titles and precisions.
#include "live/display.h"

#include "../../support/vetra_fixture.h"

#include <ostream>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// Each expected value counts seconds from 1900-01-01 00:00:00, since that date gives 0 below. From
// 2012-01-01 to 2012-03-01 is 31 + 29 days, so 60 × 86400 = 5184000 seconds, which is the gap
// between the first and third rows. At 2036-02-07 06:28:15 the count reaches 4294967295, the
// largest 32-bit value. One second more would be 2^32, which wraps to 0.
TEST(ChartTime, ListedValuesAndTheWrap) {
  const struct { int y, mo, d, h, mi, s; double expected; } cases[] = {
      {2012, 1, 1, 0, 0, 0, 3534364800.0},
      {2012, 2, 29, 23, 59, 59, 3539548799.0},
      {2012, 3, 1, 0, 0, 0, 3539548800.0},
      {2016, 2, 29, 12, 0, 0, 3665736000.0},
      {2024, 6, 15, 8, 30, 0, 3927429000.0},
      {2036, 2, 7, 6, 28, 15, 4294967295.0},
      {2036, 2, 7, 6, 28, 16, 0.0},  // unsigned 32-bit count wraps
      {2036, 2, 7, 6, 28, 17, 1.0},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    EXPECT_DOUBLE_EQ(toChartTime(c.y, c.mo, c.d, c.h, c.mi, c.s), c.expected) << "case " << i;
  }
}

// These rows use the same count before 2012. From 2000-01-01 to 2000-02-29 12:00 is 59.5 days, or
// 5140800 seconds, so 2000 counts as a leap year. From 1970-01-01 to 1972-03-01 is 365 + 365 + 60
// = 790 days, which includes the 1972 leap day.
TEST(ChartTime, DatesBefore2012GiveTheTrueCountFrom1970On) {
  const struct { int y, mo, d, h, mi, s; double expected; } cases[] = {
      {1970, 1, 1, 0, 0, 0, 2208988800.0},
      {1972, 3, 1, 0, 0, 0, 2277244800.0},   // after a leap day
      {1999, 12, 31, 23, 59, 59, 3155673599.0},
      {2000, 1, 1, 0, 0, 0, 3155673600.0},
      {2000, 2, 29, 12, 0, 0, 3160814400.0},  // 2000 is a leap year
      {2000, 3, 1, 0, 0, 0, 3160857600.0},
      {2011, 12, 31, 23, 59, 59, 3534364799.0},  // one second before 2012 starts
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    EXPECT_DOUBLE_EQ(toChartTime(c.y, c.mo, c.d, c.h, c.mi, c.s), c.expected) << "case " << i;
  }
}

// These rows hold months of 0, 13, -5 and 1000, the int extremes and year 0. The test checks only
// that each result is in range, not any particular value.
TEST(ChartTime, AnyIntegersFromAFileRowGiveACountInRange) {
  // Whatever it yields (no table read past its end, no overflow), it is a 32-bit count.
  constexpr int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  const struct { int y, mo, d, h, mi, s; } cases[] = {
      {2024, 0, 1, 0, 0, 0},   {2024, 13, 1, 0, 0, 0}, {2024, -5, 1, 0, 0, 0},
      {2024, 1000, 1, 0, 0, 0}, {hi, 12, hi, hi, hi, hi}, {lo, 1, lo, lo, lo, lo},
      {0, 0, 0, 0, 0, 0},      {1900, 1, 1, 0, 0, 0},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const double t = toChartTime(c.y, c.mo, c.d, c.h, c.mi, c.s);
    EXPECT_GE(t, 0.0) << "case " << i;
    EXPECT_LE(t, 4294967295.0) << "case " << i;
    // The result must equal its floor, so the arithmetic leaves a whole number of seconds with no
    // fraction.
    EXPECT_EQ(t, std::floor(t)) << "case " << i;
  }
  // 1900-01-01 00:00:00 is the start of the count, so it gives exactly 0.
  EXPECT_DOUBLE_EQ(toChartTime(1900, 1, 1, 0, 0, 0), 0.0);
}

// One sample of a meter kind, with readings that show every channel apart.
struct KindCase {
  // This name is printed by PrintTo and is the suffix the instantiation gives each test, so each
  // row needs its own name.
  const char* name;
  uint8_t kind;
  // setReadings copies this into liveTempUnit. In the OtherUnitLetter row, a letter other than 'c'
  // or 'f' gets the oC/oF axis name, while the reading and column 4 show oF.
  char unit;
  // setReadings copies this into liveWindUnit. Only the kind 2 rows vary it, and the value 8 shows
  // as M/S.
  int8_t windUnit;
  const char* temperature;         // control 36
  // This is the expected title of table column index 3, which holds the temperature for every
  // kind.
  const char* column4;
  std::optional<const char*> humidity;  // control 34; nullopt: left as it was (empty)
  int thirdControl;                // 32, 30, or 0 for none
  const char* thirdText;
  const char* thirdLabel;          // label of control 32 (null: the resource's)
  bool humidityDimmed;
  const char* leftAxis;
  const char* rightAxis;
  // The UnknownKind row uses -1, and its right axis has an empty name.
  int rightPrecision;
  // This is 5 in rows whose column6 is null, and 6 otherwise.
  int columns;
  const char* column5;
  int column5Precision;
  // This is the number in the cell at index 4. It is humidity 45.6 in every row except Co, where
  // column 5 holds CO 7.
  double column5Value;
  const char* column6;             // null: none written
  int column6Precision;
  double column6Value;
  bool humidityPointOnTop;         // the humidity point of kinds other than 0 and 4
  // This is the expected y of the series on the right axis. nullopt means no series with the third
  // colour is expected.
  std::optional<double> thirdPoint;
};
// Names the case in test listings (the default prints the struct's bytes).
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }


// Every expected text follows from the fixed readings in setReadings. For example, the Co2 row
// shows liveCo2 812 as "812ppm" at precision 0. The Co row leaves humidity empty and dimmed and
// moves CO into column 5.
const KindCase kindCases[] = {
    {"TempHumidityC", 0, 'c', 0, "23.4c", "Temp.(oC)", "45.6%", 0, nullptr, nullptr, false,
     "Temperature(oC)", "RH(%)", 1, 5, "RH(%)", 1, 45.6, nullptr, 0, 0, false, 45.6},
    {"TempHumidityF", 0, 'f', 0, "23.4f", "Temp.(oF)", "45.6%", 0, nullptr, nullptr, false,
     "Temperature(oF)", "RH(%)", 1, 5, "RH(%)", 1, 45.6, nullptr, 0, 0, false, 45.6},
    {"OtherUnitLetter", 0, 'x', 0, "23.4f", "Temp.(oF)", "45.6%", 0, nullptr, nullptr, false,
     "Temperature(oC/oF)", "RH(%)", 1, 5, "RH(%)", 1, 45.6, nullptr, 0, 0, false, 45.6},
    {"Co2", 1, 'c', 0, "23.4c", "Temp.(oC)", "45.6%", 32, "812ppm", "CO2", false,
     "Temperature(oC) Humidity(%)", "ppm", 0, 6, "RH(%)", 1, 45.6, "CO2(ppm)", 0, 812, true, 812},
    {"WindKmh", 2, 'c', 1, "23.4c", "Temp.(oC)", "45.6%", 30, "35.9KMH", nullptr, false,
     "Temperature(oC) Humidity(%)", "WindSpeed", 1, 6, "RH(%)", 1, 45.6, "WindSpeed(KMH)", 1, 35.9,
     true, 35.9},
    {"WindBeaufort", 2, 'f', 4, "23.4f", "Temp.(oF)", "45.6%", 30, "6BFT", nullptr, false,
     "Temperature(oF) Humidity(%)", "WindSpeed", 1, 6, "RH(%)", 1, 45.6, "WindSpeed(BFT)", 1, 6,
     true, 6},
    {"WindUnknownUnit", 2, 'c', 8, "23.4c", "Temp.(oC)", "45.6%", 30, "10.0M/S", nullptr, false,
     "Temperature(oC) Humidity(%)", "WindSpeed", 1, 6, "RH(%)", 1, 45.6, "WindSpeed(M/S)", 1, 10,
     true, 10},
    {"Voc", 3, 'c', 0, "23.4c", "Temp.(oC)", "45.6%", 32, "3ppm", "VOC", false,
     "Temperature(oC) Humidity(%)", "ppm", 2, 6, "RH(%)", 1, 45.6, "VOC(ppm)", 0, 3, true, 3},
    {"Hcho", 6, 'c', 0, "23.4c", "Temp.(oC)", "45.6%", 32, "0.12ppm", "HCHO", false,
     "Temperature(oC) Humidity(%)", "ppm", 2, 6, "RH(%)", 1, 45.6, "HCHO(ppm)", 2, 0.12, true, 0.12},
    {"Co", 4, 'c', 0, "23.4c", "Temp.(oC)", std::nullopt, 32, "7ppm", "CO", true,
     "Temperature(oC)", "ppm", 0, 5, "CO(ppm)", 0, 7, nullptr, 0, 0, false, 7},
    {"UnknownKind", 5, 'c', 0, "23.4c", "Temp.(oC)", "45.6%", 0, nullptr, nullptr, false,
     "Temperature(oC) Humidity(%)", "", -1, 6, "RH(%)", 1, 45.6, nullptr, 0, 0, true, std::nullopt},
};

class KindDisplay : public vtest::ProgramTest, public ::testing::WithParamInterface<KindCase> {
 protected:
  void SetUp() override {
    vtest::ProgramTest::SetUp();
    // Panels must be loaded before takeSample, because the test reads control texts, labels and
    // dimming from the main panel.
    loadMainPanels();
  }

  // Each channel gets its own value (23.4, 45.6, 812, 10, 3, 0.12, 7), so a display or column that
  // shows the wrong channel fails. readingReceived = 1 marks a reading as arrived for takeSample.
  static void setReadings(const KindCase& c) {
    auto& r = liveReading;
    r.meterKind = c.kind;
    r.liveTempUnit = c.unit;
    r.liveTemperature = 23.4;
    r.liveHumidity = 45.6;
    r.liveCo2 = 812;
    r.liveWindSpeedMs = 10;
    r.liveWindUnit = c.windUnit;
    r.liveVoc = 3;
    r.liveHcho = 0.12;
    r.liveCo = 7;
    r.readingReceived = 1;
  }

  // The test tells series apart by colour. This returns the first series with that colour, or null
  // if the sample plotted none.
  static const GraphModel::Series* seriesOfColour(int colour) {
    for (const auto& s : chart().series())
      if (s.colour == colour) return &s;
    return nullptr;
  }
};

TEST_P(KindDisplay, OneSampleShowsTheKindsChannels) {
  const KindCase& c = GetParam();
  setReadings(c);
  takeSample();

  // Reading displays.
  EXPECT_EQ(mainText(mainCtrl::temperatureDisplay), c.temperature);
  // For nullopt, the humidity control keeps the empty text it had when the panels were loaded.
  EXPECT_EQ(mainText(mainCtrl::humidityDisplay), c.humidity.value_or(""));
  EXPECT_EQ(dimmed(mainCtrl::humidityDisplay), c.humidityDimmed);
  // A kind with no third channel dims the third display, the wind display and the frame dimmer,
  // and leaves the third display's text empty.
  if (c.thirdControl == 0) {
    EXPECT_TRUE(dimmed(mainCtrl::thirdDisplay));
    EXPECT_TRUE(dimmed(mainCtrl::windDisplay));
    EXPECT_TRUE(dimmed(mainCtrl::thirdDimmer));
    EXPECT_EQ(mainText(mainCtrl::thirdDisplay), "");
  } else {
    EXPECT_EQ(mainText(c.thirdControl), c.thirdText);
    EXPECT_FALSE(dimmed(c.thirdControl));
    // A third channel uses either control 32 or control 30, and whichever of the pair is unused
    // must be dimmed.
    const int other = c.thirdControl == mainCtrl::thirdDisplay ? mainCtrl::windDisplay : mainCtrl::thirdDisplay;
    EXPECT_TRUE(dimmed(other)) << "the display of another kind is dimmed";
    EXPECT_FALSE(dimmed(mainCtrl::thirdDimmer)) << "a kind with a third channel has its frame bright";
  }
  if (c.thirdLabel) {
    EXPECT_EQ(label(panels.mainPanel, mainCtrl::thirdDisplay), c.thirdLabel);
  }

  // Chart: axis names and precisions, one point per channel.
  GraphModel& g = chart();
  EXPECT_EQ(g.yAxis(GraphModel::left).name, c.leftAxis);
  EXPECT_EQ(g.yAxis(GraphModel::left).precision, 1);
  EXPECT_EQ(g.yAxis(GraphModel::right).name, c.rightAxis);
  EXPECT_EQ(g.yAxis(GraphModel::right).precision, c.rightPrecision);
  // The offset is the listed chart time for 2024-06-15 08:30:00, the same moment as the table
  // row's date and time. The temperature point at x 0 therefore falls at that moment.
  EXPECT_DOUBLE_EQ(g.xAxis(GraphModel::bottom).offset, 3927429000.0);
  EXPECT_DOUBLE_EQ(g.xAxis(GraphModel::bottom).gain, 5.0);

  const auto* temp = seriesOfColour(livePlot::temperatureColour);
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(temp->pointStyle, livePlot::temperatureStyle);
  EXPECT_EQ(temp->xAxis, GraphModel::bottom);
  EXPECT_EQ(temp->yAxis, GraphModel::left);
  ASSERT_EQ(temp->xs.size(), 1u);
  EXPECT_DOUBLE_EQ(temp->xs[0], 0.0);
  EXPECT_DOUBLE_EQ(temp->ys[0], 23.4);

  const auto* hum = seriesOfColour(livePlot::humidityColour);
  // A humidity point uses the top x axis but shares the left y axis with temperature.
  if (c.humidityPointOnTop) {
    ASSERT_NE(hum, nullptr);
    EXPECT_EQ(hum->pointStyle, livePlot::humidityStyle);
    EXPECT_EQ(hum->xAxis, GraphModel::top);
    EXPECT_EQ(hum->yAxis, GraphModel::left);
    EXPECT_DOUBLE_EQ(hum->ys.at(0), 45.6);
  } else {
    EXPECT_EQ(hum, nullptr);
  }
  const auto* third = seriesOfColour(livePlot::thirdColour);
  if (c.thirdPoint) {
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->pointStyle, livePlot::thirdStyle);
    EXPECT_EQ(third->xAxis, GraphModel::bottom);
    EXPECT_EQ(third->yAxis, GraphModel::right);
    EXPECT_DOUBLE_EQ(third->ys.at(0), *c.thirdPoint);
  } else {
    EXPECT_EQ(third, nullptr);
  }
  // Every case asserts a temperature series. For example, the Co2 row expects 1 + 1 + 1 = 3
  // series, and UnknownKind expects 1 + 1 + 0 = 2.
  EXPECT_EQ(g.series().size(), 1u + (c.humidityPointOnTop ? 1 : 0) + (c.thirdPoint ? 1 : 0));

  // Data table: one row, the kind's columns.
  TableModel& t = table();
  ASSERT_EQ(t.rowCount(), 1);
  EXPECT_EQ(t.columnCount(), c.columns);
  EXPECT_EQ(t.column(3).title, c.column4);
  // The row number and the sample's date and time are stored as text, and the temperature as a
  // number.
  EXPECT_EQ(t.cellText(0, 0), "1");
  EXPECT_EQ(t.cellText(0, 1), "2024-06-15");
  EXPECT_EQ(t.cellText(0, 2), "08:30:00");
  EXPECT_DOUBLE_EQ(t.cell(0, 3).number, 23.4);
  EXPECT_EQ(t.column(4).title, c.column5);
  EXPECT_EQ(t.cell(0, 4).precision, c.column5Precision);
  EXPECT_EQ(t.cell(0, 4).format, fmt::fixed);
  EXPECT_DOUBLE_EQ(t.cell(0, 4).number, c.column5Value);
  // Only rows with a sixth column set column6, so five-column kinds skip these checks.
  if (c.column6) {
    EXPECT_EQ(t.column(5).title, c.column6);
    EXPECT_EQ(t.cell(0, 5).precision, c.column6Precision);
    EXPECT_EQ(t.cell(0, 5).format, fmt::fixed);
    EXPECT_DOUBLE_EQ(t.cell(0, 5).number, c.column6Value);
  }
}

// The name generator uses each row's name, which must be unique and usable as a test name.
INSTANTIATE_TEST_SUITE_P(EveryKind, KindDisplay, ::testing::ValuesIn(kindCases),
                         [](const auto& info) { return std::string(info.param.name); });

class LiveDisplay : public vtest::ProgramTest {
 protected:
  void SetUp() override {
    vtest::ProgramTest::SetUp();
    loadMainPanels();
  }
};

// A CO2 meter is given readings of ±1e300. Each text must stay within 20 characters, and recCount
// must still reach 1, which shows the sample was stored.
TEST_F(LiveDisplay, HugeReadingsShowWithoutOverrunningTheirTexts) {
  auto& r = liveReading;
  r.meterKind = 1;
  r.liveTempUnit = 'c';
  r.liveTemperature = 1e300;
  r.liveHumidity = -1e300;
  r.liveCo2 = 1e300;
  r.readingReceived = 1;
  takeSample();
  EXPECT_LE(mainText(mainCtrl::temperatureDisplay).size(), 20u);
  EXPECT_LE(mainText(mainCtrl::humidityDisplay).size(), 20u);
  EXPECT_LE(mainText(mainCtrl::thirdDisplay).size(), 20u);
  EXPECT_EQ(liveStore.recCount, 1);
}

// A meter changed for one of another kind: each sample brightens the kind's own displays
// and dims the others, whatever the meter before it left.
TEST_F(LiveDisplay, AChangeOfMeterKindSetsEveryDisplaysDimming) {
  // Each step takes one sample. The four flags are the expected dimmed states after that sample.
  struct Step {
    uint8_t kind;
    bool humidity, third, wind, frame;  // dimmed
    const char* column5;
  };
  // Each kind here follows several different kinds. For example, CO comes after CO2, wind and
  // HCHO, and kinds 0 and 5 come after kinds with a third channel, so any dimming a previous meter
  // left would show. Kinds 0 and 5 dim the third display, the wind display and the frame, while
  // kind 4 alone dims humidity and puts CO in column 5.
  const Step steps[] = {
      {4, true, false, true, false, "CO(ppm)"},  {1, false, false, true, false, "RH(%)"},
      {2, false, true, false, false, "RH(%)"},   {3, false, false, true, false, "RH(%)"},
      {2, false, true, false, false, "RH(%)"},   {4, true, false, true, false, "CO(ppm)"},
      {0, false, true, true, true, "RH(%)"},     {6, false, false, true, false, "RH(%)"},
      {4, true, false, true, false, "CO(ppm)"},  {2, false, true, false, false, "RH(%)"},
      {5, false, true, true, true, "RH(%)"},     {1, false, false, true, false, "RH(%)"},
  };
  auto& r = liveReading;
  // The unit is set once. The other readings keep whatever values they had before this test.
  r.liveTempUnit = 'c';
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const Step& s = steps[i];
    SCOPED_TRACE("step " + std::to_string(i) + ", kind " + std::to_string(s.kind));
    r.meterKind = s.kind;
    // The flag is set again on every step, so that each step's takeSample has a reading to sample.
    r.readingReceived = 1;
    takeSample();
    EXPECT_EQ(dimmed(mainCtrl::humidityDisplay), s.humidity);
    EXPECT_EQ(dimmed(mainCtrl::thirdDisplay), s.third);
    EXPECT_EQ(dimmed(mainCtrl::windDisplay), s.wind);
    EXPECT_EQ(dimmed(mainCtrl::thirdDimmer), s.frame);
    EXPECT_EQ(table().column(4).title, s.column5);
  }
  // The last step is kind 1, so the label reads CO2 after kinds 4, 3 and 6 each set their own
  // label.
  EXPECT_EQ(label(panels.mainPanel, mainCtrl::thirdDisplay), "CO2");
}

}  // namespace
