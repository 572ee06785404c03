// The real backend on SDL's dummy video driver: the player's own keys (Alt+Enter, F12) are
// handled in the platform and never reach the program; every other key does.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "headless_form.h"
#include "platform/platform.h"
#include "platform/sdl_keys.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

struct Key {
  Uint32 type;  // SDL_KEYDOWN or SDL_KEYUP
  SDL_Keycode sym;
  Uint16 mod = KMOD_NONE;
  bool repeat = false;
};
constexpr Uint32 kDown = SDL_KEYDOWN, kUp = SDL_KEYUP;

struct Seen {
  InputEvent::Kind kind;
  int keyCode;
  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << (s.kind == InputEvent::Kind::KeyDown ? "down " : "up ") << s.keyCode;
}

class SdlBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    options_.screenshotDir = (dir_.path() / "screenshots").string();
  }
  void TearDown() override { ::unsetenv("SDL_VIDEODRIVER"); }

  void open() {
    std::string error;
    backend_ = makeSdlBackend(options_, &error);
    ASSERT_TRUE(backend_) << error;
    events();  // what the window says about itself on opening
  }

  static void push(const Key& key) {
    SDL_Event e{};
    e.type = key.type;
    e.key.type = key.type;
    e.key.state = key.type == kDown ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = key.repeat ? 1 : 0;
    e.key.keysym.sym = key.sym;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key.sym);
    e.key.keysym.mod = key.mod;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }

  // The key events the program receives, and whether an expose came with them.
  std::vector<Seen> events(bool* exposed = nullptr) {
    std::vector<InputEvent> got;
    backend_->waitUntil(backend_->now() + 20, got);
    std::vector<Seen> keys;
    for (const InputEvent& e : got) {
      if (e.kind == InputEvent::Kind::KeyDown || e.kind == InputEvent::Kind::KeyUp)
        keys.push_back({e.kind, e.keyCode});
      if (e.kind == InputEvent::Kind::Expose && exposed) *exposed = true;
    }
    return keys;
  }

  static SDL_Window* window() {
    for (Uint32 id = 1; id < 100; ++id)
      if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
  }
  static bool fullscreen() {
    return (SDL_GetWindowFlags(window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
           SDL_WINDOW_FULLSCREEN_DESKTOP;
  }

  std::vector<fs::path> screenshots() const {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(options_.screenshotDir, ec))
      files.push_back(entry.path());
    return files;
  }

  test::TempDir dir_;
  WindowOptions options_;
  std::unique_ptr<Backend> backend_;
};

TEST_F(SdlBackendTest, PlayerKeysNeverReachTheProgramAndOtherKeysDo) {
  const int alt = virtualKeyFromSdl(SDLK_LALT), enter = VK_RETURN;
  const auto down = InputEvent::Kind::KeyDown, up = InputEvent::Kind::KeyUp;
  struct Case {
    const char* name;
    std::vector<Key> keys;
    std::vector<Seen> seen;
    bool toggles;
  };
  const Case cases[] = {
      {"Alt+Enter, held and repeated",
       {{kDown, SDLK_LALT, KMOD_LALT},
        {kDown, SDLK_RETURN, KMOD_LALT},
        {kDown, SDLK_RETURN, KMOD_LALT, true},
        {kUp, SDLK_RETURN, KMOD_LALT},
        {kUp, SDLK_LALT}},
       {{down, alt}, {up, alt}},
       true},
      {"Alt let go before Enter",
       {{kDown, SDLK_RALT, KMOD_RALT},
        {kDown, SDLK_RETURN, KMOD_RALT},
        {kUp, SDLK_RALT},
        {kUp, SDLK_RETURN}},
       {{down, alt}, {up, alt}},
       true},
      {"Alt and the keypad's Enter",
       {{kDown, SDLK_KP_ENTER, KMOD_LALT | KMOD_NUM}, {kUp, SDLK_KP_ENTER, KMOD_LALT | KMOD_NUM}},
       {},
       true},
      {"Enter held, then Alt: the repeats are the program's",
       {{kDown, SDLK_RETURN},
        {kDown, SDLK_LALT, KMOD_LALT},
        {kDown, SDLK_RETURN, KMOD_LALT, true},
        {kUp, SDLK_RETURN, KMOD_LALT},
        {kUp, SDLK_LALT}},
       {{down, enter}, {down, alt}, {down, enter}, {up, enter}, {up, alt}},
       false},
      {"Enter and Control+Enter",
       {{kDown, SDLK_RETURN},
        {kUp, SDLK_RETURN},
        {kDown, SDLK_RETURN, KMOD_LCTRL},
        {kUp, SDLK_RETURN, KMOD_LCTRL}},
       {{down, enter}, {up, enter}, {down, enter}, {up, enter}},
       false},
      {"F11 and F10 are the program's",
       {{kDown, SDLK_F11}, {kUp, SDLK_F11}, {kDown, SDLK_F10}, {kUp, SDLK_F10}},
       {{down, VK_F1 + 10}, {up, VK_F1 + 10}, {down, VK_F1 + 9}, {up, VK_F1 + 9}},
       false},
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool before = fullscreen();
    for (const Key& key : c.keys) push(key);
    bool exposed = false;
    EXPECT_EQ(events(&exposed), c.seen);
    EXPECT_EQ(fullscreen(), c.toggles ? !before : before);
    // The picture is drawn again at its new size.
    if (c.toggles) {
      EXPECT_TRUE(exposed);
    }
  }
  // F12 is never the program's: not alone, not held, not with a modifier.
  for (const Key& key : std::vector<Key>{{kDown, SDLK_F12},
                                         {kDown, SDLK_F12, KMOD_NONE, true},
                                         {kUp, SDLK_F12},
                                         {kDown, SDLK_F12, KMOD_LSHIFT},
                                         {kUp, SDLK_F12, KMOD_LSHIFT}})
    push(key);
  EXPECT_EQ(events(), std::vector<Seen>{});
}

