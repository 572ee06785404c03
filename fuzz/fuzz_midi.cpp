// Any bytes as a music piece: opened, played and rendered for a while, never a crash, and the
// sequencer answers its status throughout.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_input_file.h"
#include "platform/audio.h"

namespace {

zel::Audio& audio() {
  static zel::Audio instance(
      [] {
        zel::AudioOptions options;
        options.soundfont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
        options.soundFontWaitMs = -1;
        return options;
      }(),
      [](std::string_view) { return std::nullopt; });
  return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path& file = writeFuzzInput(data, size, ".mid");
  zel::Audio& a = audio();
  if (a.sendCommand("open \"" + file.string() + "\" alias bgm", nullptr) != 0) return 0;
  a.sendCommand("play bgm notify", nullptr);
  std::vector<int16_t> block(2 * 1024);
  std::string reply;
  // A quarter of a second, looked at as the watch timer does; then once from the start.
  for (int i = 0; i < 11; ++i) {
    a.render(block.data(), 1024);
    a.sendCommand("status bgm mode", &reply);
    if (i == 5) {
      a.sendCommand("seek bgm to start", nullptr);
      a.sendCommand("play bgm notify", nullptr);
    }
  }
  a.sendCommand("stop bgm", nullptr);
  a.sendCommand("close bgm", nullptr);
  return 0;
}
