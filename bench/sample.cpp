// One live sample through the program's own tick (a reading line on the serial port, then
// the timer's tick: displays, chart, data table, store), timed when the store already
// holds N - 1 records, so the timed sample is the N-th: N = 1 (the first sample of a
// series), 1,000, 64,000 (the last before the wrap: chart of 3 x 63,999 points, table of
// 63,999 rows) and 64,001 (the wrap: a new series on a full table). In the bare core and
// with the desktop backend offscreen (both windows shown, the sample drawn before the
// clock stops). Plus the steady state after the wrap, where the store stays full.
#include "program.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using benchprog::sampleOnce;

// What the event loop does before the next tick: the views take the new row and points
// and draw them (the chart's replot is queued by the graph view).
void drawNow() { QApplication::processEvents(); }

void sampleAtSize(benchmark::State& state, bool qt) {
  const long n = state.range(0);
  if (!benchprog::startSampling(qt)) {
    state.SkipWithError("the program's panels or port did not start");
    return;
  }
  long k = 0;
  double tickSeconds = 0;
  for (auto _ : state) {
    benchprog::restartSeries();
    for (long i = 1; i < n; ++i) sampleOnce(k++);
    if (qt) drawNow();
    const auto t0 = std::chrono::steady_clock::now();
    sampleOnce(k++);
    const auto tMid = std::chrono::steady_clock::now();
    if (qt) drawNow();
    const auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    tickSeconds += std::chrono::duration<double>(tMid - t0).count();
    const long expected = n > liveStoreSize ? liveStoreSize : n;
    if (liveStore.recCount != expected) {
      state.SkipWithError("the store does not hold what it should");
      break;
    }
  }
  if (qt)  // the tick's own share (the core and the backend's updates), the rest is drawing
    state.counters["tick_ms"] = benchmark::Counter(tickSeconds * 1e3, benchmark::Counter::kAvgIterations);
  state.SetLabel(std::string(qt ? "Qt offscreen" : "core") + ", sample no. " + std::to_string(n));
  benchprog::stopSampling();
}

void BM_SampleCore(benchmark::State& state) { sampleAtSize(state, false); }
void BM_SampleQt(benchmark::State& state) { sampleAtSize(state, true); }

BENCHMARK(BM_SampleCore)->Arg(1)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SampleCore)->Arg(1000)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SampleCore)->Arg(64000)->Arg(64001)->Iterations(20)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SampleQt)->Arg(1)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SampleQt)->Arg(64000)->Arg(64001)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// After the first wrap: the store and the table stay full, every sample overwrites the
// oldest record and its row.
void steadyFull(benchmark::State& state, bool qt) {
  if (!benchprog::startSampling(qt)) {
    state.SkipWithError("the program's panels or port did not start");
    return;
  }
  long k = 0;
  for (; k < liveStoreSize + 1000; ++k) sampleOnce(k);
  for (auto _ : state) {
    sampleOnce(k++);
    if (qt) drawNow();
  }
  if (liveStore.recCount != liveStoreSize) state.SkipWithError("the store is not full");
  state.SetLabel(std::string(qt ? "Qt offscreen" : "core") + ", full store");
  benchprog::stopSampling();
}
void BM_SampleFullStoreCore(benchmark::State& state) { steadyFull(state, false); }
void BM_SampleFullStoreQt(benchmark::State& state) { steadyFull(state, true); }
BENCHMARK(BM_SampleFullStoreCore)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SampleFullStoreQt)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return benchapp::runBenchmarks(argc, argv); }
