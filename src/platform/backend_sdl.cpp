// The SDL backend: a real window, keyboard, game controllers and audio device, and the real
// clock. Waiting sleeps in SDL's event queue until an event or the deadline, so an idle program
// uses no CPU.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/pads.h"
#include "platform/platform.h"
#include "platform/sdl_keys.h"
#include "platform/surface.h"
#include "platform/system.h"
#include "platform/x11_errors.h"

namespace zel {

namespace {

class SdlBackend final : public Backend {
 public:
  ~SdlBackend() override {
    // The audio thread must stop before the mixer it calls goes away, and the mixer must not
    // call back into a backend that is gone.
    if (audioDevice_) SDL_CloseAudioDevice(audioDevice_);
    if (audio_) audio_->setOutputHooks(nullptr, nullptr);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    pads_.stop();
    SDL_Quit();
  }

  bool open(const WindowOptions& options, std::string* error) {
    options_ = options;
    if (options_.scale < 1) options_.scale = 1;
    // Without a display SDL would quietly fall back to an invisible offscreen window; a
    // player must be told instead. SDL_VIDEODRIVER still chooses any driver on purpose.
    bool driverChosen = hasEnv("SDL_VIDEODRIVER");
    if (!driverChosen && !hasEnv("DISPLAY") && !hasEnv("WAYLAND_DISPLAY")) {
      if (error) *error = "neither DISPLAY nor WAYLAND_DISPLAY is set";
      return false;
    }
    Pads::configure();
    tolerateMessagesToGoneWindows();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail(error);
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!driverChosen && (driver == "offscreen" || driver == "dummy")) {
      if (error) *error = "SDL found no display, only its " + driver + " video driver";
      return false;
    }
    if (Uint32 type = SDL_RegisterEvents(1); type != Uint32(-1)) wakeEvent_ = type;
    start_ = SDL_GetPerformanceCounter();
    ticksPerMs_ = double(SDL_GetPerformanceFrequency()) / 1000.0;

    Uint32 flags = SDL_WINDOW_SHOWN;
    fullscreen_ = options_.fullscreen;
    if (fullscreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(kCaption, 0, 0, kClientWidth * options_.scale,
                               kClientHeight * options_.scale, flags);
    if (!window_) return fail(error);

    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // A window at the picture's own size needs no scaling, and SDL's software renderer shows
    // it soonest: an accelerated one takes 60-100 ms to start (longer than all the rest before
    // the first frame), and without a graphics card each of its frames costs more too. A
    // scaled picture is left to the accelerated renderer. SDL_RENDER_DRIVER still chooses.
    if (options_.scale == 1 && !options_.fullscreen) {
      SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
      SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    }
    // No vsync: presenting must never hold up the timers.
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_ || !createTexture()) return fail(error);

    // Keys only: no text input (and no input-method window) is wanted.
    SDL_StopTextInput();
    if (options_.fullscreen) SDL_ShowCursor(SDL_DISABLE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    return true;
  }

  bool isHeadless() const override { return false; }

  double now() const override { return double(SDL_GetPerformanceCounter() - start_) / ticksPerMs_; }

  void waitUntil(double deadline, std::vector<InputEvent>& events) override {
    if (dropHooks_) {
      audio_->setOutputHooks(nullptr, nullptr);
      dropHooks_ = false;
    }
    // A device kept open in silence is let go of on time even when nothing else is due.
    if (audioDevice_ && restingSince_ >= 0)
      deadline = std::min(deadline, restingSince_ + options_.audioIdleCloseMs);
    // A click's key-up held back goes as soon as its frame has had its tick.
    const size_t before = events.size();
    pointer_.release(lastWaitEnd_, heldKeys_, events);
    if (events.size() == before) waitForEvents(std::min(deadline, pointer_.nextRelease()), events);
    lastWaitEnd_ = now();
    if (silentAudio_) renderSilently();
    letGoOfSilentDevice();
  }

