// Full-screen block transfers and the invert box as the effects and the staff roll do them:
// 800 x 576 from (0, 0) onto the 785 x 587 layers, clipped to 785 x 576. Each is measured next
// to a memcpy of the same bytes, its lower bound.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/surface.h"

namespace zel {
namespace {

constexpr int kLayerWidth = 785, kLayerHeight = 587;
constexpr int kFullWidth = 800, kFullHeight = 576;
// What a full-screen transfer touches once clipped.
constexpr size_t kTouchedBytes = size_t(kLayerWidth) * kFullHeight * sizeof(uint32_t);

Surface layer(uint32_t seed) {
  Surface s;
  s.setInnerSize(kLayerWidth, kLayerHeight);
  uint32_t v = seed;
  for (int y = 0; y < kLayerHeight; ++y)
    for (int x = 0; x < kLayerWidth; ++x) {
      v = v * 1664525u + 1013904223u;
      s.setPixel(x, y, v >> 8);
    }
  return s;
}

void BM_Memcpy(benchmark::State& state) {
  std::vector<uint32_t> src(kTouchedBytes / 4, 0x123456), dst(kTouchedBytes / 4);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), kTouchedBytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTouchedBytes));
}
BENCHMARK(BM_Memcpy);

void BM_FullScreenTransfer(benchmark::State& state, uint32_t rop) {
  Surface src = layer(1), dst = layer(2);
  for (auto _ : state) {
    bitBlt(dst, 0, 0, kFullWidth, kFullHeight, src, 0, 0, rop);
    benchmark::DoNotOptimize(dst.pixels());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTouchedBytes));
}
BENCHMARK_CAPTURE(BM_FullScreenTransfer, SRCCOPY, SRCCOPY);
BENCHMARK_CAPTURE(BM_FullScreenTransfer, SRCAND, SRCAND);
BENCHMARK_CAPTURE(BM_FullScreenTransfer, SRCINVERT, SRCINVERT);

void BM_FullScreenInvertBox(benchmark::State& state) {
  Surface s = layer(3);
  s.drawMode = kDrawInvert;
  for (auto _ : state) {
    s.fillBox(0, 0, kFullWidth, kFullHeight, 0);
    benchmark::DoNotOptimize(s.pixels());
    benchmark::ClobberMemory();
  }
  // 785 x 577 pixels: the box includes both corners.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kLayerWidth) * (kFullHeight + 1) *
                          4);
}
BENCHMARK(BM_FullScreenInvertBox);

// The staff roll's scroll: a layer copied onto itself one pixel up.
void BM_ScrollUpOnePixel(benchmark::State& state) {
  Surface s = layer(4);
  for (auto _ : state) {
    bitBlt(s, 0, 0, kFullWidth, kFullHeight, s, 0, 1, SRCCOPY);
    benchmark::DoNotOptimize(s.pixels());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTouchedBytes));
}
BENCHMARK(BM_ScrollUpOnePixel);

}  // namespace
}  // namespace zel
