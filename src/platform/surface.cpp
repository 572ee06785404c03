#include "platform/surface.h"

#include <SDL.h>
#ifdef __linux__
#include <sys/mman.h>
#endif
#include <SDL_image.h>
#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "platform/files.h"
#include "platform/fonts.h"

namespace zel {

namespace {
// Below this a block is an ordinary allocation; from it on it is rounded up to whole huge pages.
constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kHugeFrom = size_t(1) << 20;

[[maybe_unused]] size_t hugeSize(size_t bytes) {
  return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}
}  // namespace

void* allocatePixels(size_t bytes) {
#ifdef __linux__
  if (bytes >= kHugeFrom) {
    const size_t size = hugeSize(bytes);
    void* block = std::aligned_alloc(kHugePage, size);
    if (!block) throw std::bad_alloc();
    ::madvise(block, size, MADV_HUGEPAGE);  // a hint: without huge pages it is ordinary memory
    return block;
  }
#endif
  return ::operator new(bytes);
}

void freePixels(void* block, [[maybe_unused]] size_t bytes) noexcept {
#ifdef __linux__
  if (bytes >= kHugeFrom) {
    std::free(block);
    return;
  }
#endif
  ::operator delete(block);
}

namespace {

// Pixels are XRGB: the top byte stays 0 whatever is drawn, so that whole pixels compare equal.
constexpr uint32_t kColorBits = 0x00FFFFFF;

// The largest picture accepted: far beyond any screen of the program, far below what would
// exhaust memory.
constexpr int64_t kMaxPicturePixels = 4096 * 4096;
// The largest picture file read (kMaxPictureBytes, files.h): a 4096 x 4096 BMP of 32 bits a
// pixel.

// A classic binary raster operation of the pen (modes 1..16) on one pixel: mode - 1 is the
// truth table of (pen, pixel) with bit 3 = both set, bit 2 = pen only, bit 1 = pixel only,
// bit 0 = neither.
uint32_t combine(uint32_t table, uint32_t pen, uint32_t pixel) {
  uint32_t out = 0;
  if (table & 8) out |= pen & pixel;
  if (table & 4) out |= pen & ~pixel;
  if (table & 2) out |= ~pen & pixel;
  if (table & 1) out |= ~pen & ~pixel;
  return out & kColorBits;
}

// The row loops of the hot paths. The rows never overlap (restrict), so they can use vector
// instructions: GCC is asked to vectorise them even at -O2 (Clang does so by itself), and on
// x86-64 a wider version is chosen at load time where the CPU has it.
#if defined(__x86_64__) && defined(__linux__)
#define ZEL_CLONES target_clones("avx2", "default")
#else
#define ZEL_CLONES
#endif
#if defined(__GNUC__) && !defined(__clang__)
#define ZEL_HOT_LOOP \
  __attribute__((ZEL_CLONES, optimize("tree-vectorize", "vect-cost-model=dynamic")))
#else
#define ZEL_HOT_LOOP __attribute__((ZEL_CLONES))
#endif
ZEL_HOT_LOOP void andRow(uint32_t* __restrict dst, const uint32_t* __restrict src, int n) {
  for (int i = 0; i < n; ++i) dst[i] &= src[i];
}
ZEL_HOT_LOOP void xorRow(uint32_t* __restrict dst, const uint32_t* __restrict src, int n) {
  for (int i = 0; i < n; ++i) dst[i] ^= src[i];
}
ZEL_HOT_LOOP void andColor(uint32_t* __restrict dst, uint32_t color, int n) {
  for (int i = 0; i < n; ++i) dst[i] &= color;
}
ZEL_HOT_LOOP void xorColor(uint32_t* __restrict dst, uint32_t color, int n) {
  for (int i = 0; i < n; ++i) dst[i] ^= color;
}
void tableRow(uint32_t* __restrict dst, const uint32_t* __restrict src, int n, uint32_t table) {
  for (int i = 0; i < n; ++i) dst[i] = combine(table, src[i], dst[i]);
}

// Clips a transfer of length n from source position s to destination position d against a
// source of length srcLen and a destination of length dstLen, on one axis.
void clipAxis(int& d, int& s, int& n, int dstLen, int srcLen) {
  if (s < 0) {
    d -= s;
    n += s;
    s = 0;
  }
  if (d < 0) {
    s -= d;
    n += d;
    d = 0;
  }
  n = std::min({n, srcLen - s, dstLen - d});
}

std::string sdlError(const char* what) {
  std::string reason = SDL_GetError();
  return reason.empty() ? std::string(what) : std::string(what) + ": " + reason;
}

// A PNG must show a whole chunk layout, up to its end chunk, before it is decoded: a file cut
// short is a failure, not a picture without its bottom rows. Empty when the bytes are no PNG
// or are laid out soundly.
std::string pngLayoutError(const uint8_t* bytes, size_t size) {
  static constexpr uint8_t kMagic[4] = {0x89, 'P', 'N', 'G'};  // what SDL_image looks for
  if (size < 4 || std::memcmp(bytes, kMagic, 4) != 0) return {};
  size_t pos = 8;  // after the signature
  for (;;) {
    if (pos > size || size - pos < 12) return "truncated PNG";
    const uint32_t length = uint32_t(bytes[pos]) << 24 | uint32_t(bytes[pos + 1]) << 16 |
                            uint32_t(bytes[pos + 2]) << 8 | uint32_t(bytes[pos + 3]);
    if (length > size - pos - 12) return "truncated PNG";
    const bool end = std::memcmp(bytes + pos + 4, "IEND", 4) == 0;
    pos += 12 + size_t(length);
    if (end) return {};
  }
}

// PNGs are decoded here rather than by SDL_image, whose libpng reader prints libpng's own
// error lines on stderr: the reason of a damaged file becomes part of the program's one line.
struct PngDecoding {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  std::string error;
  std::vector<uint8_t> rgba;
  std::vector<png_bytep> rows;
};

void readPngBytes(png_structp png, png_bytep out, png_size_t count) {
  auto* d = static_cast<PngDecoding*>(png_get_io_ptr(png));
  if (d->size - d->pos < count) png_error(png, "truncated PNG");
  std::memcpy(out, d->data + d->pos, count);
  d->pos += count;
}

[[noreturn]] void pngFailed(png_structp png, png_const_charp message) {
  static_cast<PngDecoding*>(png_get_error_ptr(png))->error = message;
  png_longjmp(png, 1);
}

void pngWarned(png_structp, png_const_charp) {
  // A warning leaves a picture that shows: nothing for the player.
}

// Decodes into d.rgba (8-bit RGBA rows); false with d.error set on failure. Every object that
// lives across the jump is reached through `d`, never a local of this frame.
bool decodePng(PngDecoding& d, int& w, int& h) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, pngFailed, pngWarned);
  if (!png) {
    d.error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    if (d.error.empty()) d.error = "out of memory";
    return false;
  }
  png_set_read_fn(png, &d, readPngBytes);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info),
                    height = png_get_image_height(png, info);
  if (int64_t(width) * height > kMaxPicturePixels) png_error(png, "picture too large");
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  d.rgba.resize(size_t(width) * height * 4);
  d.rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) d.rows[y] = &d.rgba[size_t(y) * width * 4];
  png_read_image(png, d.rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  w = int(width);
  h = int(height);
  return true;
}

