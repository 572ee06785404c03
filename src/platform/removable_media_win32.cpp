#include "platform/removable_media.h"

namespace zel {

// Windows names its removable media by drive letter; the bonus export goes to the letter's
// root, and no folder stands in for a medium.
std::vector<std::filesystem::path> mountedRemovableMedia() {
  return {};
}

// No device numbers are kept for drive roots: a drive root is always on its own medium.
uint64_t deviceOf(const std::filesystem::path&) {
  return 0;
}

}  // namespace zel
