// The real backend on SDL's dummy video driver: the player's own keys (Alt+Enter, F12) are
// handled in the platform and never reach the program; every other key does. Game controllers
// (SDL's virtual ones) and mouse clicks reach the program as the keys they stand for.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio_fixtures.h"
#include "headless_form.h"
#include "platform/audio.h"
#include "platform/pads.h"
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

// A dropped file or folder comes out as one Open event with its path, nothing else, and it
// ends a wait at once; dragged text is not a file and gives nothing.
TEST_F(SdlBackendTest, ADroppedFileBecomesAnOpenEventAndDroppedTextNothing) {
  open();
  auto drop = [](Uint32 type, const char* text) {
    SDL_Event e{};
    e.type = type;
    e.drop.type = type;
    e.drop.file = SDL_strdup(text);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  };
  drop(SDL_DROPTEXT, "some text");
  drop(SDL_DROPFILE, "/home/player/games/ゼルマナ");
  std::vector<InputEvent> got;
  const double start = backend_->now();
  backend_->waitUntil(start + 5000, got);
  EXPECT_LT(backend_->now() - start, 1000) << "the drop did not end the wait";
  std::erase_if(got, [](const InputEvent& e) { return e.kind == InputEvent::Kind::Expose; });
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].kind, InputEvent::Kind::Open);
  EXPECT_EQ(got[0].path, "/home/player/games/ゼルマナ");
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

// --- The mouse -------------------------------------------------------------------------------

// What the mouse does, as SDL reports it.
struct Mouse {
  enum What { Down, Up, Wheel, Motion } what;
  int button = 0;  // SDL_BUTTON_LEFT...
  int x = 100, y = 100;
  Uint32 which = 0;  // SDL_TOUCH_MOUSEID for a tap
};