// GIFs are decoded with giflib, frame by frame as it finds them: SDL_image's decoder writes past
// its own buffers on damaged LZW data (a crash from a few hundred bytes). As SDL_image does, the
// first frame is the picture, at its own size; its transparent colour shows the back colour.
struct GifFrame {
  int w = 0, h = 0;
  std::vector<uint32_t> palette;  // XRGB
  int transparent = -1;
  std::vector<uint16_t> indices;  // kGifNoPixel where the data ended before the pixel
};

constexpr uint16_t kGifNoPixel = 0xFFFF;  // beyond every colour table: black

struct GifInput {
  const uint8_t* data;
  size_t size, pos;
};

int readGifBytes(GifFileType* gif, GifByteType* into, int wanted) {
  auto* in = static_cast<GifInput*>(gif->UserData);
  const size_t n = std::min(size_t(std::max(wanted, 0)), in->size - in->pos);
  std::memcpy(into, in->data + in->pos, n);
  in->pos += n;
  return int(n);
}

std::string gifError(int code) {
  const char* text = GifErrorString(code);
  return std::string("damaged GIF: ") + (text ? text : "unknown error");
}

std::string decodeGif(const uint8_t* b, size_t size, GifFrame& out) {
  GifInput input{b, size, 0};
  int error = 0;
  std::unique_ptr<GifFileType, void (*)(GifFileType*)> gif(
      DGifOpen(&input, readGifBytes, &error), [](GifFileType* g) { DGifCloseFile(g, nullptr); });
  if (!gif) return gifError(error);
  GifRecordType record = UNDEFINED_RECORD_TYPE;
  do {
    if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) return gifError(gif->Error);
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return gifError(gif->Error);
      GraphicsControlBlock control;
      if (code == GRAPHICS_EXT_FUNC_CODE && block &&
          DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
        out.transparent = control.TransparentColor;
      while (block)
        if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return gifError(gif->Error);
    } else if (record == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return gifError(gif->Error);
      const GifImageDesc& frame = gif->Image;
      out.w = frame.Width;
      out.h = frame.Height;
      if (out.w <= 0 || out.h <= 0) return "empty GIF frame";
      if (int64_t(out.w) * out.h > kMaxPicturePixels) return "picture too large";
      const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
      for (int i = 0; colours && i < colours->ColorCount; ++i) {
        const GifColorType& c = colours->Colors[i];
        out.palette.push_back(rgb(c.Red, c.Green, c.Blue));
      }
      out.indices.assign(size_t(out.w) * size_t(out.h), kGifNoPixel);
      // Interlaced rows come every 8th from 0, every 8th from 4, every 4th from 2, every 2nd
      // from 1. Damaged data ends the picture: what decoded is shown, the rest stays black.
      std::vector<int> rows;
      if (frame.Interlace) {
        for (auto [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
          for (int y = first; y < out.h; y += step) rows.push_back(y);
      } else {
        for (int y = 0; y < out.h; ++y) rows.push_back(y);
      }
      std::vector<GifPixelType> line(size_t(out.w));
      for (int y : rows) {
        if (DGifGetLine(gif.get(), line.data(), out.w) == GIF_ERROR) break;
        std::copy(line.begin(), line.end(), out.indices.begin() + ptrdiff_t(y) * out.w);
      }
      return {};
    }
  } while (record != TERMINATE_RECORD_TYPE);
  return "no image in the GIF";
}

// A progressive JPEG is decoded scan by scan over the whole picture: encoders write about ten
// scans, and thousands of repeated ones keep the decoder busy for half a minute (each costs
// about 30 ms on a picture of the largest size).
constexpr int kMaxJpegScans = 64;

// What the markers of a JPEG say: how many scans (start-of-scan markers) it has, and whether
// its end-of-image marker is there. Markers are walked by their lengths; inside a scan's coded
// data a marker is a 0xFF that is neither stuffed (0xFF 0x00) nor a restart marker.
struct JpegLayout {
  bool jpeg = false;
  int scans = 0;
  bool ended = false;
};
JpegLayout jpegLayout(const uint8_t* b, size_t size) {
  JpegLayout out;
  if (size < 3 || b[0] != 0xFF || b[1] != 0xD8) return out;
  out.jpeg = true;
  size_t pos = 2;
  while (pos + 2 <= size && b[pos] == 0xFF) {
    const uint8_t marker = b[pos + 1];
    if (marker == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    if (marker == 0xD9) {  // end of image
      out.ended = true;
      break;
    }
    if (pos + 4 > size) break;
    pos += 2 + (size_t(b[pos + 2]) << 8 | b[pos + 3]);
    if (marker != 0xDA) continue;
    ++out.scans;
    while (pos + 1 < size &&
           (b[pos] != 0xFF || b[pos + 1] == 0x00 || (b[pos + 1] >= 0xD0 && b[pos + 1] <= 0xD7)))
      ++pos;
  }
  return out;
}

// The largest picture area a header claims, read before decoding: the decoders allocate (and
// clear) what a damaged header asks for, gigabytes from a file of thirty bytes. Unknown or cut
// headers claim nothing here and are left to the decoder.
int64_t claimedPixels(const uint8_t* b, size_t size) {
  auto le16 = [&](size_t at) { return at + 2 <= size ? int64_t(b[at] | b[at + 1] << 8) : 0; };
  auto be16 = [&](size_t at) { return at + 2 <= size ? int64_t(b[at] << 8 | b[at + 1]) : 0; };
  auto le32 = [&](size_t at) {
    return at + 4 <= size ? int64_t(int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 |
                                            uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24))
                          : 0;
  };
  auto be32 = [&](size_t at) { return be16(at) << 16 | be16(at + 2); };
  // Sizes of up to 32 bits each: their product is kept from overflowing.
  auto area = [](int64_t w, int64_t h) {
    return w > 0 && h > kMaxPicturePixels / w ? kMaxPicturePixels + 1 : w * h;
  };
  if (size >= 2 && b[0] == 'B' && b[1] == 'M') {
    if (le32(14) == 12) return le16(18) * le16(20);  // OS/2 header
    return area(std::abs(le32(18)), std::abs(le32(22)));
  }
  if (size >= 8 && b[0] == 0x89 && b[1] == 'P') return area(be32(16), be32(20));  // IHDR
  if (size >= 6 && std::memcmp(b, "GIF", 3) == 0) {
    // The logical screen, then every image descriptor: each frame is allocated at its own size.
    int64_t most = le16(6) * le16(8);
    size_t pos = 13 + ((size > 10 && (b[10] & 0x80)) ? 3u << ((b[10] & 7) + 1) : 0u);
    auto skipSubBlocks = [&] {
      while (pos < size && b[pos] != 0) pos += 1 + size_t(b[pos]);
      ++pos;
    };
    while (pos < size) {
      if (b[pos] == 0x21) {  // extension: label, then data sub-blocks
        pos += 2;
        skipSubBlocks();
      } else if (b[pos] == 0x2C) {  // image descriptor
        most = std::max(most, le16(pos + 5) * le16(pos + 7));
        const uint8_t flags = pos + 9 < size ? b[pos + 9] : 0;
        pos += 10 + ((flags & 0x80) ? 3u << ((flags & 7) + 1) : 0u) + 1;  // + LZW code size
        skipSubBlocks();
      } else if (b[pos] == 0x3B) {
        break;  // the trailer
      } else {
        ++pos;  // the decoder skips any other byte and looks on for a frame
      }
    }
    return most;
  }
  if (size >= 3 && b[0] == 0xFF && b[1] == 0xD8) {
    // Markers up to the first frame header (SOF0..SOF15 but DHT, JPG and DAC).
    for (size_t pos = 2; pos + 4 <= size;) {
      if (b[pos] != 0xFF) return 0;
      const uint8_t marker = b[pos + 1];
      if (marker == 0xFF) {
        ++pos;
        continue;
      }
      if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
        return be16(pos + 5) * be16(pos + 7);
      pos += 2 + size_t(be16(pos + 2));
    }
  }
  return 0;
}

}  // namespace

