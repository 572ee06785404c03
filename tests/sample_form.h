// A Form on the sample game with a fresh save folder, driven tick by tick: for the screens,
// the transitions and the staff roll, which need the game's pictures, font and music.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "scene_driver.h"

namespace zel::test {

// The save file's bytes: a speed class, then the greeting and story flags, two characters each.
inline std::string saveFileBytes(int speedClass, int greetingSeen, int storySeen) {
  auto record = [](int v) { return std::string(" ") + char(' ' + v) + "\r\n"; };
  return record(speedClass) + record(greetingSeen) + record(storySeen);
}

// No saved state: start-up opens the settings screen.
inline const std::optional<SavedState> kFirstRun = std::nullopt;

// A Form on the sample game after start-up, with a saved state (start-up requests event 1)
// or without (the settings screen is up).
class SampleForm {
 public:
  explicit SampleForm(std::optional<SavedState> saved = SavedState(0, 1, 0)) {
    if (saved) writeSavedState(saveDir_.path(), *saved);
    PlatformOptions o;
    o.gameDir = kSampleGame;
    o.saveDir = saveDir_.path();
    o.headless = true;
    o.audio.soundFontWaitMs = -1;  // music starts at once, the same on every machine
    platform_ = std::make_unique<Platform>(makeHeadlessBackend(""), o);
    form_ = std::make_unique<Form>(*platform_);
    form_->Form_Load();
  }

  Form& form() { return *form_; }
  Platform& platform() { return *platform_; }
  std::filesystem::path save(const std::string& relative) const {
    return saveDir_.path() / relative;
  }

  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) form_->total_Timer();
  }
  // One press: key down, one tick, key up.
  void press(int keyCode) {
    form_->Form_KeyDown(keyCode, 0);
    tick();
    form_->Form_KeyUp(keyCode, 0);
  }
  // Ticks until `done` holds; false when it did not within `limit` ticks.
  bool tickUntil(const std::function<bool()>& done, int limit = 2000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      tick();
    }
    return done();
  }
  // Ticks until the list of `context` takes the keys.
  bool untilList(int context, int limit = 2000) {
    return tickUntil([&] { return form_->RunMode == 3 && form_->SelectContext == context; }, limit);
  }
  // The 731 x 544 picture a player sees.
  Surface screen() {
    Surface out("screen");
    platform_->window.compose(out);
    return out;
  }

 private:
  TempDir saveDir_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<Form> form_;
};

// Every pixel of two surfaces' drawing areas, compared within a rectangle.
inline bool samePixels(const Surface& a, int ax, int ay, const Surface& b, int bx, int by, int w,
                       int h, uint32_t xorWith = 0) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (a.pixel(ax + x, ay + y) != (b.pixel(bx + x, by + y) ^ xorWith)) return false;
  return true;
}

}  // namespace zel::test
