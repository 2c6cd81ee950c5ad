// The program's module state as the tests and the benchmarks start it: every module back
// to its start values, a local time for the manual clock, the main panels without their
// callbacks, and this process's resident memory. Free of GoogleTest and of the test
// backend, so the benchmarks include it too.
#pragma once

#include "base/clock.h"
#include "base/local.h"
#include "core/store.h"
#include "exports/png.h"
#include "link/link.h"
#include "link/logger.h"
#include "link/loggersetup.h"
#include "link/reply.h"
#include "live/chart.h"
#include "live/display.h"
#include "live/reading.h"
#include "live/tick.h"
#include "logview/loggerview.h"
#include "records/records.h"
#include "shell/programstate.h"
#include "shell/vetra.h"

#include <nlohmann/json.hpp>

#include <ctime>
#include <fstream>
#include <string>

namespace vtest {

// Every module's state as at program start (the program's own list, which start-up runs).
inline void resetModules() { resetProgramState(); }

// A local time (daylight saving time as the zone has it then).
inline std::tm clockAt(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return t;
}

#ifdef VETRA_SOURCE_DIR
// The program's panels 1 and 6 (main and data table) as a resource file's text, without
// their callbacks, for tests and benchmarks that bind none; empty when the resource file
// cannot be read.
inline std::string mainPanelsWithoutCallbacks() {
  std::ifstream in(VETRA_SOURCE_DIR "/resources/Vetra.uir");
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded()) return {};
  nlohmann::json out = nlohmann::json::array();
  for (auto& p : doc["panels"]) {
    if (p["id"] != 1 && p["id"] != 6) continue;
    p.erase("callback");
    for (auto& c : p["controls"]) c.erase("callback");
    out.push_back(p);
  }
  return nlohmann::json{{"panels", out}}.dump();
}
#endif

// Resident memory of this process in kB (VmRSS of /proc/self/status); -1 when unknown.
inline long residentKb() {
  std::ifstream in("/proc/self/status");
  std::string key;
  while (in >> key) {
    if (key == "VmRSS:") {
      long kb = 0;
      in >> kb;
      return kb;
    }
    std::string rest;
    std::getline(in, rest);
  }
  return -1;
}

}  // namespace vtest