namespace {
// Shared by every surface, so that no two pictures ever carry the same version.
std::atomic<uint64_t> lastVersion{0};
}  // namespace

Surface::Surface(std::string n) : name(std::move(n)) {
  touch();
}

void Surface::touch() {
  version_ = lastVersion.fetch_add(1, std::memory_order_relaxed) + 1;
}

void Surface::setSize(int outerWidth, int outerHeight) {
  setInnerSize(outerWidth - 2 * frame, outerHeight - 2 * frame);
}

void Surface::setInnerSize(int w, int h) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  if (w == innerWidth_ && h == innerHeight_) return;
  Pixels resized(size_t(w) * size_t(h), backColor & kColorBits);
  int keepW = std::min(w, innerWidth_), keepH = std::min(h, innerHeight_);
  for (int y = 0; y < keepH; ++y)
    std::memcpy(&resized[size_t(y) * w], &pixels_[size_t(y) * innerWidth_],
                size_t(keepW) * sizeof(uint32_t));
  pixels_ = std::move(resized);
  innerWidth_ = w;
  innerHeight_ = h;
  touch();
}

uint32_t Surface::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= innerWidth_ || y >= innerHeight_) return 0;
  return pixels_[size_t(y) * innerWidth_ + x];
}

void Surface::setPixel(int x, int y, uint32_t c) {
  if (x < 0 || y < 0 || x >= innerWidth_ || y >= innerHeight_) return;
  pixels_[size_t(y) * innerWidth_ + x] = c & kColorBits;
  touch();
}

