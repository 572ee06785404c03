// Names and UTF-8 sequences: what the files code of every system shares.
#include <algorithm>

#include "platform/files_internal.h"

namespace zel {

// ---- UTF-8 helpers ----

// Length of the valid UTF-8 sequence at the start of `s`, or 0 when it is not one.
size_t utf8SequenceLength(std::string_view s) {
  if (s.empty()) return 0;
  auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  size_t length;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  if (s.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

std::optional<std::vector<std::string>> splitGamePath(std::string_view gamePath) {
  // A colon can only be a drive letter or a stream name; a leading separator starts at the top
  // of a drive. Neither stays inside the root.
  if (gamePath.find('\0') != std::string_view::npos) return std::nullopt;
  if (gamePath.find(':') != std::string_view::npos) return std::nullopt;
  if (!gamePath.empty() && (gamePath[0] == '\\' || gamePath[0] == '/')) return std::nullopt;

  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= gamePath.size()) {
    size_t end = gamePath.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = gamePath.size();
    std::string_view part = gamePath.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part.find_first_not_of('.') == std::string_view::npos) return std::nullopt;  // "..", "..."
    parts.emplace_back(part);
  }
  if (parts.empty()) return std::nullopt;
  // A final bare dot marks a name without an extension ("D_System." is the file D_System).
  while (parts.back().back() == '.') parts.back().pop_back();
  return parts;
}

bool isBadFileName(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

}  // namespace zel
