// A Form on the sample game with a fresh save folder, driven tick by tick: for the screens,
// the transitions and the staff roll, which need the game's pictures, font and music.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "headless_form.h"

namespace zel::test {

inline const std::filesystem::path kSampleGame = ZELMANA_SAMPLE_GAME;

// Save file records: a speed class, then the greeting and story flags (two characters each).
inline std::string saveFile(int speedClass, int greetingSeen, int storySeen) {
  auto record = [](int v) { return std::string(" ") + char(' ' + v) + "\r\n"; };
  return record(speedClass) + record(greetingSeen) + record(storySeen);
}

// A font configuration: the font choice, both offsets 0, the bonus drive A.
inline std::string fontConfigFile(int fontChoice) {
  return "title\r\nlabel\r\n " + std::to_string(fontChoice) +
         " \r\nlabel\r\n 0 \r\nlabel\r\n 0 \r\nlabel\r\nA\r\n\r\n\r\nCopyright\r\n";
}

// The saved state a run starts with. Without one start-up opens the settings screen; with one
// it requests event 1.
struct SavedState {
  bool present = true;
  int speedClass = 0, greetingSeen = 1, storySeen = 0, fontChoice = 0;
};

class SampleForm {
 public:
  using Saved = SavedState;

  explicit SampleForm(Saved saved = Saved()) {
    if (saved.present) {
      writeBytes(save("D_System"), saveFile(saved.speedClass, saved.greetingSeen, saved.storySeen));
      writeBytes(save("fontcfg.txt"), fontConfigFile(saved.fontChoice));
    }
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
