#include "platform/x11_errors.h"

namespace zel {

// Windows has no X server and no such errors.
void tolerateMessagesToGoneWindows() {}

}  // namespace zel
