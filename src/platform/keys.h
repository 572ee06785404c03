// Virtual-key codes as the program expects them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zel {

inline constexpr int VK_RETURN = 13;
inline constexpr int VK_SHIFT = 16;
inline constexpr int VK_CONTROL = 17;
inline constexpr int VK_ESCAPE = 27;
inline constexpr int VK_SPACE = 32;
inline constexpr int VK_LEFT = 37;
inline constexpr int VK_UP = 38;
inline constexpr int VK_RIGHT = 39;
inline constexpr int VK_DOWN = 40;
inline constexpr int VK_TAB = 9;
inline constexpr int VK_F1 =
    112;  // F1..F12 = 112..123; 'A'..'Z' and '0'..'9' are their ASCII codes

// The virtual-key code of a script key name (Return, Shift, Left, Up, Right, Down, Space,
// Escape, Control, Tab, A-Z, 0-9, F1-F12); nothing for an unknown name.
std::optional<int> keyCodeFromName(std::string_view name);
// The script name of a virtual-key code: one of the names above, else "Code" and the number
// (Code18 is Alt), which keyCodeFromName also takes, for codes 0 to 65535.
std::string keyNameFromCode(int code);

}  // namespace zel
