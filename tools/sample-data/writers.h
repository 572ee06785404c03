// Encoders for the file formats of the game folder: BMP (24-bit, 8-bit grey, 1-bit), JPEG,
// PNG, PCM WAV. Each returns the file's bytes; nothing in them depends on the time or the
// machine, so the same picture always gives the same bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "canvas.h"

namespace sample {

struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel, rows top to bottom
  uint8_t* at(int x, int y) { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
  const uint8_t* at(int x, int y) const {
    return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
  }
};

// The canvas composed over a solid background.
RgbImage flatten(const Canvas& canvas, Rgb background);

std::string encodeBmp24(const RgbImage& image);
// 8-bit BMP with a grey palette (entry i = grey level i); one byte a pixel.
std::string encodeBmpGrey8(int width, int height, const std::vector<uint8_t>& grey);
// 1-bit BMP with palette {black, white}; `white` holds one flag a pixel.
std::string encodeBmp1(int width, int height, const std::vector<bool>& white);
std::string encodeJpeg(const RgbImage& image, int quality);
std::string encodePng(const RgbImage& image);
// 16-bit PCM, mono.
std::string encodeWav(const std::vector<int16_t>& samples, int sampleRate);

// Writes bytes to a file, creating its folders; throws on failure.
void writeFile(const std::filesystem::path& file, const std::string& bytes);

}  // namespace sample
