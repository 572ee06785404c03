// Picture surfaces: kept 32-bit XRGB images with the properties of a classic picture box,
// and the block transfer between them. The same code serves both backends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

// Raster operations of a block transfer.
inline constexpr uint32_t SRCCOPY = 0x00CC0020;    // destination := source
inline constexpr uint32_t SRCAND = 0x008800C6;     // destination := destination AND source
inline constexpr uint32_t SRCINVERT = 0x00660046;  // destination := destination XOR source

// Draw modes of filled boxes.
inline constexpr int kDrawCopy = 13;   // pixel := colour
inline constexpr int kDrawMask = 9;    // pixel := pixel AND colour
inline constexpr int kDrawInvert = 6;  // pixel := NOT pixel
// The other classic pen modes 1..16 work as well; any other value draws as copy.

constexpr uint32_t rgb(int r, int g, int b) {
  return (uint32_t(r & 255) << 16) | (uint32_t(g & 255) << 8) | uint32_t(b & 255);
}

// Storage for pixels. Large blocks are asked to sit on huge pages where the system offers them
// on request: a page fault costs microseconds, and the 14 MB font sheet would otherwise take
// three and a half thousand of them, a sixth of the time to the first frame.
void* allocatePixels(size_t bytes);
void freePixels(void* block, size_t bytes) noexcept;

template <class T>
struct PixelAllocator {
  using value_type = T;
  PixelAllocator() = default;
  template <class U>
  PixelAllocator(const PixelAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(allocatePixels(n * sizeof(T))); }
  void deallocate(T* p, size_t n) noexcept { freePixels(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const PixelAllocator<U>&) const {
    return true;
  }
};
using Pixels = std::vector<uint32_t, PixelAllocator<uint32_t>>;

// Why a picture could not be loaded; empty when it was.
struct PictureResult {
  bool ok = true;
  // Why it failed; or, with ok, what was wrong with a picture that still loaded (a JPEG cut
  // short shows what it holds).
  std::string error;
};

class Surface {
 public:
  explicit Surface(std::string name = {});

  std::string name;
  int left = 0, top = 0;  // outer top-left in window pixels
  int frame = 0;          // border width on each side: 0 or 2 (sunken 3D edge)
  bool visible = false;
  bool autoSize = false;  // takes the size of a loaded picture (plus its frame)
  bool keepImage = true;  // the kept image of a classic picture box; informational
  uint32_t backColor = 0, foreColor = rgb(255, 255, 255), fillColor = 0;
  int drawMode = kDrawCopy;
  std::string fontName = "ＭＳ Ｐゴシック";
  int fontSize = 24;  // points; 24 pt is a 32-pixel em
  int textX = 0, textY = 0;

  // Outer size, frame included.
  int width() const { return innerWidth_ + 2 * frame; }
  int height() const { return innerHeight_ + 2 * frame; }
  // Drawing area.
  int innerWidth() const { return innerWidth_; }
  int innerHeight() const { return innerHeight_; }

  // Sets the outer size; the interior keeps what fits and new pixels take the back colour.
  void setSize(int outerWidth, int outerHeight);
  // Sets the interior size directly.
  void setInnerSize(int w, int h);

  // Writable pixels: taking them counts as a change of the picture.
  uint32_t* pixels() {
    touch();
    return pixels_.data();
  }
  const uint32_t* pixels() const { return pixels_.data(); }
  // A number that changes whenever the size or any pixel may have changed, and is never the
  // same for two different pictures (a copy keeps its original's). The window recomposes only
  // when one of these, or a place or visibility, moved since the last frame.
  uint64_t version() const { return version_; }
  uint32_t pixel(int x, int y) const;  // 0 outside
  void setPixel(int x, int y, uint32_t c);

  // Fills with the back colour; the text position goes back to (0, 0).
  void clear();
  // Filled box between two inclusive corners, combined by the draw mode; clipped.
  void fillBox(int x1, int y1, int x2, int y2, uint32_t color);
  // Prints text at the text position in this surface's face and fore colour; the text
  // position moves to the end of the text.
  void print(std::string_view utf8);
  // Loads a picture by content, whatever its name. An empty path loads an empty picture:
  // the surface shows its back colour. Auto-size surfaces take the picture's size.
  PictureResult loadPicture(const std::filesystem::path& hostPath);
  // The same from the bytes of a picture file.
  PictureResult loadPictureFromMemory(const void* data, size_t size);

 private:
  // Takes a decoded picture: an auto-size surface takes its size, another shows it at (0, 0).
  PictureResult takePicture(Pixels picture, int w, int h);

  void touch();

  int innerWidth_ = 0, innerHeight_ = 0;
  Pixels pixels_;
  uint64_t version_ = 0;
};

// Copies a w x h rectangle of src at (sx, sy) to dst at (x, y) with a raster operation,
// clipped on both surfaces (negative positions included). src may be dst: overlapping
// rectangles are copied as if through a temporary. Raster operations that combine only the
// source and the destination are all supported; those that need a pattern brush draw nothing.
void bitBlt(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy,
            uint32_t rop);

}  // namespace zel
