// One frame of the screen effect and one 40-character line of the message routine, on the
// sample game, each next to a memcpy of the bytes it moves.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/form.h"

namespace zel {
namespace {

// A Form loaded with the sample game on the headless backend.
struct SampleForm {
  std::string saveDir;
  std::unique_ptr<Platform> platform;
  std::unique_ptr<Form> form;

  explicit SampleForm(benchmark::State& state) {
    const std::filesystem::path game = ZELMANA_SAMPLE_GAME;
    if (!std::filesystem::exists(game / "font")) {
      state.SkipWithError(("no sample game at " + game.string() + " yet").c_str());
      return;
    }
    saveDir = (std::filesystem::temp_directory_path() / "zelmana-bench-XXXXXX").string();
    if (!mkdtemp(saveDir.data())) std::abort();
    PlatformOptions options;
    options.gameDir = game;
    options.saveDir = saveDir;
    options.headless = true;
    platform = std::make_unique<Platform>(makeHeadlessBackend(""), options);
    form = std::make_unique<Form>(*platform);
    form->Form_Load();
  }
  ~SampleForm() {
    form.reset();
    platform.reset();
    if (!saveDir.empty()) std::filesystem::remove_all(saveDir);
  }
};

void copyBytes(benchmark::State& state, size_t bytes) {
  std::vector<char> src(bytes, 1), dst(bytes);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), bytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// A frame's three full-screen transfers, clipped: two onto the 785 x 587 composition layer
// (800 x 576 from (0, 0) keeps 785 x 576) and one onto the 731 x 544 window.
constexpr size_t kEffectFrameBytes = (2 * 785 * 576 + 731 * 544) * sizeof(uint32_t);

void BM_EffectFrameMemcpy(benchmark::State& state) {
  copyBytes(state, kEffectFrameBytes);
}
BENCHMARK(BM_EffectFrameMemcpy)->Unit(benchmark::kMicrosecond);

void BM_EffectFrame(benchmark::State& state) {
  SampleForm sample(state);
  if (!sample.form) return;
  Form& f = *sample.form;
  f.grpl("graphic\\background\\menu.dsj");
  for (auto _ : state) {
    // A frame halfway through an opening effect, every time.
    f.EffectKind = 1;
    f.EffectPos = 130;
    f.画面エフェクト処理2();
    benchmark::DoNotOptimize(f.Buffer1.pixels());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kEffectFrameBytes));
}
BENCHMARK(BM_EffectFrame)->Unit(benchmark::kMicrosecond);

// A line of 40 cells: the message window's interior is cleared, then each cell is copied in
// and coloured.
constexpr size_t kLineBytes = (708 * 134 + 40 * 32 * 32) * sizeof(uint32_t);

void BM_MessageLineMemcpy(benchmark::State& state) {
  copyBytes(state, kLineBytes);
}
BENCHMARK(BM_MessageLineMemcpy)->Unit(benchmark::kMicrosecond);

// FontChoice 0 cuts from the font sheet, 1 and 2 print in the system faces.
void BM_MessageLine(benchmark::State& state) {
  SampleForm sample(state);
  if (!sample.form) return;
  Form& f = *sample.form;
  f.FontChoice = int(state.range(0));
  f.fontst.fontName = f.FontChoice == 1 ? "ＭＳ Ｐゴシック" : "ＭＳ Ｐ明朝";
  // A scene line of 40 characters with a colour code: the speaker, a colon, the words.
  f.ScenarioTable[0][0] =
      "Ｃ6案内：Ｃ7「今日はとても良い天気ですね。風が気持ちいいので、少し外を歩きませんか？」";
  for (auto _ : state) {
    f.Message(0, 0, 0);
    benchmark::DoNotOptimize(f.msgbx.pixels());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kLineBytes));
}
BENCHMARK(BM_MessageLine)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zel
