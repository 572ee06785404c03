// A message box for an error that ends the program before a player could read stderr.
#pragma once

#include <string>

namespace zel {

// Shows `text` in a modal error box titled `title`, with one OK button, and returns once the
// player has closed it. False, at once, when no box can be shown (no display).
bool showErrorBox(const std::string& title, const std::string& text);

}  // namespace zel
