// Any bytes as a WAV sound effect: decoded, converted and mixed, never a crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "platform/audio.h"

namespace {

zel::Audio& audio() {
  // Effects need no SoundFont; naming a missing one keeps the synth out of the way.
  static zel::Audio instance(zel::AudioOptions{"/nonexistent/none.sf2"},
                             [](std::string_view) { return std::nullopt; });
  return instance;
}

// The file each input is written to, removed when the fuzzer exits.
const std::filesystem::path& inputFile() {
  static const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                            ("zelmana-fuzz-" + std::to_string(getpid()) + ".wav");
  static const bool removedAtExit = std::atexit([] {
                                      std::error_code ec;
                                      std::filesystem::remove(file, ec);
                                    }) == 0;
  (void)removedAtExit;
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path& file = inputFile();
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  audio().playSound(file);
  std::vector<int16_t> block(2 * 2048);
  for (int i = 0; i < 4; ++i) audio().render(block.data(), 2048);
  audio().playSound({});
  return 0;
}