void pushMouse(const Mouse& m) {
  SDL_Event e{};
  switch (m.what) {
    case Mouse::Down:
    case Mouse::Up:
      e.type = m.what == Mouse::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.button = Uint8(m.button);
      e.button.state = m.what == Mouse::Down ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = m.x;
      e.button.y = m.y;
      e.button.which = m.which;
      break;
    case Mouse::Wheel:
      e.type = SDL_MOUSEWHEEL;
      e.wheel.y = -1;
      break;
    case Mouse::Motion:
      e.type = SDL_MOUSEMOTION;
      e.motion.x = m.x;
      e.motion.y = m.y;
      e.motion.state = SDL_BUTTON_LMASK;
      break;
  }
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// The key events of every wait for a while longer than a click's key-up may be held back.
std::vector<Seen> keysWithin(Backend& backend, double ms) {
  std::vector<Seen> keys;
  const double end = backend.now() + ms;
  while (backend.now() < end) {
    std::vector<InputEvent> got;
    backend.waitUntil(end, got);
    for (const InputEvent& e : got)
      if (e.kind == InputEvent::Kind::KeyDown || e.kind == InputEvent::Kind::KeyUp)
        keys.push_back({e.kind, e.keyCode});
  }
  return keys;
}
constexpr double kAfterHold = Pointer::kClickHoldMs + 30;

// A left click (a tap too, which SDL turns into one) is Enter, a right click Shift, wherever it
// falls: the black bars of the full screen are the window too. One step a click, however long
// the button is held. Other buttons, the wheel and motion are nothing.
TEST_F(SdlBackendTest, ALeftClickIsEnterARightClickShiftAndTheRestOfTheMouseNothing) {
  const auto down = InputEvent::Kind::KeyDown, up = InputEvent::Kind::KeyUp;
  struct Case {
    const char* name;
    std::vector<Mouse> acts;  // one wait after each
    std::vector<std::vector<Seen>> seen;
  };
  const Case cases[] = {
      {"a left click",
       {{Mouse::Down, SDL_BUTTON_LEFT}, {Mouse::Up, SDL_BUTTON_LEFT}},
       {{{down, VK_RETURN}}, {{up, VK_RETURN}}}},
      {"a right click",
       {{Mouse::Down, SDL_BUTTON_RIGHT}, {Mouse::Up, SDL_BUTTON_RIGHT}},
       {{{down, VK_SHIFT}}, {{up, VK_SHIFT}}}},
      {"a tap",
       {{Mouse::Down, SDL_BUTTON_LEFT, 30, 40, SDL_TOUCH_MOUSEID},
        {Mouse::Up, SDL_BUTTON_LEFT, 30, 40, SDL_TOUCH_MOUSEID}},
       {{{down, VK_RETURN}}, {{up, VK_RETURN}}}},
      {"on the black bars, left of and below the picture",
       {{Mouse::Down, SDL_BUTTON_LEFT, -60, 10},
        {Mouse::Up, SDL_BUTTON_LEFT, -60, 10},
        {Mouse::Down, SDL_BUTTON_RIGHT, 300, 1150},
        {Mouse::Up, SDL_BUTTON_RIGHT, 300, 1150}},
       {{{down, VK_RETURN}}, {{up, VK_RETURN}}, {{down, VK_SHIFT}}, {{up, VK_SHIFT}}}},
      {"held and dragged: one step",
       {{Mouse::Down, SDL_BUTTON_LEFT},
        {Mouse::Motion, 0, 200, 300},
        {Mouse::Motion, 0, 210, 310},
        {Mouse::Up, SDL_BUTTON_LEFT, 210, 310}},
       {{{down, VK_RETURN}}, {}, {}, {{up, VK_RETURN}}}},
      {"the other buttons and the wheel",
       {{Mouse::Down, SDL_BUTTON_MIDDLE},
        {Mouse::Up, SDL_BUTTON_MIDDLE},
        {Mouse::Down, SDL_BUTTON_X1},
        {Mouse::Up, SDL_BUTTON_X1},
        {Mouse::Down, SDL_BUTTON_X2},
        {Mouse::Up, SDL_BUTTON_X2},
        {Mouse::Wheel},
        {Mouse::Motion}},
       {{}, {}, {}, {}, {}, {}, {}, {}}},
      {"both buttons at once",
       {{Mouse::Down, SDL_BUTTON_LEFT},
        {Mouse::Down, SDL_BUTTON_RIGHT},
        {Mouse::Up, SDL_BUTTON_LEFT},
        {Mouse::Up, SDL_BUTTON_RIGHT}},
       {{{down, VK_RETURN}}, {{down, VK_SHIFT}}, {{up, VK_RETURN}}, {{up, VK_SHIFT}}}},
      {"a button let go that was pressed before the window saw it",
       {{Mouse::Up, SDL_BUTTON_LEFT}},
       {{}}},
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.acts.size(), c.seen.size());
    for (size_t i = 0; i < c.acts.size(); ++i) {
      pushMouse(c.acts[i]);
      EXPECT_EQ(keysWithin(*backend_, kAfterHold), c.seen[i]) << "after step " << i;
    }
  }
}

