// Shared by the benchmarks: a full store of plausible records, the median of a set of
// figures, and the machine's load average (reported beside every figure).
#pragma once

#include "core/store.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace bench {

// 64,000 records five seconds apart from 2024-06-01, a CO2 meter's values and a wind column.
inline LiveRecordStore& filledStore() {
  static std::unique_ptr<LiveRecordStore> s = [] {
    auto p = std::make_unique<LiveRecordStore>();
    for (int i = 0; i < liveStoreSize; ++i) {
      int secs = i * 5;
      p->recDate[i] = (2024 << 16) | (6 << 8) | (1 + secs / 86400);
      secs %= 86400;
      p->recTime[i] = ((secs / 3600) << 16) | ((secs / 60 % 60) << 8) | (secs % 60);
      p->recTemperature[i] = 18.0 + (i % 120) * 0.1;
      p->recTempUnit[i] = 'c';
      p->recHumidity[i] = 30.0 + (i % 400) * 0.1;
      p->recCo2[i] = 400 + i % 2000;
      p->recWindSpeed[i] = (i % 200) * 0.1;
      p->recWindUnit[i] = 1;
    }
    return p;
  }();
  return *s;
}

// -1 for no figures.
inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The one-minute load average, -1 where it cannot be read.
inline double loadAverage() {
  double l = -1;
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &l) != 1) l = -1;
    std::fclose(f);
  }
  return l;
}

}  // namespace bench
