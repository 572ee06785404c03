// Costs of game-path mapping and CP932 decoding. A path whose case differs from the disk lists
// its folder on every call (nothing is cached); these figures show what that costs.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"

namespace {

namespace fs = std::filesystem;

// A game folder with one picture folder of 300 files, removed at exit.
struct GameFolder {
  GameFolder() {
    std::string pattern = (fs::temp_directory_path() / "zelmana-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    root = pattern;
    fs::create_directories(root / "graphic/Event");
    for (int i = 0; i < 300; ++i) {
      std::ofstream(root / "graphic/Event" / ("Picture" + std::to_string(i) + ".DSJ")) << "x";
    }
  }
  ~GameFolder() { fs::remove_all(root); }
  fs::path root;
};

GameFolder& gameFolder() {
  static GameFolder folder;
  return folder;
}

void BM_MapGamePathExactCase(benchmark::State& state) {
  const fs::path& root = gameFolder().root;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zel::mapGamePath(root, "graphic\\Event\\Picture150.DSJ"));
  }
}
BENCHMARK(BM_MapGamePathExactCase);

void BM_MapGamePathOtherCase(benchmark::State& state) {
  const fs::path& root = gameFolder().root;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zel::mapGamePath(root, "graphic\\event\\picture150.dsj"));
  }
}
BENCHMARK(BM_MapGamePathOtherCase);

void BM_Cp932ToUtf8(benchmark::State& state) {
  std::string bytes;
  while (bytes.size() < 65536) bytes += "\x82\xA0\x82\xA2\x81\x60 ABC,\xB1\xDD\r\n";
  for (auto _ : state) benchmark::DoNotOptimize(zel::cp932ToUtf8(bytes));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Cp932ToUtf8);

}  // namespace