// A quick click (a tap) is shorter than a frame, and the program forgets a key at its key-up:
// the key-up waits until a wait has ended a frame's time after the key-down, and the loop has
// run that frame's tick. A longer press goes up when it is let go.
TEST_F(SdlBackendTest, AQuickClickGoesUpOnlyAfterAFramesTime) {
  const auto down = InputEvent::Kind::KeyDown, up = InputEvent::Kind::KeyUp;
  open();
  pushMouse({Mouse::Down, SDL_BUTTON_LEFT});
  pushMouse({Mouse::Up, SDL_BUTTON_LEFT});
  const double clicked = backend_->now();
  EXPECT_EQ(events(), (std::vector<Seen>{{down, VK_RETURN}}));
  std::vector<InputEvent> got;
  while (got.empty() && backend_->now() < clicked + 1000) backend_->waitUntil(clicked + 1000, got);
  const double wentUp = backend_->now();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].kind, up);
  EXPECT_GE(wentUp - clicked, Pointer::kClickHoldMs);
  EXPECT_LT(wentUp - clicked, 500);  // not at the end of the wait: when due

  pushMouse({Mouse::Down, SDL_BUTTON_RIGHT});
  EXPECT_EQ(keysWithin(*backend_, kAfterHold), (std::vector<Seen>{{down, VK_SHIFT}}));
  pushMouse({Mouse::Up, SDL_BUTTON_RIGHT});
  EXPECT_EQ(events(), (std::vector<Seen>{{up, VK_SHIFT}}));

  // Clicked again before the first click's frame: the first goes up, the second goes down.
  pushMouse({Mouse::Down, SDL_BUTTON_LEFT});
  pushMouse({Mouse::Up, SDL_BUTTON_LEFT});
  pushMouse({Mouse::Down, SDL_BUTTON_LEFT});
  pushMouse({Mouse::Up, SDL_BUTTON_LEFT});
  EXPECT_EQ(
      keysWithin(*backend_, kAfterHold),
      (std::vector<Seen>{{down, VK_RETURN}, {up, VK_RETURN}, {down, VK_RETURN}, {up, VK_RETURN}}));
}

// The mouse and the keyboard hold Enter together: it goes up when both have let go.
TEST_F(SdlBackendTest, EnterHeldByTheMouseAndTheKeyboardGoesUpWhenBothLetGo) {
  const auto down = InputEvent::Kind::KeyDown, up = InputEvent::Kind::KeyUp;
  open();
  pushMouse({Mouse::Down, SDL_BUTTON_LEFT});
  push({kDown, SDLK_RETURN});
  EXPECT_EQ(keysWithin(*backend_, kAfterHold),
            (std::vector<Seen>{{down, VK_RETURN}, {down, VK_RETURN}}));
  pushMouse({Mouse::Up, SDL_BUTTON_LEFT});
  EXPECT_EQ(events(), std::vector<Seen>{});
  push({kUp, SDLK_RETURN});
  EXPECT_EQ(events(), (std::vector<Seen>{{up, VK_RETURN}}));
}

// --- Game controllers ----------------------------------------------------------------------

// A pad as SDL's virtual joystick: every button and axis of a standard game controller, at
// SDL's numbers, so the game-controller layer maps it one to one.
class VirtualPad {
 public:
  VirtualPad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    desc.name = "virtual pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    joystick_ = SDL_JoystickOpen(index);
    EXPECT_TRUE(joystick_) << SDL_GetError();
  }
  ~VirtualPad() { unplug(); }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  void button(SDL_GameControllerButton b, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, b, down ? SDL_PRESSED : SDL_RELEASED);
  }
  void axis(SDL_GameControllerAxis a, int value) {
    SDL_JoystickSetVirtualAxis(joystick_, a, Sint16(value));
  }
  void unplug() {
    if (!joystick_) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  }

 private:
  SDL_Joystick* joystick_ = nullptr;
};

class SdlPadTest : public SdlBackendTest {
 protected:
  void SetUp() override {
    SdlBackendTest::SetUp();
    // The dummy driver's window never has the keyboard focus, without which SDL drops what
    // the pads do.
    ::setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
  }
  void TearDown() override {
    pads_.clear();  // before the backend shuts SDL down
    backend_.reset();
    ::unsetenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS");
    SdlBackendTest::TearDown();
  }
  // Plugs in a pad while the program runs; the program hears nothing of it.
  VirtualPad& plug() {
    pads_.push_back(std::make_unique<VirtualPad>());
    EXPECT_EQ(events(), std::vector<Seen>{});
    return *pads_.back();
  }
  std::vector<std::unique_ptr<VirtualPad>> pads_;
};

constexpr auto kKeyDown = InputEvent::Kind::KeyDown, kKeyUp = InputEvent::Kind::KeyUp;

