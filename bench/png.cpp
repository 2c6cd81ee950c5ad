// Saving a 1920 x 1080 32-bit window image as PNG at zlib level 1, as the save-as-PNG
// command does (gamma 1.0, no interlacing, 96 per cm, alpha dropped).
//
// The frame is synthetic but window-like: a flat background, panels with borders, a
// chart with three traces, grid lines and rows of text-like dots. It is the same frame
// every run. `bench_png --dump-frame=FILE` writes it as raw blue, green, red, unused bytes
// and exits, so other encoders can be timed on the same pixels (bench/png_compare.sh).
#include "exports/png.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

void put(std::vector<unsigned char>& f, int x, int y, unsigned rgb) {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
  unsigned char* p = &f[(static_cast<std::size_t>(y) * kWidth + x) * 4];
  p[0] = rgb & 0xFF;
  p[1] = (rgb >> 8) & 0xFF;
  p[2] = (rgb >> 16) & 0xFF;
  p[3] = 0xFF;
}

void box(std::vector<unsigned char>& f, int top, int left, int h, int w, unsigned fillRgb, unsigned edge) {
  for (int y = top; y < top + h; ++y)
    for (int x = left; x < left + w; ++x)
      put(f, x, y, (y == top || y == top + h - 1 || x == left || x == left + w - 1) ? edge : fillRgb);
}

std::vector<unsigned char> windowFrame() {
  std::vector<unsigned char> f(static_cast<std::size_t>(kWidth) * kHeight * 4);
  box(f, 0, 0, kHeight, kWidth, 0xF0F0F0, 0xA0A0A0);
  // Chart area with grid and three traces.
  box(f, 40, 20, 760, 1500, 0x000000, 0x808080);
  for (int gx = 20; gx < 1520; gx += 150)
    for (int y = 41; y < 799; y += 3) put(f, gx, y, 0x404040);
  for (int gy = 40; gy < 800; gy += 76)
    for (int x = 21; x < 1519; x += 3) put(f, x, gy, 0x404040);
  const unsigned traces[3] = {0xFF0000, 0x00FF00, 0x00FFFF};
  for (int t = 0; t < 3; ++t)
    for (int x = 21; x < 1519; ++x) {
      const double v = std::sin(x / (60.0 + 25 * t)) * 200 + std::sin(x / 7.0 + t) * 15;
      const int y = 420 + static_cast<int>(v) - 80 * (t - 1);
      put(f, x, y, traces[t]);
      put(f, x, y + 1, traces[t]);
    }
  // Reading displays and buttons on the right; text-like dots in them.
  unsigned seed = 12345;
  for (int i = 0; i < 8; ++i) {
    const int top = 40 + i * 95;
    box(f, top, 1540, 80, 360, 0xFFFFFF, 0x707070);
    for (int y = top + 20; y < top + 60; ++y)
      for (int x = 1560; x < 1860; ++x) {
        seed = seed * 1103515245u + 12345u;
        if (((seed >> 16) & 7) == 0 && ((x / 9) % 3) != 2) put(f, x, y, 0x202020);
      }
  }
  // Table-like rows under the chart.
  for (int r = 0; r < 12; ++r) {
    box(f, 820 + r * 20, 20, 20, 1500, r % 2 ? 0xFFFFFF : 0xE8E8F8, 0xC0C0C0);
    for (int x = 30; x < 1500; x += 7)
      if ((x * 31 + r * 17) % 5 < 3) put(f, x, 828 + r * 20, 0x303030);
  }
  return f;
}

void BM_SaveWindowLevel1(benchmark::State& state) {
  resetPngModule();
  Png_SetTextTitle("LOGGER-0042", 0);
  Png_SetTextCreationTime("12-16-2026", 0);
  Png_SetParameters(1.0, 0, 96.0, 1, 0);
  const std::vector<unsigned char> frame = windowFrame();
  std::vector<unsigned char> work(frame.size());
  const std::string path = (std::filesystem::temp_directory_path() / "vetra-bench.png").string();
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(work.data(), frame.data(), frame.size());  // the save reduces it in place
    state.ResumeTiming();
    if (Png_SaveBitmapToFile(work.data(), kWidth * 4, 32, kWidth, kHeight, path.c_str()) != 0)
      state.SkipWithError("save failed");
  }
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
  resetPngModule();
}
BENCHMARK(BM_SaveWindowLevel1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  const std::string flag = "--dump-frame=";
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], flag.c_str(), flag.size()) == 0) {
      const std::vector<unsigned char> frame = windowFrame();
      FILE* f = std::fopen(argv[i] + flag.size(), "wb");
      if (!f || std::fwrite(frame.data(), 1, frame.size(), f) != frame.size()) return 1;
      return std::fclose(f) == 0 ? 0 : 1;
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
