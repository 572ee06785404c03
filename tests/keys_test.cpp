// Keys: SDL's keys to the program's virtual-key codes, and the key names of scripts.
#include "platform/keys.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include "platform/sdl_keys.h"

namespace zel {
namespace {

// Left and right Shift, and left and right Control, share one code each, keypad Enter gives the
// Return code, and letters give upper-case ASCII.
TEST(Keys, SdlKeysMapToVirtualKeyCodes) {
  struct Case {
    SDL_Keycode sdl;
    int vk;
  } cases[] = {
      {SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13}, {SDLK_LSHIFT, 16}, {SDLK_RSHIFT, 16}, {SDLK_LEFT, 37},
      {SDLK_UP, 38},     {SDLK_RIGHT, 39},    {SDLK_DOWN, 40},   {SDLK_a, 'A'},     {SDLK_m, 'M'},
      {SDLK_z, 'Z'},     {SDLK_0, '0'},       {SDLK_9, '9'},     {SDLK_F1, 112},    {SDLK_F12, 123},
      {SDLK_SPACE, 32},  {SDLK_ESCAPE, 27},   {SDLK_LCTRL, 17},  {SDLK_RCTRL, 17},  {SDLK_TAB, 9},
  };
  for (const auto& c : cases) EXPECT_EQ(virtualKeyFromSdl(c.sdl), c.vk) << SDL_GetKeyName(c.sdl);
}

TEST(Keys, EveryOtherKeyHasANonZeroCodeOutsideTheProgramsSix) {
  // The program gives the six keys it knows their meaning and every other non-zero code
  // "any other key"; a stray 0 would make a key invisible, a stray 13 would confirm.
  const SDL_Keycode others[] = {SDLK_UNKNOWN, SDLK_LALT,      SDLK_RALT,      SDLK_LGUI,
                                SDLK_MENU,    SDLK_CAPSLOCK,  SDLK_KP_5,      SDLK_KP_PLUS,
                                SDLK_F13,     SDLK_VOLUMEUP,  SDLK_AUDIOPLAY, SDLK_BACKSPACE,
                                SDLK_DELETE,  SDLK_SEMICOLON, SDLK_HOME,      SDLK_PAGEDOWN};
  // SDLK_UNKNOWN is among them, so even a key SDL cannot name must get a non-zero code.
  for (SDL_Keycode k : others) {
    int vk = virtualKeyFromSdl(k);
    EXPECT_NE(vk, 0) << SDL_GetKeyName(k);
    // These are the codes the first test gives Return, Shift and the four arrows.
    for (int known : {13, 16, 37, 38, 39, 40}) EXPECT_NE(vk, known) << SDL_GetKeyName(k);
  }
}

// The second argument is the Num Lock state; keypad Enter gives 13 either way.
TEST(Keys, KeypadIsCursorKeysWithNumLockOffAndDigitsWithItOn) {
  EXPECT_EQ(virtualKeyFromSdl(SDLK_KP_8, false), 38);
  EXPECT_EQ(virtualKeyFromSdl(SDLK_KP_2, false), 40);
  EXPECT_EQ(virtualKeyFromSdl(SDLK_KP_4, false), 37);
  EXPECT_EQ(virtualKeyFromSdl(SDLK_KP_6, false), 39);
  // With Num Lock on, a keypad digit gives 0x60 plus the digit: 0x68 for 8, 0x60 for 0.
  EXPECT_EQ(virtualKeyFromSdl(SDLK_KP_8, true), 0x68);  // numpad 8
  EXPECT_EQ(virtualKeyFromSdl(SDLK_KP_0, true), 0x60);
  EXPECT_EQ(virtualKeyFromSdl(SDLK_KP_ENTER, false), 13);
}

TEST(Keys, ScriptKeyNames) {
  struct Case {
    const char* name;
    // An empty optional means the name gives no key.
    std::optional<int> code;
  } cases[] = {
      {"Return", 13}, {"return", 13}, {"Shift", 16},   {"Left", 37},    {"Up", 38},   {"Right", 39},
      {"Down", 40},   {"Space", 32},  {"Escape", 27},  {"Control", 17}, {"Tab", 9},   {"A", 'A'},
      {"z", 'Z'},     {"0", '0'},     {"9", '9'},      {"F1", 112},     {"f12", 123}, {"F10", 121},
      {"", {}},       {"F0", {}},     {"F13", {}},     {"F01", {}},     {"F1x", {}},  {"AB", {}},
      {"Enter", {}},  {"!", {}},      {"Return ", {}}, {"Shift2", {}},
  };
  // Names match regardless of case ("return", "f12") but otherwise exactly: a trailing blank, a
  // leading zero, extra characters or an F number outside 1..12 give no code; quotes in the
  // message show any blanks.
  for (const auto& c : cases) EXPECT_EQ(keyCodeFromName(c.name), c.code) << '"' << c.name << '"';
}

}  // namespace
}  // namespace zel
