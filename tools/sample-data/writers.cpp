/*
 * Turns drawn canvases and sample buffers into file bytes and writes them to disk. flatten reads
 * the Cairo image surface and composites it over a solid colour into an RgbImage, which the BMP,
 * JPEG and PNG encoders take; the WAV encoder takes 16-bit samples instead. BMP and WAV headers
 * are built by hand with the little-endian put16 and put32 helpers, while JPEG and PNG go through
 * libjpeg and libpng writing into memory. writeFile is the only function that touches the file
 * system.
 */
#include "writers.h"

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace sample {

RgbImage flatten(const Canvas& canvas, Rgb background) {
  RgbImage out;
  out.width = canvas.width();
  out.height = canvas.height();
  out.rgb.resize(size_t(out.width) * size_t(out.height) * 3);
  // Cairo needs a flush before its pixel data is read directly.
  cairo_surface_flush(canvas.surface());
  const unsigned char* data = cairo_image_surface_get_data(canvas.surface());
  int stride = cairo_image_surface_get_stride(canvas.surface());
  const int bg[3] = {int(background.r * 255 + 0.5), int(background.g * 255 + 0.5),
                     int(background.b * 255 + 0.5)};
  for (int y = 0; y < out.height; ++y) {
    // Rows are stride bytes apart, which may exceed width·4. Each pixel is one native-endian
    // 32-bit word with alpha in the top byte.
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
    for (int x = 0; x < out.width; ++x) {
      uint32_t p = row[x];
      int a = int(p >> 24);
      int c[3] = {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};  // premultiplied
      uint8_t* o = out.at(x, y);
      // Premultiplied colour plus the background weighted by 1 − alpha, rounded. For a = 128 and c
      // = 100 over a background of 255: 100 + (255·127 + 127)/255 = 100 + 127 = 227.
      for (int i = 0; i < 3; ++i) o[i] = uint8_t(c[i] + (bg[i] * (255 - a) + 127) / 255);
    }
  }
  return out;
}

namespace {

void put16(std::string& s, uint32_t v) {
  s.push_back(char(v & 255));
  s.push_back(char((v >> 8) & 255));
}
void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

// File header and BITMAPINFOHEADER for an uncompressed bottom-up bitmap.
std::string bmpHeader(int width, int height, int bits, int paletteEntries, size_t imageBytes) {
  std::string h;
  // Pixel data starts after the 14-byte file header, the 40-byte info header and four bytes per
  // palette entry.
  uint32_t offset = 14 + 40 + uint32_t(paletteEntries) * 4;
  h += "BM";
  put32(h, offset + uint32_t(imageBytes));
  put32(h, 0);
  put32(h, offset);
  put32(h, 40);
  put32(h, uint32_t(width));
  // A positive height marks a bottom-up bitmap, which is why the encoders write the last row
  // first.
  put32(h, uint32_t(height));
  put16(h, 1);
  put16(h, uint32_t(bits));
  put32(h, 0);  // no compression
  put32(h, uint32_t(imageBytes));
  put32(h, 2835);  // 72 dpi
  put32(h, 2835);
  put32(h, uint32_t(paletteEntries));
  put32(h, 0);
  return h;
}

size_t rowBytes(int width, int bits) {
  // Rounds each row up to a multiple of four bytes; width 5 at 24 bits gives (120 + 31)/32 = 4
  // words, or 16 bytes.
  return ((size_t(width) * size_t(bits) + 31) / 32) * 4;
}

}  // namespace

std::string encodeBmp24(const RgbImage& image) {
  size_t stride = rowBytes(image.width, 24);
  std::string out = bmpHeader(image.width, image.height, 24, 0, stride * size_t(image.height));
  std::string row(stride, '\0');
  for (int y = image.height - 1; y >= 0; --y) {
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = image.at(x, y);
      // BMP stores pixels as blue, green, red. The row buffer is reused, and its padding bytes
      // past width·3 stay zero.
      row[size_t(x) * 3] = char(p[2]);
      row[size_t(x) * 3 + 1] = char(p[1]);
      row[size_t(x) * 3 + 2] = char(p[0]);
    }
    out += row;
  }
  return out;
}

