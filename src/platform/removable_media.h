// The removable media the desktop has mounted, for the bonus export on systems without drive
// letters. POSIX only: Windows has its drive letters.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace zel {

// The folders of the media the desktop shows the player (USB sticks and memory cards, mounted
// under /media/USER or /run/media/USER), in the order GIO's volume monitor lists them: local
// folders only (no network share, no phone or camera), no fixed disk. Empty when none.
std::vector<std::filesystem::path> mountedRemovableMedia();

// The device `folder` lies on now; 0 when it cannot be reached.
uint64_t deviceOf(const std::filesystem::path& folder);

}  // namespace zel