TEST_F(SdlPadTest, ButtonsGiveEnterShiftAndTheCursorKeysAndTheRestNothing) {
  auto keyOf = [](int button) {
    switch (button) {
      case SDL_CONTROLLER_BUTTON_A:
      case SDL_CONTROLLER_BUTTON_START:
        return VK_RETURN;
      case SDL_CONTROLLER_BUTTON_B:
        return VK_SHIFT;
      case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return VK_UP;
      case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return VK_DOWN;
      case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return VK_LEFT;
      case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return VK_RIGHT;
      default:
        return 0;
    }
  };
  open();
  VirtualPad& pad = plug();
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
    const auto button = SDL_GameControllerButton(b);
    SCOPED_TRACE(SDL_GameControllerGetStringForButton(button));
    const int key = keyOf(b);
    const auto seen = [key](InputEvent::Kind kind) {
      return key ? std::vector<Seen>{{kind, key}} : std::vector<Seen>{};
    };
    pad.button(button, true);
    EXPECT_EQ(events(), seen(kKeyDown));
    // Held: no repeats, one push is one step.
    EXPECT_EQ(events(), std::vector<Seen>{});
    pad.button(button, false);
    EXPECT_EQ(events(), seen(kKeyUp));
  }
}

TEST_F(SdlPadTest, TheLeftStickStepsOnceAPushPastItsDeadZone) {
  struct Step {
    const char* name;
    int x, y;
    std::vector<Seen> seen;
  };
  const Step steps[] = {
      {"a nudge", -8000, 3000, {}},
      {"pushed left", -20000, 3000, {{kKeyDown, VK_LEFT}}},
      {"wobbling at the edge", -15000, 0, {}},
      {"past it again", -17000, 0, {}},
      {"most of the way back", -9000, 0, {}},
      {"back at the centre", -5000, 0, {{kKeyUp, VK_LEFT}}},
      {"pushed left again", -32768, 0, {{kKeyDown, VK_LEFT}}},
      {"straight over to the right", 32767, 0, {{kKeyUp, VK_LEFT}, {kKeyDown, VK_RIGHT}}},
      {"leaning up a little", 30000, -12000, {}},
      {"leaning up most", 12000, -31000, {{kKeyUp, VK_RIGHT}, {kKeyDown, VK_UP}}},
      {"right again, up not back yet", 20000, -10000, {{kKeyUp, VK_UP}, {kKeyDown, VK_RIGHT}}},
      {"let go", 0, 0, {{kKeyUp, VK_RIGHT}}},
      {"pulled down", 0, 25000, {{kKeyDown, VK_DOWN}}},
      {"let go again", 0, 0, {{kKeyUp, VK_DOWN}}},
  };
  open();
  VirtualPad& pad = plug();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, step.x);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTY, step.y);
    EXPECT_EQ(events(), step.seen);
  }
  // The other stick and the triggers are no keys.
  for (auto axis : {SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY,
                    SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT}) {
    pad.axis(axis, 32767);
    EXPECT_EQ(events(), std::vector<Seen>{});
  }
}