  void waitForEvents(double deadline, std::vector<InputEvent>& events) {
    size_t before = events.size();
    woken_ = false;
    events.insert(events.end(), injected_.begin(), injected_.end());
    injected_.clear();
    // Game controllers start once the first frame is up: their start-up never delays it, and
    // pads plugged in already are announced then.
    if (!pads_.started() && !padsFailed_) padsFailed_ = !pads_.start();
    pads_.update();
    // Waiting asks the display server first; only a loop that is behind must ask it here.
    if (deadline <= now()) SDL_PumpEvents();
    takeQueuedEvents(events);
    // Events the program does not use (mouse motion...) do not end the wait.
    while (events.size() == before && !woken_) {
      double remaining = deadline - now();
      if (remaining <= 0) return;
      // Whole milliseconds, rounded up so that the deadline has passed on waking; the pads are
      // read between slices of the wait.
      int timeout = int(std::ceil(std::min(remaining, double(pads_.pollInterval()))));
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, timeout)) translate(e, events);
      pads_.update();
      takeQueuedEvents(events);
    }
  }

  // What is in SDL's queue already, without asking the display server again (each SDL_PollEvent
  // would): the wait has just done that, and an idle window then wakes for less.
  void takeQueuedEvents(std::vector<InputEvent>& events) {
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
      translate(e, events);
  }

  void inject(const InputEvent& event) override { injected_.push_back(event); }

  void wake() override {
    SDL_Event e{};
    e.type = wakeEvent_;
    SDL_PushEvent(&e);
  }

  void present(const Surface& client) override {
    int w = std::min(client.innerWidth(), kClientWidth);
    int h = std::min(client.innerHeight(), kClientHeight);
    if (w > 0 && h > 0) {
      SDL_Rect area{0, 0, w, h};
      SDL_UpdateTexture(texture_, &area, client.pixels(), client.innerWidth() * 4);
    }
    shown_ = &client;
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    // Whole pixels only, centred: in a window the chosen scale (less if it does not fit), on
    // the full screen the largest that fits.
    int fit = std::max(1, std::min(outW / kClientWidth, outH / kClientHeight));
    int scale = fullscreen_ ? fit : std::min(options_.scale, fit);
    shownScale_ = scale;
    SDL_Rect dest{(outW - kClientWidth * scale) / 2, (outH - kClientHeight * scale) / 2,
                  kClientWidth * scale, kClientHeight * scale};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
    SDL_RenderPresent(renderer_);
  }

  void attachAudio(Audio& audio) override {
    audio_ = &audio;
    startAudio();
    if (audioDevice_) audio.setOutputHooks([this] { takeUpDeviceAgain(); }, [this] { wake(); });
  }

 private:
  void startAudio() {
    {
      sys::QuietStderr quiet;  // drivers that find no device print pages of complaints
      openAudio(*audio_);
    }
    if (!audioDevice_) {
      noAudio();
      // Without a device the mixer still runs on the real clock, its output dropped, so every
      // piece ends on time and whatever waits for its end goes on.
      silentAudio_ = audio_;
      silentStart_ = now();
      silentBlocks_ = 0;
      // The mixer now runs on this thread: no hooks (this may run inside one; they go on the
      // next wait).
      dropHooks_ = true;
      return;
    }
    SDL_PauseAudioDevice(audioDevice_, 0);
  }

  // A device playing silence still wakes its thread for every block: after a while of it the
  // device is closed (the mix is silent, so without a click), and opened again by the next
  // command that starts a sound, before that sound's first block is mixed.
  void letGoOfSilentDevice() {
    if (!audioDevice_ || !audio_->resting()) {
      restingSince_ = -1;
      return;
    }
    if (restingSince_ < 0) restingSince_ = now();
    if (now() - restingSince_ < options_.audioIdleCloseMs) return;
    SDL_CloseAudioDevice(audioDevice_);
    audioDevice_ = 0;
    deviceLetGo_ = true;
    restingSince_ = -1;
  }

  void takeUpDeviceAgain() {
    if (!deviceLetGo_) return;
    deviceLetGo_ = false;
    startAudio();
  }

