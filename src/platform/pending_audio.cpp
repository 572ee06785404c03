// Placeholder definitions until the audio family lands; deleted by that work.
#include <cstring>

#include "platform/audio.h"

namespace zel {
struct Audio::Impl {};
Audio::Audio(AudioOptions, std::function<std::optional<std::filesystem::path>(std::string_view)>) {}
Audio::~Audio() = default;
int Audio::sendCommand(std::string_view, std::string*) { return 263; }
bool Audio::playSound(const std::filesystem::path&) { return false; }
void Audio::render(int16_t* out, int frames) { std::memset(out, 0, size_t(frames) * 4); }
}  // namespace zel
