// Start-up on the headless backend with the sample game: everything Form_Load builds before the
// first frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/form.h"

namespace {

void BM_FormLoad(benchmark::State& state) {
  const std::filesystem::path game = ZELMANA_SAMPLE_GAME;
  if (!std::filesystem::exists(game / "font")) {
    state.SkipWithError(("no sample game at " + game.string() + " yet").c_str());
    return;
  }
  // mkdtemp replaces the trailing XXXXXX in place, so saveDir becomes the created folder's path;
  // if it fails, the benchmark aborts instead of running without a save folder.
  std::string saveDir = (std::filesystem::temp_directory_path() / "zelmana-bench-XXXXXX").string();
  if (!mkdtemp(saveDir.data())) std::abort();

  zel::PlatformOptions options;
  options.gameDir = game;
  options.saveDir = saveDir;
  options.headless = true;
  // One Platform serves every iteration; only the Form is rebuilt each time.
  zel::Platform platform(zel::makeHeadlessBackend(""), options);
  for (auto _ : state) {
    // Building and destroying the Form run with timing paused, so each iteration times only
    // Form_Load.
    state.PauseTiming();
    auto form = std::make_unique<zel::Form>(platform);
    state.ResumeTiming();
    form->Form_Load();
    benchmark::DoNotOptimize(form->GlyphTable.data());
    state.PauseTiming();
    form.reset();
    state.ResumeTiming();
  }
  std::filesystem::remove_all(saveDir);
}
BENCHMARK(BM_FormLoad)->Unit(benchmark::kMillisecond);

}  // namespace