  void openAudio(Audio& audio) {
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec want{};
    want.freq = kAudioRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kDeviceFrames;
    want.callback = &SdlBackend::fillAudio;
    want.userdata = &audio;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the device needs.
    audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  }

  // Renders, in the device's blocks, everything up to the block that holds the present moment,
  // as a device would have asked for it. A stall longer than a second (a suspended machine) is
  // skipped, as a device would skip it, instead of being caught up in one go.
  void renderSilently() {
    const int64_t due =
        int64_t(std::ceil((now() - silentStart_) * kAudioRate / 1000.0 / kDeviceFrames));
    const int64_t stall = kAudioRate / kDeviceFrames;
    if (due - silentBlocks_ > stall) silentBlocks_ = due - stall;
    silentBuffer_.resize(size_t(kDeviceFrames) * 2);
    for (; silentBlocks_ < due; ++silentBlocks_)
      silentAudio_->render(silentBuffer_.data(), kDeviceFrames);
  }

  static void fillAudio(void* userdata, Uint8* stream, int len) {
    static_cast<Audio*>(userdata)->render(reinterpret_cast<int16_t*>(stream), len / 4);
  }

  void noAudio() {
    std::fprintf(stderr, "zelmana: no audio device (%s); playing without sound\n", SDL_GetError());
  }

