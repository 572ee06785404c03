// Helpers of the music procedures that tests reach directly.
#pragma once

#include <string_view>

namespace zel {

// The watch's reading of the sequencer's mode reply: only its first 7 characters count, so
// "stopped" with anything after it is still stopped.
bool isStoppedReply(std::string_view reply);

}  // namespace zel