std::string encodeBmpGrey8(int width, int height, const std::vector<uint8_t>& grey) {
  size_t stride = rowBytes(width, 8);
  std::string out = bmpHeader(width, height, 8, 256, stride * size_t(height));
  for (int i = 0; i < 256; ++i) {
    out.push_back(char(i));
    out.push_back(char(i));
    out.push_back(char(i));
    out.push_back('\0');
  }
  std::string row(stride, '\0');
  for (int y = height - 1; y >= 0; --y) {
    // Copies width bytes of the top-down input row; grey must hold width·height bytes.
    std::memcpy(row.data(), grey.data() + size_t(y) * size_t(width), size_t(width));
    out += row;
  }
  return out;
}

std::string encodeBmp1(int width, int height, const std::vector<bool>& white) {
  size_t stride = rowBytes(width, 1);
  std::string out = bmpHeader(width, height, 1, 2, stride * size_t(height));
  // Palette index 0 is black and index 1 is white.
  out += std::string("\0\0\0\0", 4);
  out += std::string("\xff\xff\xff\0", 4);
  for (int y = height - 1; y >= 0; --y) {
    // Recreated for each row because bits are ORed into it; the leftmost pixel takes the byte's
    // high bit.
    std::string row(stride, '\0');
    for (int x = 0; x < width; ++x)
      if (white[size_t(y) * size_t(width) + size_t(x)]) row[size_t(x) / 8] |= char(0x80 >> (x % 8));
    out += row;
  }
  return out;
}

std::string encodeJpeg(const RgbImage& image, int quality) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates buffer and sets size as compression finishes; the buffer is freed below
  // after being copied into the string.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(image.width);
  info.image_height = JDIMENSION(image.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  // Computes Huffman tables for this image instead of using the default ones.
  info.optimize_coding = TRUE;
  info.dct_method = JDCT_ISLOW;
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // Scanlines are fed one at a time straight from the image; the cast only matches libjpeg's
    // non-const row type.
    JSAMPROW row = const_cast<JSAMPROW>(image.at(0, int(info.next_scanline)));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  std::string out(reinterpret_cast<char*>(buffer), size);
  jpeg_destroy_compress(&info);
  free(buffer);
  return out;
}

namespace {
void pngAppend(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}
void pngFlush(png_structp) {}
}  // namespace

std::string encodePng(const RgbImage& image) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (!png || !info) throw std::runtime_error("libpng: cannot start a PNG");
  // libpng jumps back here on an error; this frees its structures and turns the error into an
  // exception.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng: cannot write a PNG");
  }
  // Output goes into the out string through pngAppend. pngFlush is empty because there is no
  // stream to flush.
  png_set_write_fn(png, &out, pngAppend, pngFlush);
  png_set_compression_level(png, 6);
  png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) png_write_row(png, const_cast<png_bytep>(image.at(0, y)));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::string encodeWav(const std::vector<int16_t>& samples, int sampleRate) {
  std::string out;
  // Two bytes per sample. The RIFF size below counts everything after its own field: 36 header
  // bytes plus the data.
  uint32_t dataBytes = uint32_t(samples.size() * 2);
  out += "RIFF";
  put32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, uint32_t(sampleRate));
  // Byte rate; the block alignment of 2 below is likewise for one 16-bit channel.
  put32(out, uint32_t(sampleRate) * 2);
  put16(out, 2);
  put16(out, 16);
  out += "data";
  put32(out, dataBytes);
  for (int16_t s : samples) put16(out, uint16_t(s));
  return out;
}

void writeFile(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  out.close();
  // Checked after close, so a failure to open, write or close all end up in this error.
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace sample