void Surface::clear() {
  std::fill(pixels_.begin(), pixels_.end(), backColor & kColorBits);
  touch();
  textX = 0;
  textY = 0;
}

void Surface::fillBox(int x1, int y1, int x2, int y2, uint32_t color) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, innerWidth_ - 1);
  y2 = std::min(y2, innerHeight_ - 1);
  if (x1 > x2 || y1 > y2) return;
  touch();
  const int n = x2 - x1 + 1;
  const uint32_t pen = color & kColorBits;
  const int mode = drawMode >= 1 && drawMode <= 16 ? drawMode : kDrawCopy;
  for (int y = y1; y <= y2; ++y) {
    uint32_t* row = &pixels_[size_t(y) * innerWidth_ + x1];
    switch (mode) {
      case kDrawCopy:
        std::fill(row, row + n, pen);
        break;
      case kDrawMask:
        andColor(row, pen, n);
        break;
      case kDrawInvert:
        xorColor(row, kColorBits, n);
        break;
      default:
        for (int i = 0; i < n; ++i) row[i] = combine(uint32_t(mode - 1), pen, row[i]);
    }
  }
}

void Surface::print(std::string_view utf8) {
  TextImage text = renderText(fontName, fontSize, utf8);
  touch();
  const uint32_t fore = foreColor & kColorBits;
  for (int y = 0; y < text.height; ++y) {
    for (int x = 0; x < text.width; ++x) {
      const uint32_t alpha = text.coverage[size_t(y) * text.width + x];
      const int px = textX + x, py = textY + y;
      if (alpha == 0 || px < 0 || py < 0 || px >= innerWidth_ || py >= innerHeight_) continue;
      uint32_t& dst = pixels_[size_t(py) * innerWidth_ + px];
      uint32_t out = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t f = (fore >> shift) & 255, d = (dst >> shift) & 255;
        out |= ((f * alpha + d * (255 - alpha) + 127) / 255) << shift;
      }
      dst = out;
    }
  }
  textX += text.width;
}