  static bool hasEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] != '\0';
  }

  bool fail(std::string* error) {
    if (error) *error = SDL_GetError();
    return false;
  }

  bool createTexture() {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 kClientWidth, kClientHeight);
    return texture_ != nullptr;
  }

  // Alt+Enter and F12 belong to the player: handled here, their key-down, its repeats and
  // their key-up never reach the program. True when the event was one of them.
  bool playerKey(const SDL_KeyboardEvent& key, std::vector<InputEvent>& events) {
    auto held = std::find(playerKeys_.begin(), playerKeys_.end(), key.keysym.scancode);
    if (key.type == SDL_KEYUP) {
      if (held == playerKeys_.end()) return false;
      playerKeys_.erase(held);
      return true;
    }
    if (held != playerKeys_.end()) return true;  // a repeat
    const SDL_Keycode sym = key.keysym.sym;
    const bool altEnter =
        (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (key.keysym.mod & KMOD_ALT) != 0;
    if (key.repeat || !(altEnter || sym == SDLK_F12)) return false;
    playerKeys_.push_back(key.keysym.scancode);
    if (altEnter)
      toggleFullscreen(events);
    else
      saveScreenshot();
    return true;
  }

  void toggleFullscreen(std::vector<InputEvent>& events) {
    const bool on = !fullscreen_;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
      std::fprintf(stderr, "zelmana: cannot %s the full screen: %s\n", on ? "go to" : "leave",
                   SDL_GetError());
      return;
    }
    fullscreen_ = on;
    if (!on)
      SDL_SetWindowSize(window_, kClientWidth * options_.scale, kClientHeight * options_.scale);
    SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
    events.push_back({InputEvent::Kind::Expose, 0});
  }

  // Saves what the player sees, at the scale it is shown, as screenshots/<date>_<time>.png in
  // the save folder, and prints its path.
  void saveScreenshot() {
    namespace fs = std::filesystem;
    if (!shown_ || options_.screenshotDir.empty()) return;
    const fs::path dir = pathFromUtf8(options_.screenshotDir);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
      std::fprintf(stderr, "zelmana: cannot make the screenshot folder %s: %s\n",
                   utf8FromPath(dir).c_str(), ec.message().c_str());
      return;
    }
    const std::time_t now = std::time(nullptr);
    const std::tm local = sys::localTime(now);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
    fs::path file = dir / (std::string("zelmana_") + stamp + ".png");
    for (int n = 2; fs::exists(file, ec) || fs::is_symlink(file, ec); ++n)
      file = dir / ("zelmana_" + std::string(stamp) + "_" + std::to_string(n) + ".png");
    std::string error;
    if (!savePicture(*shown_, shownScale_, file, &error)) {
      std::fprintf(stderr, "zelmana: %s\n", error.c_str());
      return;
    }
    std::printf("%s\n", utf8FromPath(file).c_str());
    std::fflush(stdout);
  }

  void translate(const SDL_Event& e, std::vector<InputEvent>& events) {
    if (e.type == wakeEvent_) woken_ = true;
    if (pads_.handle(e, heldKeys_, events) || pointer_.handle(e, now(), heldKeys_, events)) return;
    switch (e.type) {
      case SDL_KEYDOWN:  // auto-repeat comes as further key-downs, as the program expects
      case SDL_KEYUP: {
        if (playerKey(e.key, events)) break;
        const bool numLock = (e.key.keysym.mod & KMOD_NUM) != 0;
        const int code = virtualKeyFromSdl(e.key.keysym.sym, numLock);
        const SDL_Scancode scancode = e.key.keysym.scancode;
        const HeldKeys::Holder key{HeldKeys::kKeyboard, scancode != SDL_SCANCODE_UNKNOWN
                                                            ? int(scancode)
                                                            : SDL_NUM_SCANCODES + e.key.keysym.sym};
        if (e.type == SDL_KEYDOWN)
          heldKeys_.press(key, code, events);
        else
          heldKeys_.release(key, code, events);
        break;
      }
      case SDL_QUIT:
        events.push_back({InputEvent::Kind::Quit, 0});
        break;
      case SDL_DROPFILE:  // a file or folder dropped on the window: another game to open
      case SDL_DROPTEXT:  // dragged text names no file: only let go of
        if (e.drop.file) {
          if (e.type == SDL_DROPFILE) events.push_back({InputEvent::Kind::Open, 0, e.drop.file});
          SDL_free(e.drop.file);
        }
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            events.push_back({InputEvent::Kind::Quit, 0});
            break;
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            events.push_back({InputEvent::Kind::Expose, 0});
            break;
        }
        break;
      case SDL_RENDER_DEVICE_RESET:  // the texture is gone with the device
        createTexture();
        events.push_back({InputEvent::Kind::Expose, 0});
        break;
      case SDL_RENDER_TARGETS_RESET:
        events.push_back({InputEvent::Kind::Expose, 0});
        break;
    }
  }

  WindowOptions options_;
  Uint64 start_ = 0;
  double ticksPerMs_ = 1;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_AudioDeviceID audioDevice_ = 0;
  std::vector<InputEvent> injected_;
  Uint32 wakeEvent_ = SDL_USEREVENT;  // pushed by wake()
  bool woken_ = false;
  static constexpr int kDeviceFrames = 1024;  // frames of one block of the audio device
  Audio* audio_ = nullptr;                    // the mixer
  double restingSince_ = -1;                  // when the mix was first seen silent; -1: it sounds
  bool deviceLetGo_ = false;                  // closed in silence, to be opened on the next sound
  bool dropHooks_ = false;                    // the device could not be opened again
  Audio* silentAudio_ = nullptr;              // the mixer, when no device plays it
  double silentStart_ = 0;
  int64_t silentBlocks_ = 0;
  std::vector<int16_t> silentBuffer_;
  bool fullscreen_ = false;
  const Surface* shown_ = nullptr;  // the picture on screen, at shownScale_
  int shownScale_ = 1;
  std::vector<SDL_Scancode> playerKeys_;  // player keys held down
  HeldKeys heldKeys_;                     // the program's keys held down, by keyboard and pads
  Pads pads_;
  Pointer pointer_;          // the mouse buttons as keys
  double lastWaitEnd_ = 0;   // when the last wait for events ended
  bool padsFailed_ = false;  // the game controllers could not start: keyboard only
};

}  // namespace

std::unique_ptr<Backend> makeSdlBackend(const WindowOptions& options, std::string* error) {
  auto backend = std::make_unique<SdlBackend>();
  if (!backend->open(options, error)) return nullptr;
  return backend;
}

}  // namespace zel
