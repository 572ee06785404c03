// Any bytes as a WAV sound effect: decoded, converted and mixed, never a crash.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "fuzz_input_file.h"
#include "platform/audio.h"

namespace {

zel::Audio& audio() {
  // Effects need no SoundFont; naming a missing one keeps the synth out of the way.
  static zel::Audio instance(zel::AudioOptions{"/nonexistent/none.sf2"},
                             [](std::string_view) { return std::nullopt; });
  return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path& file = writeFuzzInput(data, size, ".wav");
  audio().playSound(file);
  std::vector<int16_t> block(2 * 2048);
  for (int i = 0; i < 4; ++i) audio().render(block.data(), 2048);
  audio().playSound({});
  return 0;
}