namespace {

// A colour with some transparency over the back colour: transparent parts of a picture show it.
uint32_t blendOver(uint32_t color, uint32_t alpha, uint32_t back) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t f = (color >> shift) & 255, b = (back >> shift) & 255;
    out |= ((f * alpha + b * (255 - alpha) + 127) / 255) << shift;
  }
  return out;
}

}  // namespace

PictureResult Surface::loadPicture(const std::filesystem::path& hostPath) {
  if (hostPath.empty()) {
    // The empty picture: only the back colour shows.
    std::fill(pixels_.begin(), pixels_.end(), backColor & kColorBits);
    touch();
    return {};
  }
  std::string bytes;
  FileStatus status = readWholeFile(hostPath, kMaxPictureBytes, bytes);
  if (!status.ok()) return {false, status.message};
  PictureResult result = loadPictureFromMemory(bytes.data(), bytes.size());
  if (!result.error.empty()) result.error = utf8FromPath(hostPath) + ": " + result.error;
  return result;
}

PictureResult Surface::loadPictureFromMemory(const void* data, size_t size) {
  if (size == 0) return {false, "empty file, not a picture"};
  if (size > size_t(INT_MAX)) return {false, "file too large"};
  if (std::string e = pngLayoutError(static_cast<const uint8_t*>(data), size); !e.empty())
    return {false, e};
  if (claimedPixels(static_cast<const uint8_t*>(data), size) > kMaxPicturePixels)
    return {false, "picture too large"};
  const JpegLayout jpeg = jpegLayout(static_cast<const uint8_t*>(data), size);
  if (jpeg.scans > kMaxJpegScans)
    return {false, "JPEG of more than " + std::to_string(kMaxJpegScans) + " scans"};
  // A JPEG cut short still decodes, its missing rows filled in by the decoder: it is shown,
  // and the player told.
  auto noted = [&](PictureResult result) {
    if (result.ok && jpeg.jpeg && !jpeg.ended)
      result.error = "JPEG cut short, its last rows missing";
    return result;
  };
  SDL_ClearError();
  SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
  if (!rw) return {false, sdlError("cannot read picture")};
  // The format is told by the content, whatever the name says. Only the formats the program's
  // pictures come in are read: SDL_image's rarer readers (SVG, XCF, PCX, ...) stay out of
  // reach of damaged data.
  if (!IMG_isBMP(rw) && !IMG_isGIF(rw) && !IMG_isJPG(rw) && !IMG_isPNG(rw)) {
    SDL_RWclose(rw);
    return {false, "not a BMP, GIF, JPEG or PNG picture"};
  }
  if (IMG_isGIF(rw)) {
    SDL_RWclose(rw);
    GifFrame gif;
    if (std::string e = decodeGif(static_cast<const uint8_t*>(data), size, gif); !e.empty())
      return {false, "not a picture that can be read: " + e};
    const uint32_t back = backColor & kColorBits;
    Pixels picture(gif.indices.size());
    for (size_t i = 0; i < picture.size(); ++i) {
      const size_t index = gif.indices[i];
      if (int(index) == gif.transparent)
        picture[i] = back;
      else
        picture[i] = index < gif.palette.size() ? gif.palette[index] : 0;
    }
    return takePicture(std::move(picture), gif.w, gif.h);
  }
  if (IMG_isPNG(rw)) {
    SDL_RWclose(rw);
    PngDecoding png{static_cast<const uint8_t*>(data), size};
    int w = 0, h = 0;
    if (!decodePng(png, w, h)) return {false, "not a picture that can be read: " + png.error};
    const uint32_t back = backColor & kColorBits;
    Pixels picture(size_t(w) * size_t(h));
    for (size_t i = 0; i < picture.size(); ++i) {
      const uint8_t* p = &png.rgba[i * 4];
      const uint32_t color = rgb(p[0], p[1], p[2]);
      picture[i] = p[3] == 255 ? color : blendOver(color, p[3], back);
    }
    return takePicture(std::move(picture), w, h);
  }
  SDL_Surface* decoded = IMG_Load_RW(rw, 1);
  if (!decoded) return {false, sdlError("not a picture that can be read")};
  // A damaged header can claim a picture of gigabytes; refuse it before converting.
  if (int64_t(decoded->w) * decoded->h > kMaxPicturePixels) {
    const std::string claimed = std::to_string(decoded->w) + " x " + std::to_string(decoded->h);
    SDL_FreeSurface(decoded);
    return {false, "picture too large (" + claimed + ")"};
  }
  const uint32_t back = backColor & kColorBits;
  const int w = decoded->w, h = decoded->h;
  Pixels picture(size_t(w) * size_t(h));

  // 8-bit pictures (the font sheet is one) go through their palette in one pass: converting a
  // large sheet the general way costs most of start-up.
  const SDL_Palette* palette = decoded->format->palette;
  if (palette && decoded->format->BitsPerPixel == 8 && !SDL_HasColorKey(decoded)) {
    std::array<uint32_t, 256> colors{};
    for (int i = 0; i < palette->ncolors && i < 256; ++i) {
      const SDL_Color& c = palette->colors[i];
      colors[size_t(i)] =
          c.a == 255 ? rgb(c.r, c.g, c.b) : blendOver(rgb(c.r, c.g, c.b), c.a, back);
    }
    for (int y = 0; y < h; ++y) {
      const auto* row = static_cast<const uint8_t*>(decoded->pixels) + size_t(y) * decoded->pitch;
      uint32_t* out = &picture[size_t(y) * w];
      for (int x = 0; x < w; ++x) out[x] = colors[row[x]];
    }
    SDL_FreeSurface(decoded);
    return noted(takePicture(std::move(picture), w, h));
  }

  SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(decoded);
  if (!argb) return {false, sdlError("cannot convert picture")};

  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                        size_t(y) * argb->pitch);
    for (int x = 0; x < w; ++x) {
      const uint32_t p = row[x], alpha = p >> 24;
      picture[size_t(y) * w + x] = alpha == 255 ? p & kColorBits : blendOver(p, alpha, back);
    }
  }
  SDL_FreeSurface(argb);
  return noted(takePicture(std::move(picture), w, h));
}