TEST_F(SdlBackendTest, LeavingTheFullScreenGivesTheWindowItsSizeBack) {
  options_.scale = 2;
  open();
  EXPECT_FALSE(fullscreen());
  for (int toggle = 0; toggle < 2; ++toggle) {
    push({kDown, SDLK_RETURN, KMOD_LALT});
    push({kUp, SDLK_RETURN, KMOD_LALT});
    events();
  }
  EXPECT_FALSE(fullscreen());
  int w = 0, h = 0;
  SDL_GetWindowSize(window(), &w, &h);
  EXPECT_EQ(w, 2 * kClientWidth);
  EXPECT_EQ(h, 2 * kClientHeight);
}

TEST_F(SdlBackendTest, F12SavesWhatThePlayerSeesAtItsScaleAndPrintsWhere) {
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    options_.scale = scale;
    open();
    Surface client;
    client.setInnerSize(kClientWidth, kClientHeight);
    for (int y = 0; y < kClientHeight; ++y)
      for (int x = 0; x < kClientWidth; ++x) client.setPixel(x, y, rgb(x & 255, y & 255, 77));
    backend_->present(client);

    const std::vector<fs::path> before = screenshots();
    // Twice within the same second: two files, neither overwritten, each path printed once.
    ::testing::internal::CaptureStdout();
    for (int shot = 0; shot < 2; ++shot) {
      push({kDown, SDLK_F12});
      push({kUp, SDLK_F12});
      events();
    }
    const std::string printed = ::testing::internal::GetCapturedStdout();
    std::vector<std::string> added;
    for (const fs::path& file : screenshots())
      if (std::find(before.begin(), before.end(), file) == before.end())
        added.push_back(file.string());
    std::vector<std::string> lines;
    for (size_t at = 0; at < printed.size();) {
      const size_t end = printed.find('\n', at);
      lines.push_back(printed.substr(at, end - at));
      at = end + 1;
    }
    ASSERT_EQ(lines.size(), 2u) << printed;
    std::vector<std::string> sortedLines = lines;
    std::sort(sortedLines.begin(), sortedLines.end());
    std::sort(added.begin(), added.end());
    EXPECT_EQ(sortedLines, added);
    EXPECT_EQ(fs::path(lines[0]).parent_path(), fs::path(options_.screenshotDir));
    EXPECT_EQ(fs::path(lines[0]).extension(), ".png");
    Surface saved;
    saved.autoSize = true;
    ASSERT_TRUE(saved.loadPicture(lines[1]).ok) << lines[1];
    ASSERT_EQ(saved.innerWidth(), kClientWidth * scale);
    ASSERT_EQ(saved.innerHeight(), kClientHeight * scale);
    for (int y = 0; y < saved.innerHeight(); y += 7)
      for (int x = 0; x < saved.innerWidth(); x += 5)
        ASSERT_EQ(saved.pixel(x, y), client.pixel(x / scale, y / scale)) << x << "," << y;
    backend_.reset();
  }
}

}  // namespace
}  // namespace zel