// A key held by several at once (keyboard and pad, two pads, two controls of one pad, both
// Shift keys) goes up for the program only when the last holder lets go; each push is heard.
TEST_F(SdlPadTest, AKeyHeldTwiceGoesUpWhenTheLastHolderLetsGo) {
  enum class Who { Keyboard, KeyboardRight, Pad1, Pad2 };
  struct Act {
    Who who;
    int control;  // the pad's button, -1 for its stick (left), or the key
    bool down;
  };
  struct Case {
    const char* name;
    std::vector<Act> acts;  // one wait after each
    std::vector<std::vector<Seen>> seen;
  };
  const int stick = -1;
  const Case cases[] = {
      {"pad A, then keyboard Enter",
       {{Who::Pad1, SDL_CONTROLLER_BUTTON_A, true},
        {Who::Keyboard, SDLK_RETURN, true},
        {Who::Pad1, SDL_CONTROLLER_BUTTON_A, false},
        {Who::Keyboard, SDLK_RETURN, false}},
       {{{kKeyDown, VK_RETURN}}, {{kKeyDown, VK_RETURN}}, {}, {{kKeyUp, VK_RETURN}}}},
      {"two pads' B",
       {{Who::Pad1, SDL_CONTROLLER_BUTTON_B, true},
        {Who::Pad2, SDL_CONTROLLER_BUTTON_B, true},
        {Who::Pad1, SDL_CONTROLLER_BUTTON_B, false},
        {Who::Pad2, SDL_CONTROLLER_BUTTON_B, false}},
       {{{kKeyDown, VK_SHIFT}}, {{kKeyDown, VK_SHIFT}}, {}, {{kKeyUp, VK_SHIFT}}}},
      {"A and Start of one pad",
       {{Who::Pad1, SDL_CONTROLLER_BUTTON_START, true},
        {Who::Pad1, SDL_CONTROLLER_BUTTON_A, true},
        {Who::Pad1, SDL_CONTROLLER_BUTTON_START, false},
        {Who::Pad1, SDL_CONTROLLER_BUTTON_A, false}},
       {{{kKeyDown, VK_RETURN}}, {{kKeyDown, VK_RETURN}}, {}, {{kKeyUp, VK_RETURN}}}},
      {"stick and d-pad",
       {{Who::Pad2, stick, true},
        {Who::Pad2, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true},
        {Who::Pad2, stick, false},
        {Who::Pad2, SDL_CONTROLLER_BUTTON_DPAD_LEFT, false}},
       {{{kKeyDown, VK_LEFT}}, {{kKeyDown, VK_LEFT}}, {}, {{kKeyUp, VK_LEFT}}}},
      {"both Shift keys",
       {{Who::Keyboard, SDLK_LSHIFT, true},
        {Who::KeyboardRight, SDLK_RSHIFT, true},
        {Who::Keyboard, SDLK_LSHIFT, false},
        {Who::KeyboardRight, SDLK_RSHIFT, false}},
       {{{kKeyDown, VK_SHIFT}}, {{kKeyDown, VK_SHIFT}}, {}, {{kKeyUp, VK_SHIFT}}}},
      {"keyboard Enter, its repeat, and pad A",
       {{Who::Keyboard, SDLK_RETURN, true},
        {Who::Keyboard, SDLK_RETURN, true},
        {Who::Pad2, SDL_CONTROLLER_BUTTON_A, true},
        {Who::Keyboard, SDLK_RETURN, false},
        {Who::Pad2, SDL_CONTROLLER_BUTTON_A, false}},
       {{{kKeyDown, VK_RETURN}},
        {{kKeyDown, VK_RETURN}},
        {{kKeyDown, VK_RETURN}},
        {},
        {{kKeyUp, VK_RETURN}}}},
  };
  open();
  VirtualPad* pads[] = {&plug(), &plug()};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.acts.size(), c.seen.size());
    for (size_t i = 0; i < c.acts.size(); ++i) {
      const Act& act = c.acts[i];
      if (act.who == Who::Keyboard || act.who == Who::KeyboardRight) {
        push({act.down ? kDown : kUp, act.control});
      } else {
        VirtualPad& pad = *pads[act.who == Who::Pad1 ? 0 : 1];
        if (act.control == stick)
          pad.axis(SDL_CONTROLLER_AXIS_LEFTX, act.down ? -30000 : 0);
        else
          pad.button(SDL_GameControllerButton(act.control), act.down);
      }
      EXPECT_EQ(events(), c.seen[i]) << "after step " << i;
    }
  }
}