PictureResult Surface::takePicture(Pixels picture, int w, int h) {
  const uint32_t back = backColor & kColorBits;
  touch();
  if (autoSize) {
    innerWidth_ = w;
    innerHeight_ = h;
    pixels_ = std::move(picture);
    return {};
  }
  std::fill(pixels_.begin(), pixels_.end(), back);
  const int copyW = std::min(w, innerWidth_), copyH = std::min(h, innerHeight_);
  for (int y = 0; y < copyH; ++y)
    std::memcpy(&pixels_[size_t(y) * innerWidth_], &picture[size_t(y) * w],
                size_t(copyW) * sizeof(uint32_t));
  return {};
}

void bitBlt(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy,
            uint32_t rop) {
  // The ternary raster code (bits 16..23) indexed by pattern, source and destination; only the
  // codes that ignore the pattern can be carried out without a brush.
  const uint32_t code = (rop >> 16) & 255;
  if ((code >> 4) != (code & 15)) return;
  const uint32_t table = code & 15;

  clipAxis(x, sx, w, dst.innerWidth(), src.innerWidth());
  clipAxis(y, sy, h, dst.innerHeight(), src.innerHeight());
  if (w <= 0 || h <= 0) return;

  const int dstPitch = dst.innerWidth(), srcPitch = src.innerWidth();
  uint32_t* dstPixels = dst.pixels();
  const uint32_t* srcPixels = src.pixels();
  const bool same = &dst == &src;
  // A transfer within one surface that moves down must go bottom-up so that no source row is
  // overwritten before it is read.
  const bool bottomUp = same && y > sy;
  // Within one row the source and destination overlap only in a same-row transfer.
  std::vector<uint32_t> rowCopy;
  const bool sameRows = same && y == sy;
  if (sameRows && table != 0xC) rowCopy.resize(size_t(w));

  for (int i = 0; i < h; ++i) {
    const int row = bottomUp ? h - 1 - i : i;
    uint32_t* d = dstPixels + size_t(y + row) * dstPitch + x;
    const uint32_t* s = srcPixels + size_t(sy + row) * srcPitch + sx;
    if (table == 0xC) {  // SRCCOPY
      std::memmove(d, s, size_t(w) * sizeof(uint32_t));
      continue;
    }
    if (sameRows) {
      std::memcpy(rowCopy.data(), s, size_t(w) * sizeof(uint32_t));
      s = rowCopy.data();
    }
    switch (table) {
      case 0x8:  // SRCAND
        andRow(d, s, w);
        break;
      case 0x6:  // SRCINVERT
        xorRow(d, s, w);
        break;
      default:
        tableRow(d, s, w, table);
    }
  }
}

}  // namespace zel
