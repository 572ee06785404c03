// The temporary file each fuzz input is written to, for readers that take a path; removed when
// the fuzzer exits.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

inline const std::filesystem::path& fuzzInputFile(const char* extension) {
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() /
      ("zelmana-fuzz-" + std::to_string(getpid()) + extension);
  static const bool removedAtExit = std::atexit([] {
                                      std::error_code ec;
                                      std::filesystem::remove(file, ec);
                                    }) == 0;
  (void)removedAtExit;
  return file;
}

// Writes the input to the file and gives its path.
inline const std::filesystem::path& writeFuzzInput(const uint8_t* data, size_t size,
                                                   const char* extension) {
  const std::filesystem::path& file = fuzzInputFile(extension);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  return file;
}
