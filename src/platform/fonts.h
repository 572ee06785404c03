// System-font text: the two faces the program names, resolved to installed fonts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

// A run of text rendered in white on transparent: alpha coverage per pixel.
struct TextImage {
  int width = 0, height = 0;
  std::vector<uint8_t> coverage;  // width * height, 0..255
};

// Renders UTF-8 text in a named face ("ＭＳ Ｐゴシック", "ＭＳ Ｐ明朝") at a point size
// (24 pt is a 32-pixel em). Unknown faces fall back to the gothic one with a warning once.
// Never fails: a face that cannot be found at all gives an empty image and a warning once.
TextImage renderText(std::string_view face, int points, std::string_view utf8);

// The file that a face name resolves to; empty when none was found.
std::string fontFileFor(std::string_view face);

}  // namespace zel
