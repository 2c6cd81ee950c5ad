// The meter kinds: one row per kind with everything that differs between them (channels,
// display texts, table columns, chart axes, record-file headers, the model family). Every
// module that shows, files or exports a reading reads its row here instead of testing kind
// numbers.
#pragma once

#include "core/readingline.h"
#include "core/store.h"

#include <cstdint>

// A quantity a meter measures besides the temperature.
enum class Channel : uint8_t { none, humidity, co2, wind, voc, co, hcho };

// Which reading display shows the kind's own channel.
enum class OwnDisplay : uint8_t { none, third, wind };

struct MeterKindInfo {
  uint8_t kind;              // MeterKind; the digit of a record file's header
  bool humidity;             // the meter has a humidity channel
  Channel own;               // the channel beyond temperature and humidity (none: none)
  Channel right;             // the channel the live chart puts on the right axis
  OwnDisplay display;        // where the own channel is shown
  const char* displayForm;   // printf form of the own channel's live display (wind: see below)
  const char* cursorForm;    // printf form of the own channel at the chart cursor
  const char* label;         // label of the third-channel display, or null to leave it
  const char* rightAxisName; // null: leave the current name
  int rightAxisPrecision;    // -1: leave the current precision
  int columns;               // data-table and sheet columns: 5 (A to E) or 6 (A to F)
  Channel column5;           // humidity, or the own channel of a meter without humidity
  const char* column5Title;
  int column5Precision;
  Channel column6;           // none: no sixth column
  const char* column6Title;  // null: named by the wind unit (or no sixth column)
  int column6Precision;
  int filePrecision;         // decimals of the own channel in a record file
  const char* tabHeader;     // record-file header lines, "#%d" standing for the kind digit
  const char* commaHeader;
  const char* modelFamily;   // named when the meter's model is not a known one; null: none
};

namespace kindTable {

inline constexpr const char* tabHeader0 = "#%d\tY - M - D \tH : M : S \t  Temp.    RH";
inline constexpr const char* commaHeader0 = "#%d,Y - M - D,H : M : S,Temp.,(unit),RH,(unit)";

inline constexpr MeterKindInfo rows[] = {
    {meterKinds::tempHumidity, true, Channel::none, Channel::humidity, OwnDisplay::none, nullptr, nullptr,
     nullptr, "RH(%)", 1, 5, Channel::humidity, "RH(%)", 1, Channel::none, nullptr, 0, 0, tabHeader0,
     commaHeader0, "416xx"},
    {meterKinds::co2, true, Channel::co2, Channel::co2, OwnDisplay::third, "%0.0fppm", "%0.0fppm", "CO2", "ppm",
     0, 6, Channel::humidity, "RH(%)", 1, Channel::co2, "CO2(ppm)", 0, 0,
     "#%d\tY - M - D \tH : M : S \t  Temp.    RH\t    CO2",
     "#%d,Y - M - D,H : M : S,Temp.,(unit),RH,(unit),CO2,(unit)", "416xx"},
    {meterKinds::wind, true, Channel::wind, Channel::wind, OwnDisplay::wind, nullptr, "%0.1f%s", nullptr,
     "WindSpeed", 1, 6, Channel::humidity, "RH(%)", 1, Channel::wind, nullptr, 1, 1,
     "#%d\tY - M - D \tH : M : S \t  Temp.    RH\t   WindSpeed",
     "#%d,Y - M - D,H : M : S,Temp.,(unit),RH,(unit),WindSpeed,(unit)", "432xx"},
    {meterKinds::voc, true, Channel::voc, Channel::voc, OwnDisplay::third, "%.0fppm", "%.0fppm", "VOC", "ppm", 2,
     6, Channel::humidity, "RH(%)", 1, Channel::voc, "VOC(ppm)", 0, 0,
     "#%d\tY - M - D \tH : M : S \t  Temp.    RH\t    VOC",
     "#%d,Y - M - D,H : M : S,Temp.,(unit),RH,(unit),VOC,(unit)", "403xx"},
    {meterKinds::co, false, Channel::co, Channel::co, OwnDisplay::third, "%0.0fppm", "%3.0fppm", "CO", "ppm", 0,
     5, Channel::co, "CO(ppm)", 0, Channel::none, nullptr, 0, 0, "#%d\tY - M - D \tH : M : S \t  Temp.    CO",
     "#%d,Y - M - D,H : M : S,Temp.,(unit),CO,(unit)", "403xx"},
    {meterKinds::hcho, true, Channel::hcho, Channel::hcho, OwnDisplay::third, "%0.2fppm", "%0.2fppm", "HCHO",
     "ppm", 2, 6, Channel::humidity, "RH(%)", 1, Channel::hcho, "HCHO(ppm)", 2, 2,
     "#%d\tY - M - D \tH : M : S \t  Temp.    RH\t    HCHO",
     "#%d,Y - M - D,H : M : S,Temp.,(unit),RH,(unit),HCHO,(unit)", "403xx"},
};

// A kind no meter has (a record file's header can carry any digit): shown as six columns of
// which the sixth stays empty, with axes left as they are, and filed as temperature and
// humidity under digit 0.
inline constexpr MeterKindInfo unknown{0, true, Channel::none, Channel::none, OwnDisplay::none, nullptr, nullptr,
                                       nullptr, nullptr, -1, 6, Channel::humidity, "RH(%)", 1, Channel::none,
                                       nullptr, 0, 0, tabHeader0, commaHeader0, nullptr};

}  // namespace kindTable

// The row of a kind; kindTable::unknown for a number no meter has.
constexpr const MeterKindInfo& kindInfo(int kind) {
  for (const MeterKindInfo& r : kindTable::rows)
    if (r.kind == kind) return r;
  return kindTable::unknown;
}

// Whether the live chart puts humidity on the left axis beside the temperature (it has its
// own right axis only on a meter with nothing else).
constexpr bool humidityOnLeftAxis(const MeterKindInfo& k) { return k.humidity && k.right != Channel::humidity; }

// The store's column of a channel; null for none.
inline const double* storeValues(const LiveRecordStore& s, Channel c) {
  switch (c) {
    case Channel::none: break;
    case Channel::humidity: return s.recHumidity.data();
    case Channel::co2: return s.recCo2.data();
    case Channel::wind: return s.recWindSpeed.data();
    case Channel::voc: return s.recVoc.data();
    case Channel::co: return s.recCo.data();
    case Channel::hcho: return s.recHcho.data();
  }
  return nullptr;
}
inline double* storeValues(LiveRecordStore& s, Channel c) {
  return const_cast<double*>(storeValues(static_cast<const LiveRecordStore&>(s), c));
}
