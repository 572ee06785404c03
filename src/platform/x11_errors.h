// Errors of the X server that must not end the program.
#pragma once

namespace zel {

// SDL's X11 driver wakes a waiting event loop by sending its window a message through a
// connection of its own. When the loop closes the window right after such a wake (the close
// button is handled inside the wait), the server may take the message only once the window is
// gone and answer BadWindow, which Xlib's default handler makes fatal: the program would end
// with status 1 after a clean close. That error, a message sent to a window that no longer
// exists, is let pass; every other one goes to the handler there was before. Harmless without
// an X server; call before the video driver starts (it keeps this handler behind its own).
void tolerateMessagesToGoneWindows();

}  // namespace zel
