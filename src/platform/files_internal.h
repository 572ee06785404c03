// Helpers shared by the file operations of the platform layer (files_*.cpp); the rest of the
// program uses files.h alone.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace zel {

// ---- UTF-8 (files_cp932.cpp) ----

// Length of the valid UTF-8 sequence at the start of `s`, or 0 when it is not one.
size_t utf8SequenceLength(std::string_view s);

// ---- CP932 (files_cp932_posix.cpp, files_win32.cpp) ----

inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

// The single bytes that Windows' code page 932 maps and glibc's does not, decoded alike on
// every system: 0x80 to U+0080, and 0xA0, 0xFD, 0xFE, 0xFF to the private-use U+F8F0..U+F8F3.
// The save file's number encoding writes byte 0x80, so it must survive a round trip through
// the file.
struct Cp932ExtraByte {
  unsigned char byte;
  std::string_view utf8;
};
inline constexpr Cp932ExtraByte kCp932ExtraBytes[] = {{0x80, "\xC2\x80"},
                                                      {0xA0, "\xEF\xA3\xB0"},
                                                      {0xFD, "\xEF\xA3\xB1"},
                                                      {0xFE, "\xEF\xA3\xB2"},
                                                      {0xFF, "\xEF\xA3\xB3"}};

// ---- Game paths (files_names.cpp) ----

// The components of a game path, separators `\` or `/`, a final bare dot dropped; none when
// the path would leave its folder (a drive, a stream, a leading separator, "..") or holds a
// NUL. Each system then finds the components on its disk.
std::optional<std::vector<std::string>> splitGamePath(std::string_view gamePath);

// ---- Error reports (files_errors.cpp) ----

FileStatus failure(int code, const std::string& what, const std::filesystem::path& path, int err);
// A folder on the way to `path` is missing or is not a folder.
bool folderMissing(const std::filesystem::path& path);
// The class of a failure to reach `path`: a missing folder on the way is 76, not 53.
int classForPath(const std::filesystem::path& path, int err);
FileStatus pathFailure(const std::string& what, const std::filesystem::path& path, int err);
bool isReadOnly(const struct stat& st);
FileStatus readOnlyFailure(const std::string& what, const std::filesystem::path& path);
FileStatus tooLarge(const std::string& what, const std::filesystem::path& file, uintmax_t maxBytes);
// The path holds a NUL byte: the system would take it as cut short there, a file nobody named.
bool holdsNul(const std::filesystem::path& path);
FileStatus nulFailure(const std::string& what, const std::filesystem::path& path);

// ---- Reading outside files (files_outside.cpp) ----

// Opens an outside file for reading when it is a regular file of at most `maxBytes`; -1 and
// the reason otherwise. A pipe or a device is never waited on: the open does not block, and
// what was opened is then refused by its kind.
int openRegularFile(const std::filesystem::path& file, uintmax_t maxBytes, const std::string& what,
                    FileStatus& status);

// ---- Writing data (files_operations.cpp) ----

// Writes all of `data`; 0 or the error number.
int writeAll(int fd, std::string_view data);

}  // namespace zel
