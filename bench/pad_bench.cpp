// What the real backend's wait costs a still program, with and without a game controller
// plugged in (SDL's own wait would read a plugged-in pad every millisecond), waiting frame by
// frame as the frame timer does on a still screen (every 50 ms; the music watch sleeps while
// nothing plays); and what starting SDL's game-controller layer costs. Run
// with a display (Xvfb: `xvfb-run bench/zelmana_bench --benchmark_filter=Pad`): the dummy
// video driver cannot sleep in its event queue at all.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace zel {
namespace {

double seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void BM_PadIdleWait(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("needs a display (DISPLAY); run it under xvfb-run");
    return;
  }
  std::string error;
  auto backend = makeSdlBackend(WindowOptions{}, &error);
  if (!backend) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<InputEvent> events;
  backend->waitUntil(backend->now() + 50, events);  // the game controllers start
  SDL_Joystick* pad = nullptr;
  if (state.range(0)) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    pad = SDL_JoystickOpen(SDL_JoystickAttachVirtualEx(&desc));
    backend->waitUntil(backend->now() + 50, events);  // the backend opens it
  }
  const double frame = 50;
  double deadline = backend->now();
  const double cpu0 = seconds(CLOCK_PROCESS_CPUTIME_ID), wall0 = seconds(CLOCK_MONOTONIC);
  for (auto _ : state) {
    deadline += frame;
    events.clear();
    backend->waitUntil(deadline, events);
  }
  const double cpu = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
  state.counters["cpu_percent"] = 100.0 * cpu / (seconds(CLOCK_MONOTONIC) - wall0);
  if (pad) SDL_JoystickClose(pad);
}
BENCHMARK(BM_PadIdleWait)
    ->ArgName("pad")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(200)  // ten seconds of frames
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PadLayerStart(benchmark::State& state) {
  SDL_Init(SDL_INIT_EVENTS);
  for (auto _ : state) {
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    state.PauseTiming();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    state.ResumeTiming();
  }
  SDL_Quit();
}
BENCHMARK(BM_PadLayerStart)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zel
