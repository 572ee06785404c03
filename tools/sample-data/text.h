// UTF-8 and CP932 conversions for the generator (glibc iconv does the code page).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sample {

std::u32string utf8Decode(std::string_view utf8);
std::string utf8Encode(char32_t c);
std::string utf8Encode(std::u32string_view text);

// CP932 bytes of one character, or nothing when the code page cannot hold it.
std::optional<std::string> toCp932(char32_t c);
// The character of a CP932 byte sequence (one character), or nothing when it is undefined.
std::optional<char32_t> fromCp932(std::string_view bytes);
// Whole texts; throws when a character has no CP932 code.
std::string toCp932(std::string_view utf8);

}  // namespace sample
