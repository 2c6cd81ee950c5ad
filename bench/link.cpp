// A whole logger download through the reply parser: 32,000 one-channel records and
// 16,000 two-channel records, each line parsed in place as the receive callback hands it.
#include "link/link.h"
#include "link/logger.h"
#include "link/reply.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds the download as the logger sends it: one "m" header giving the reading count and the
// sensor mask, then one "d" line per record.
std::vector<std::string> downloadLines(int records, int sensorMask) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(records) + 1);
  // Mask 3 carries two values per line, so 16,000 records give a header of 32,000 readings.
  const int readings = records * (sensorMask == 3 ? 2 : 1);
  lines.push_back("m " + std::to_string(readings) + " 10 M 0135 A2C0 " + std::to_string(sensorMask));
  for (int k = 0; k < records; ++k) {
    std::string line = "d " + std::to_string(200 + k % 100);
    if (sensorMask == 3) line += " " + std::to_string(400 + k % 200);
    lines.push_back(line);
  }
  return lines;
}

void runDownload(benchmark::State& state, int records, int sensorMask) {
  resetLink();
  resetReply();
  allocateLoggerStore();
  resetLogger();
  linkInit();
  // Built once, outside the timed loop, so only the parsing is measured.
  const std::vector<std::string> lines = downloadLines(records, sensorMask);
  std::array<char, 520> rx{};  // the receive buffer's size
  for (auto _ : state) {
    for (const std::string& line : lines) {
      // The parser works on the buffer in place, so each line is copied in afresh with its
      // terminating zero.
      std::memcpy(rx.data(), line.c_str(), line.size() + 1);
      linkProcessLine(std::span<char>(rx.data(), line.size() + 1));
    }
    // Each pass must end with every record stored and the download marked done.
    if (loggerStore.loggerCount != records || !stateFlags.has(stateBit::downloadDone))
      state.SkipWithError("download incomplete");
  }
  state.SetItemsProcessed(state.iterations() * records);
  // Inverting the per-iteration rate of records gives the time per record.
  state.counters["per_record"] = benchmark::Counter(
      static_cast<double>(records), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_DownloadOneChannel32000(benchmark::State& state) { runDownload(state, 32000, 1); }
void BM_DownloadTwoChannels16000(benchmark::State& state) { runDownload(state, 16000, 3); }

BENCHMARK(BM_DownloadOneChannel32000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DownloadTwoChannels16000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
