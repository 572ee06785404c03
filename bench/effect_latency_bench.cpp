// An effect's latency on a real audio device (SDL's dummy driver, which asks for blocks in real
// time as a sound card does), while music plays: from the moment the command is given to the
// end of the device callback that mixes the effect's first sample. The device's 1024-frame
// blocks alone make it 0-23 ms; what the mixer adds to that shows here.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include "../tests/audio_fixtures.h"
#include "platform/audio.h"

namespace {

namespace fs = std::filesystem;
using namespace zel::fixtures;
using Clock = std::chrono::steady_clock;

struct Device {
  zel::Audio* audio = nullptr;
  // Set when the command has returned; the first callback that starts after it mixes the
  // effect from its first frame, and records when it ends.
  std::atomic<int64_t> commandDone{-1};
  std::atomic<int64_t> mixedAt{-1};

  static int64_t now() { return Clock::now().time_since_epoch().count(); }
  static void fill(void* userdata, Uint8* stream, int len) {
    auto* device = static_cast<Device*>(userdata);
    const int64_t start = now();
    device->audio->render(reinterpret_cast<int16_t*>(stream), len / 4);
    const int64_t done = device->commandDone;
    if (done >= 0 && start >= done && device->mixedAt < 0) device->mixedAt = now();
  }
};

void BM_EffectLatencyWhileMusicPlays(benchmark::State& state) {
  if (!fs::exists(kTimGM6mb)) return state.SkipWithError("TimGM6mb not installed");
  const fs::path dir =
      fs::temp_directory_path() / ("zelmana-latency-bench-" + std::to_string(getpid()));
  writeFile(dir / "band.mid", bandPiece(60));  // two minutes: it plays throughout
  writeFile(dir / "effect.wav", wavFile(tone(0.2, 44100, 2, 660, 0.3), 44100, 2));
  zel::AudioOptions options;
  options.soundfont = kTimGM6mb;
  options.soundFontWaitMs = -1;
  zel::Audio audio(options, [](std::string_view) { return std::nullopt; });
  audio.sendCommand("open \"" + (dir / "band.mid").string() + "\" alias bgm", nullptr);
  audio.sendCommand("play bgm notify", nullptr);

  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return state.SkipWithError(SDL_GetError());
  Device device;
  device.audio = &audio;
  SDL_AudioSpec want{};
  want.freq = zel::kAudioRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &Device::fill;
  want.userdata = &device;
  SDL_AudioSpec have{};
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!id) return state.SkipWithError(SDL_GetError());
  SDL_PauseAudioDevice(id, 0);
  std::this_thread::sleep_for(std::chrono::seconds(1));  // the music is under way

  std::mt19937 random(1);
  std::uniform_int_distribution<int> pause(5000, 40000);  // microseconds: any phase of a block
  double worstMs = 0;
  for (auto _ : state) {
    std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
    device.mixedAt = -1;
    const int64_t commandAt = Device::now();
    audio.playSound(dir / "effect.wav");
    device.commandDone = Device::now();
    while (device.mixedAt < 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    device.commandDone = -1;
    const double seconds =
        std::chrono::duration<double>(Clock::duration(device.mixedAt.load() - commandAt)).count();
    worstMs = std::max(worstMs, seconds * 1000);
    state.SetIterationTime(seconds);
  }
  SDL_CloseAudioDevice(id);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  ::unsetenv("SDL_AUDIODRIVER");
  state.counters["worst_ms"] = worstMs;
  state.SetLabel("mean: command to the end of the callback that mixes it");
  fs::remove_all(dir);
}
BENCHMARK(BM_EffectLatencyWhileMusicPlays)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(300);

}  // namespace
