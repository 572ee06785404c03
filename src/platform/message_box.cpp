#include "platform/message_box.h"

#include <SDL.h>

#include <cstdlib>

namespace zel {

bool showErrorBox(const std::string& title, const std::string& text) {
  // Without a display there is nobody to show it to: SDL need not go looking for one.
  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] != '\0';
  };
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY")) return false;
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0;
}

}  // namespace zel
