// The virtual-key code of an SDL key: the only place that knows SDL's key names.
#pragma once

#include <SDL_keycode.h>

namespace zel {

// Never 0: a key the table does not name still has a code, as every key on the old desktop did.
// With Num Lock off the keypad gives the cursor and editing keys, as it did there.
int virtualKeyFromSdl(SDL_Keycode key, bool numLock = true);

}  // namespace zel
