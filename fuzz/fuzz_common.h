// What the file-reader fuzz targets share: one Form on the headless backend whose save and
// game folders are a temporary folder of this process.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/form.h"

namespace zel::fuzz {

// Kept for the whole run (never destroyed) and removed with its files when the fuzzer exits.
inline const std::filesystem::path& folder() {
  static const std::filesystem::path* dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "zelmana-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return new std::filesystem::path(pattern);
  }();
  static const bool cleanup = [] {
    return std::atexit([] {
             std::error_code ignored;
             std::filesystem::remove_all(*dir, ignored);
           }) == 0;
  }();
  (void)cleanup;
  return *dir;
}

inline Form& form() {
  static Platform* platform = [] {
    PlatformOptions options;
    options.gameDir = folder();
    options.saveDir = folder();
    options.headless = true;
    return new Platform(makeHeadlessBackend(""), options);
  }();
  static Form* f = new Form(*platform);
  return *f;
}

inline void writeFile(const std::filesystem::path& file, const uint8_t* data, size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

}  // namespace zel::fuzz
