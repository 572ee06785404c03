// The event loop's own cost in virtual time: one virtual second of a program whose handlers do
// nothing, with both timers at the 1/64 s pace (128 ticks) and the mix rendered for the second.
// Next to it, the window's composition that a windowed present adds to a tick, and a memcpy of
// the same client picture, its lower bound.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "app/runner.h"

namespace zel {
namespace {

class IdleProgram final : public Program {
 public:
  void load() override {}
  void frameTick() override {}
  void musicTick() override {}
  void keyDown(int, int) override {}
  void keyUp(int, int) override {}
  void paint() override {}
  bool unload() override { return true; }
  std::string dumpJson() const override { return "{}"; }
  std::optional<std::string> dumpField(std::string_view) const override { return "0"; }
};

void BM_HeadlessVirtualSecond(benchmark::State& state) {
  std::string error;
  Script script = *parseScript("wait 1000", &error);
  for (auto _ : state) {
    state.PauseTiming();
    PlatformOptions options;
    Platform pf(makeHeadlessBackend(""), options);
    pf.setInterval(pf.total, 1);
    IdleProgram program;
    Runner runner(program, pf);
    state.ResumeTiming();
    benchmark::DoNotOptimize(runner.run(&script));
  }
}
BENCHMARK(BM_HeadlessVirtualSecond)->Unit(benchmark::kMillisecond);

void BM_ComposeClient(benchmark::State& state) {
  Window window;
  Surface out;
  for (auto _ : state) {
    window.compose(out);
    benchmark::DoNotOptimize(out.pixels());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kClientWidth * kClientHeight * 4);
}
BENCHMARK(BM_ComposeClient);

void BM_MemcpyClient(benchmark::State& state) {
  const size_t bytes = size_t(kClientWidth) * kClientHeight * 4;
  std::vector<uint32_t> src(bytes / 4, 0x123456), dst(bytes / 4);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), bytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_MemcpyClient);

}  // namespace
}  // namespace zel
