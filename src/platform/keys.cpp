/*
 * Converts between script key names, Windows-style virtual-key codes and SDL keycodes.
 * keyCodeFromName and keyNameFromCode share the same tables: named keys, letters, digits, F1 to
 * F12, and a "Code" plus decimal form for anything else. So a name that keyNameFromCode produces
 * for a code from 0 to 65535 reads back to that code. virtualKeyFromSdl maps keyboard events into
 * the same code space. Keys it has no code for all come out as one shared non-zero code.
 */
#include "platform/keys.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>

#include "platform/sdl_keys.h"

namespace zel {

namespace {

// A code no key of the table uses, for the keys the table does not name; non-zero so that
// the program sees a key.
constexpr int kOtherKey = 0xFF;

// The casts to unsigned char keep std::tolower defined for bytes above 127.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

std::optional<int> keyCodeFromName(std::string_view name) {
  struct Named {
    std::string_view name;
    int code;
  };
  static constexpr std::array<Named, 10> kNamed{{{"Return", VK_RETURN},
                                                 {"Shift", VK_SHIFT},
                                                 {"Left", VK_LEFT},
                                                 {"Up", VK_UP},
                                                 {"Right", VK_RIGHT},
                                                 {"Down", VK_DOWN},
                                                 {"Space", VK_SPACE},
                                                 {"Escape", VK_ESCAPE},
                                                 {"Control", VK_CONTROL},
                                                 {"Tab", VK_TAB}}};
  // The named keys are checked first and without regard to case, so "return" and "TAB" are
  // accepted.
  for (const auto& n : kNamed)
    if (equalsIgnoringCase(name, n.name)) return n.code;

  // A single character is folded to upper case, so "a" gives 65 and "F" is the letter F rather
  // than a function key.
  if (name.size() == 1) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
  }
  // "Code" alone has no digits and is rejected. The loop stops once n passes 65535, before another
  // digit could overflow it.
  if (name.size() > 4 && equalsIgnoringCase(name.substr(0, 4), "Code")) {
    int n = 0;
    for (char c : name.substr(4)) {
      if (c < '0' || c > '9' || n > 0xFFFF) return std::nullopt;
      n = n * 10 + (c - '0');
    }
    // A leading zero is refused except for "Code0", so each code has one spelling, the one
    // keyNameFromCode writes. For example, "Code018" is rejected.
    if ((name[4] == '0' && name.size() > 5) || n > 0xFFFF) return std::nullopt;
    return n;
  }
  // Only "F" with one or two digits gets this far. "F01" is refused by the leading-zero check and
  // "F13" by the range, so both end as unknown names.
  if (name.size() >= 2 && name.size() <= 3 && (name[0] == 'F' || name[0] == 'f')) {
    int n = 0;
    for (char c : name.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
    }
    if (name[1] != '0' && n >= 1 && n <= 12) return VK_F1 + n - 1;
  }
  return std::nullopt;
}

std::string keyNameFromCode(int code) {
  static constexpr std::array<std::pair<int, const char*>, 10> kNamed{{{VK_RETURN, "Return"},
                                                                       {VK_SHIFT, "Shift"},
                                                                       {VK_LEFT, "Left"},
                                                                       {VK_UP, "Up"},
                                                                       {VK_RIGHT, "Right"},
                                                                       {VK_DOWN, "Down"},
                                                                       {VK_SPACE, "Space"},
                                                                       {VK_ESCAPE, "Escape"},
                                                                       {VK_CONTROL, "Control"},
                                                                       {VK_TAB, "Tab"}}};
  for (const auto& [named, name] : kNamed)
    if (code == named) return name;
  // Lower-case letters are not here: 97 comes out as "Code97".
  if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'))
    return std::string(1, char(code));
  if (code >= VK_F1 && code < VK_F1 + 12) return "F" + std::to_string(code - VK_F1 + 1);
  // Everything else, including F13 to F24 and the shared unknown-key code, is named by its number,
  // which keyCodeFromName reads back.
  return "Code" + std::to_string(code);
}

int virtualKeyFromSdl(SDL_Keycode key, bool numLock) {
  // With Num Lock off, the keypad digits and period act as cursor and editing keys. With it on,
  // they fall through to the numpad codes below.
  if (!numLock) {
    switch (key) {
      case SDLK_KP_8:
        return VK_UP;
      case SDLK_KP_2:
        return VK_DOWN;
      case SDLK_KP_4:
        return VK_LEFT;
      case SDLK_KP_6:
        return VK_RIGHT;
      case SDLK_KP_5:
        return 0x0C;  // VK_CLEAR
      case SDLK_KP_7:
        return 0x24;  // VK_HOME
      case SDLK_KP_1:
        return 0x23;  // VK_END
      case SDLK_KP_9:
        return 0x21;  // VK_PRIOR
      case SDLK_KP_3:
        return 0x22;  // VK_NEXT
      case SDLK_KP_0:
        return 0x2D;  // VK_INSERT
      case SDLK_KP_PERIOD:
        return 0x2E;  // VK_DELETE
    }
  }
  // SDL letter keycodes are lower-case ASCII, so 'a' becomes 'A' (65).
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + (key - SDLK_F1);
  // F13 to F24 continue straight after F12: F13 gives 124.
  if (key >= SDLK_F13 && key <= SDLK_F24) return VK_F1 + 12 + (key - SDLK_F13);
  // This relies on SDL numbering keypad 1 to 9 in a row, so keypad 1 gives 0x61. Keypad 0 lies
  // outside that run and is mapped in the switch.
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 0x61 + (key - SDLK_KP_1);  // VK_NUMPAD1..9

  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_RETURN2:
      return VK_RETURN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
      return 0x12;  // VK_MENU
    case SDLK_LEFT:
      return VK_LEFT;
    case SDLK_UP:
      return VK_UP;
    case SDLK_RIGHT:
      return VK_RIGHT;
    case SDLK_DOWN:
      return VK_DOWN;
    case SDLK_SPACE:
      return VK_SPACE;
    case SDLK_ESCAPE:
      return VK_ESCAPE;
    case SDLK_TAB:
      return VK_TAB;
    case SDLK_BACKSPACE:
      return 0x08;
    case SDLK_PAUSE:
      return 0x13;
    case SDLK_CAPSLOCK:
      return 0x14;
    case SDLK_PAGEUP:
      return 0x21;
    case SDLK_PAGEDOWN:
      return 0x22;
    case SDLK_END:
      return 0x23;
    case SDLK_HOME:
      return 0x24;
    case SDLK_PRINTSCREEN:
      return 0x2C;
    case SDLK_INSERT:
      return 0x2D;
    case SDLK_DELETE:
      return 0x2E;
    case SDLK_LGUI:
      return 0x5B;
    case SDLK_RGUI:
      return 0x5C;
    case SDLK_APPLICATION:
      return 0x5D;
    case SDLK_KP_0:
      return 0x60;
    case SDLK_KP_MULTIPLY:
      return 0x6A;
    case SDLK_KP_PLUS:
      return 0x6B;
    case SDLK_KP_MINUS:
      return 0x6D;
    case SDLK_KP_PERIOD:
      return 0x6E;
    case SDLK_KP_DIVIDE:
      return 0x6F;
    case SDLK_NUMLOCKCLEAR:
      return 0x90;
    case SDLK_SCROLLLOCK:
      return 0x91;
    case SDLK_SEMICOLON:
      return 0xBA;
    case SDLK_EQUALS:
      return 0xBB;
    case SDLK_COMMA:
      return 0xBC;
    case SDLK_MINUS:
      return 0xBD;
    case SDLK_PERIOD:
      return 0xBE;
    case SDLK_SLASH:
      return 0xBF;
    case SDLK_BACKQUOTE:
      return 0xC0;
    case SDLK_LEFTBRACKET:
      return 0xDB;
    case SDLK_BACKSLASH:
      return 0xDC;
    case SDLK_RIGHTBRACKET:
      return 0xDD;
    case SDLK_QUOTE:
      return 0xDE;
    // Unmapped keys still come out as a non-zero code, so the program sees that some key was
    // pressed.
    default:
      return kOtherKey;
  }
}

}  // namespace zel