TEST_F(SdlPadTest, UnpluggingAPadLetsGoOfWhatItHeldAndOnlyThat) {
  open();
  VirtualPad& pad = plug();
  pad.button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  pad.button(SDL_CONTROLLER_BUTTON_B, true);
  pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
  // One reading of the pad: the stick first, then the buttons by SDL's numbers.
  EXPECT_EQ(events(),
            (std::vector<Seen>{{kKeyDown, VK_RIGHT}, {kKeyDown, VK_SHIFT}, {kKeyDown, VK_UP}}));
  pad.button(SDL_CONTROLLER_BUTTON_A, true);
  push({kDown, SDLK_RETURN});  // the keyboard holds Enter too
  EXPECT_EQ(events(), (std::vector<Seen>{{kKeyDown, VK_RETURN}, {kKeyDown, VK_RETURN}}));

  pad.unplug();
  std::vector<Seen> released = events();
  std::sort(released.begin(), released.end(),
            [](const Seen& a, const Seen& b) { return a.keyCode < b.keyCode; });
  EXPECT_EQ(released, (std::vector<Seen>{{kKeyUp, VK_SHIFT}, {kKeyUp, VK_UP}, {kKeyUp, VK_RIGHT}}));
  EXPECT_EQ(events(), std::vector<Seen>{});
  push({kUp, SDLK_RETURN});
  EXPECT_EQ(events(), (std::vector<Seen>{{kKeyUp, VK_RETURN}}));

  // The next pad plugged in works at once.
  VirtualPad& next = plug();
  next.button(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_EQ(events(), (std::vector<Seen>{{kKeyDown, VK_RETURN}}));
  next.button(SDL_CONTROLLER_BUTTON_A, false);
  EXPECT_EQ(events(), (std::vector<Seen>{{kKeyUp, VK_RETURN}}));
}

// SDL lets go of an unplugged pad's buttons itself; whatever it leaves held is let go here.
TEST(HeldKeys, AnUnpluggedPadLetsGoOfItsKeysOnly) {
  HeldKeys keys;
  std::vector<InputEvent> got;
  keys.press({7, SDL_CONTROLLER_BUTTON_A}, VK_RETURN, got);
  keys.press({7, SDL_CONTROLLER_BUTTON_B}, VK_SHIFT, got);
  keys.press({7, SDL_CONTROLLER_BUTTON_DPAD_LEFT}, VK_LEFT, got);
  keys.press({HeldKeys::kKeyboard, SDL_SCANCODE_RETURN}, VK_RETURN, got);
  keys.press({8, SDL_CONTROLLER_BUTTON_B}, VK_SHIFT, got);
  const auto seen = [&got] {
    std::vector<Seen> keyEvents;
    for (const InputEvent& e : got) keyEvents.push_back({e.kind, e.keyCode});
    got.clear();
    return keyEvents;
  };
  EXPECT_EQ(seen().size(), 5u);
  keys.releasePad(7, got);
  EXPECT_EQ(seen(), (std::vector<Seen>{{kKeyUp, VK_LEFT}}));
  keys.releasePad(7, got);
  EXPECT_EQ(seen(), std::vector<Seen>{});
  keys.release({7, SDL_CONTROLLER_BUTTON_A}, 0, got);  // SDL's own release comes late
  EXPECT_EQ(seen(), std::vector<Seen>{});
  keys.releasePad(8, got);
  keys.release({HeldKeys::kKeyboard, SDL_SCANCODE_RETURN}, VK_RETURN, got);
  EXPECT_EQ(seen(), (std::vector<Seen>{{kKeyUp, VK_SHIFT}, {kKeyUp, VK_RETURN}}));
}

TEST_F(SdlPadTest, APadPluggedInBeforeTheStartWorks) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  pads_.push_back(std::make_unique<VirtualPad>());
  open();
  pads_[0]->button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  EXPECT_EQ(events(), (std::vector<Seen>{{kKeyDown, VK_DOWN}}));
}

// The wait sleeps in slices and reads the pads between them: a push ends a long wait.
TEST_F(SdlPadTest, APushEndsAWait) {
  open();
  VirtualPad& pad = plug();
  std::thread later([&pad] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pad.button(SDL_CONTROLLER_BUTTON_A, true);
  });
  std::vector<InputEvent> got;
  const double deadline = backend_->now() + 5000;
  backend_->waitUntil(deadline, got);
  later.join();
  EXPECT_LT(backend_->now(), deadline);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].kind, kKeyDown);
  EXPECT_EQ(got[0].keyCode, VK_RETURN);
}

