// The screens on the sample game: one scroll tick of the staff roll (seven full-screen
// transfers and one invert), next to a memcpy of the same bytes, and one menu cursor move.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/form.h"

namespace {

// A Form on the sample game after start-up, with its own save folder.
class SampleGame {
 public:
  explicit SampleGame(benchmark::State& state) {
    const std::filesystem::path game = ZELMANA_SAMPLE_GAME;
    if (!std::filesystem::exists(game / "font")) {
      state.SkipWithError(("no sample game at " + game.string() + " yet").c_str());
      return;
    }
    saveDir_ = (std::filesystem::temp_directory_path() / "zelmana-bench-XXXXXX").string();
    if (!mkdtemp(saveDir_.data())) std::abort();
    zel::PlatformOptions options;
    options.gameDir = game;
    options.saveDir = saveDir_;
    options.headless = true;
    platform_ = std::make_unique<zel::Platform>(zel::makeHeadlessBackend(""), options);
    form_ = std::make_unique<zel::Form>(*platform_);
    form_->Form_Load();
  }
  ~SampleGame() {
    form_.reset();
    platform_.reset();
    if (!saveDir_.empty()) std::filesystem::remove_all(saveDir_);
  }
  explicit operator bool() const { return form_ != nullptr; }
  zel::Form& form() { return *form_; }

 private:
  std::string saveDir_;
  std::unique_ptr<zel::Platform> platform_;
  std::unique_ptr<zel::Form> form_;
};

// Bytes a scroll tick moves: seven transfers and one invert over the 785 x 576 clipped layer.
constexpr size_t kScrollTickBytes = size_t(8) * 785 * 576 * sizeof(uint32_t);

void BM_StaffRollScrollTick(benchmark::State& state) {
  SampleGame game(state);
  if (!game) return;
  zel::Form& f = game.form();
  f.grpl("graphic\\background\\S_Storage2.dsj");
  f.スタッフ表示準備();
  f.スタッフ表示中();  // draws row 0
  for (auto _ : state) {
    f.ScrollCount = 0;  // keep scrolling, never drawing the next row
    f.スタッフ表示中();
    benchmark::DoNotOptimize(f.Buffer1.pixels());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kScrollTickBytes));
}
BENCHMARK(BM_StaffRollScrollTick)->Unit(benchmark::kMicrosecond);

void BM_MemcpyOfAScrollTick(benchmark::State& state) {
  std::vector<uint32_t> src(kScrollTickBytes / 4, 0x123456), dst(kScrollTickBytes / 4);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), kScrollTickBytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kScrollTickBytes));
}
BENCHMARK(BM_MemcpyOfAScrollTick)->Unit(benchmark::kMicrosecond);

// A right-then-left pair on the main menu: two sounds, four panel inversions.
void BM_MenuCursorMovePair(benchmark::State& state) {
  SampleGame game(state);
  if (!game) return;
  zel::Form& f = game.form();
  f.メニュー前();
  for (auto _ : state) {
    f.メニュー選択右();
    f.メニュー選択左();
    benchmark::DoNotOptimize(f.Mode_W1.pixels());
  }
}
BENCHMARK(BM_MenuCursorMovePair)->Unit(benchmark::kMicrosecond);

}  // namespace
