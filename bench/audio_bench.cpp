// Audio costs: one second of music plus an effect through the mixer, and SoundFont loading.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "../tests/audio_fixtures.h"
#include "platform/audio.h"

namespace {

namespace fs = std::filesystem;
using namespace zel::fixtures;

fs::path benchDir() {
  static const fs::path dir =
      fs::temp_directory_path() / ("zelmana-audio-bench-" + std::to_string(getpid()));
  return dir;
}

std::unique_ptr<zel::Audio> makeAudio(const char* soundfont) {
  zel::AudioOptions options;
  options.soundfont = soundfont;
  options.soundFontWaitMs = -1;
  return std::make_unique<zel::Audio>(options, [](std::string_view) { return std::nullopt; });
}

// Rendering one second of a busy piece with an effect on top, in the device's 1024-frame
// blocks. Target: under 30 ms of CPU (3 % of a core) with TimGM6mb. The process's CPU time
// counts the worker that renders the music ahead; the ten-minute piece streams, so every
// second is synthesised.
void BM_RenderOneSecondOfMusicAndEffect(benchmark::State& state) {
  if (!fs::exists(kTimGM6mb)) return state.SkipWithError("TimGM6mb not installed");
  const fs::path piece = benchDir() / "band.mid";
  const fs::path effect = benchDir() / "effect.wav";
  writeFile(piece, bandPiece(300));  // ten minutes: it never ends while measured
  writeFile(effect, wavFile(tone(1.0, 22050, 1, 660, 0.5), 22050, 1));
  auto audio = makeAudio(kTimGM6mb);
  audio->sendCommand("open \"" + piece.string() + "\" alias bgm", nullptr);
  audio->sendCommand("play bgm notify", nullptr);
  std::vector<int16_t> block(2 * 1024);
  for (auto _ : state) {
    audio->playSound(effect);
    for (int frames = 0; frames < zel::kAudioRate; frames += 1024) {
      audio->render(block.data(), 1024);
      benchmark::DoNotOptimize(block.data());
    }
  }
  std::string mode;
  audio->sendCommand("status bgm mode", &mode);
  if (mode != "playing") state.SkipWithError("the piece ended while measured");
  state.SetLabel("one second of audio per iteration");
  audio.reset();
  fs::remove_all(benchDir());
}
BENCHMARK(BM_RenderOneSecondOfMusicAndEffect)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// One second of a piece heard before, mixed from memory in the device's 1024-frame blocks: what
// the audio device's thread costs while a piece repeats. The synth does not run.
void BM_MixOneSecondOfARepeat(benchmark::State& state) {
  if (!fs::exists(kTimGM6mb)) return state.SkipWithError("TimGM6mb not installed");
  const fs::path piece = benchDir() / "repeat.mid";
  writeFile(piece, bandPiece(10));  // twenty seconds
  auto audio = makeAudio(kTimGM6mb);
  audio->sendCommand("open \"" + piece.string() + "\" alias bgm", nullptr);
  audio->sendCommand("play bgm", nullptr);
  std::vector<int16_t> block(2 * 1024);
  auto second = [&] {
    for (int frames = 0; frames < zel::kAudioRate; frames += 1024) {
      audio->render(block.data(), 1024);
      benchmark::DoNotOptimize(block.data());
    }
  };
  for (int s = 0; s < 25; ++s) second();  // the whole take, and its dying sound
  int seconds = 0;
  for (auto _ : state) {
    if (seconds++ % 18 == 0) {
      state.PauseTiming();
      audio->sendCommand("seek bgm to start", nullptr);
      audio->sendCommand("play bgm", nullptr);
      state.ResumeTiming();
    }
    second();
  }
  state.SetLabel("one second of audio per iteration");
  audio.reset();
  fs::remove_all(benchDir());
}
BENCHMARK(BM_MixOneSecondOfARepeat)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// One second of silence: no piece open, no effect. The synth does not run; this is what the
// audio device's thread costs while the program shows a still screen.
void BM_RenderOneSecondOfSilence(benchmark::State& state) {
  if (!fs::exists(kTimGM6mb)) return state.SkipWithError("TimGM6mb not installed");
  auto audio = makeAudio(kTimGM6mb);
  std::vector<int16_t> block(2 * 1024);
  for (auto _ : state) {
    for (int frames = 0; frames < zel::kAudioRate; frames += 1024) {
      audio->render(block.data(), 1024);
      benchmark::DoNotOptimize(block.data());
    }
  }
  state.SetLabel("one second of audio per iteration");
}
BENCHMARK(BM_RenderOneSecondOfSilence)->Unit(benchmark::kMicrosecond);

// From the constructor to a synth ready to play (real time: the load runs on its own thread).
void BM_LoadSoundFont(benchmark::State& state, const char* soundfont) {
  if (!fs::exists(soundfont)) return state.SkipWithError("SoundFont not installed");
  for (auto _ : state) {
    auto audio = makeAudio(soundfont);
    benchmark::DoNotOptimize(audio.get());
    state.PauseTiming();  // not the tear-down
    audio.reset();
    state.ResumeTiming();
  }
}
BENCHMARK_CAPTURE(BM_LoadSoundFont, TimGM6mb, kTimGM6mb)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_LoadSoundFont, FluidR3_GM, kFluidR3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