// --- The audio device ------------------------------------------------------------------------

// SDL's dummy audio driver plays in real time like a sound card. Its thread is named after the
// device ("SDLAudioP2"), so whether a device is open shows in the process's thread list.
class SdlAudioTest : public SdlBackendTest {
 protected:
  void SetUp() override {
    if (!fs::exists(fixtures::kTimGM6mb)) GTEST_SKIP() << "TimGM6mb SoundFont not installed";
    SdlBackendTest::SetUp();
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    options_.audioIdleCloseMs = 200;
    AudioOptions audioOptions;
    audioOptions.soundfont = fixtures::kTimGM6mb;
    audioOptions.soundFontWaitMs = -1;
    start(audioOptions);
  }
  void start(const AudioOptions& audioOptions) {
    backend_.reset();
    audio_ = std::make_unique<Audio>(audioOptions, [dir = dir_.path()](std::string_view name) {
      return std::optional<fs::path>(dir / std::string(name));
    });
    open();
    backend_->attachAudio(*audio_);
  }
  void TearDown() override {
    backend_.reset();  // before the mixer it plays
    audio_.reset();
    ::unsetenv("SDL_AUDIODRIVER");
    SdlBackendTest::TearDown();
  }

  // The thread takes its name once it runs: a moment after the device opens.
  static bool audioThreadStarts() {
    for (int i = 0; i < 1000 && !audioThreadRuns(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return audioThreadRuns();
  }
  static bool audioThreadRuns() {
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/self/task", ec)) {
      std::ifstream comm(task.path() / "comm");
      std::string name;
      if (std::getline(comm, name) && name.rfind("SDLAudio", 0) == 0) return true;
    }
    return false;
  }
  // Lets the backend wait (as the program's loop does) until `done` or `ms` have passed; the
  // milliseconds it took.
  double waitFor(const std::function<bool()>& done, double ms) {
    const double start = backend_->now();
    std::vector<InputEvent> got;
    while (!done() && backend_->now() - start < ms) backend_->waitUntil(backend_->now() + 50, got);
    return backend_->now() - start;
  }

  std::unique_ptr<Audio> audio_;
};

TEST_F(SdlAudioTest, TheDeviceIsLetGoOfInSilenceAndTakenUpAgainBeforeTheNextSound) {
  ASSERT_TRUE(audioThreadStarts()) << "the device opens with the window";
  waitFor([] { return !audioThreadRuns(); }, 3000);
  ASSERT_FALSE(audioThreadRuns()) << "silence kept the device open";

  // The sound that comes opens it again before it is mixed, and keeps it while it sounds.
  const fs::path beep = dir_.path() / "beep.wav";
  {
    const fixtures::Bytes bytes =
        fixtures::wavFile(fixtures::tone(0.6, 44100, 2, 440, 0.25), 44100, 2);
    std::ofstream(beep, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  ASSERT_TRUE(audio_->playSound(beep));
  EXPECT_TRUE(audioThreadStarts());
  waitFor([] { return false; }, 300);
  EXPECT_TRUE(audioThreadRuns()) << "let go of while the sound played";
  EXPECT_FALSE(audio_->resting());

  // Silent again: let go of again.
  waitFor([] { return !audioThreadRuns(); }, 3000);
  EXPECT_FALSE(audioThreadRuns());
}

// A piece played while the SoundFont still loads, whose load then fails, is stopped at once,
// and the output that waits for its end hears of it: nothing else would ever wake the loop.
TEST_F(SdlAudioTest, APiecePlayedBeforeTheSoundFontFailsToLoadEndsAtOnce) {
  const fs::path font = dir_.path() / "broken.sf2";
  {
    const fixtures::Bytes bytes = fixtures::heldChord(0.3);
    std::ofstream(dir_.path() / "piece.mid", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A RIFF header that promises a SoundFont and holds nothing of one.
    std::string broken("RIFF\x10\0\0\0sfbkLIST", 16);
    broken.resize(400000, '\x42');
    std::ofstream(font, std::ios::binary) << broken;
  }
  AudioOptions options;
  options.soundfont = font.string();
  options.soundFontWaitMs = 0;
  // The load fails within milliseconds: the piece must be opened and played before that. Each
  // attempt starts a new load, and most reach it on the first.
  bool playedWhileLoading = false;
  for (int attempt = 0; attempt < 20 && !playedWhileLoading; ++attempt) {
    start(options);
    playedWhileLoading = audio_->sendCommand("open piece.mid alias bgm", nullptr) == 0 &&
                         audio_->sendCommand("play bgm notify", nullptr) == 0;
  }
  ASSERT_TRUE(playedWhileLoading) << "the SoundFont failed before every play";
  audio_->waitForSoundFont(-1);
  const double start = backend_->now();
  std::vector<InputEvent> got;
  while (audio_->endWillBeSignalled() && backend_->now() - start < 3000)
    backend_->waitUntil(start + 3000, got);
  EXPECT_LT(backend_->now() - start, 1000) << "the end of the piece was never signalled";
  EXPECT_FALSE(audio_->endWillBeSignalled());
  std::string mode;
  ASSERT_EQ(audio_->sendCommand("status bgm mode", &mode), 0);
  EXPECT_EQ(mode, "stopped");
}

// A piece heard before, kept in memory, while the device has been let go of: the device comes
// back for it, and its end still cuts the wait short.
TEST_F(SdlAudioTest, APieceKeptInMemoryPlaysAgainOnADeviceTakenUpAgain) {
  {
    const fixtures::Bytes bytes = fixtures::heldChord(0.3);
    std::ofstream(dir_.path() / "piece.mid", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "first play" : "from memory");
    ASSERT_EQ(audio_->sendCommand("open piece.mid alias bgm", nullptr), 0);
    ASSERT_EQ(audio_->sendCommand("play bgm notify", nullptr), 0);
    EXPECT_TRUE(audioThreadStarts());
    const double start = backend_->now();
    std::vector<InputEvent> got;
    while (audio_->endWillBeSignalled() && backend_->now() - start < 10000)
      backend_->waitUntil(start + 10000, got);
    const double took = backend_->now() - start;
    EXPECT_GE(took, 250);
    EXPECT_LT(took, 5000) << "the wait ran on past the piece's end";
    ASSERT_EQ(audio_->sendCommand("close bgm", nullptr), 0);
    waitFor([] { return !audioThreadRuns(); }, 5000);
    ASSERT_FALSE(audioThreadRuns()) << "silence kept the device open";
  }
}

TEST_F(SdlAudioTest, TheEndOfAPieceEndsTheWait) {
  {
    const fixtures::Bytes bytes = fixtures::heldChord(0.3);
    std::ofstream(dir_.path() / "piece.mid", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  ASSERT_EQ(audio_->sendCommand("open piece.mid alias bgm", nullptr), 0);
  ASSERT_EQ(audio_->sendCommand("play bgm notify", nullptr), 0);
  ASSERT_TRUE(audio_->endWillBeSignalled());
  // One long wait, as the loop makes while nothing else is due: the piece's end cuts it short.
  const double start = backend_->now();
  std::vector<InputEvent> got;
  while (audio_->endWillBeSignalled() && backend_->now() - start < 10000)
    backend_->waitUntil(start + 10000, got);
  const double took = backend_->now() - start;
  EXPECT_GE(took, 250);
  EXPECT_LT(took, 5000) << "the wait ran on past the piece's end";
  std::string mode;
  ASSERT_EQ(audio_->sendCommand("status bgm mode", &mode), 0);
  EXPECT_EQ(mode, "stopped");
}

}  // namespace
}  // namespace zel
