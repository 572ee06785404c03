// The virtual-key code of an SDL key: the only place that knows SDL's key names.
#pragma once

#include <SDL_keycode.h>

namespace zel {

// Never 0: a key the table does not name still has a code, so that any key answers a key wait.
// With Num Lock off the keypad gives the cursor and editing keys printed on it.
int virtualKeyFromSdl(SDL_Keycode key, bool numLock = true);

}  // namespace zel
