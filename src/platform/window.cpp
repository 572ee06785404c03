#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "platform/platform.h"

namespace zel {

namespace {

// The classic sunken edge of a 2-pixel frame: on each ring the top and left sides take the
// first colour, the bottom and right sides (corners included) the second.
constexpr uint32_t kOuterShadow = rgb(128, 128, 128), kOuterLight = rgb(255, 255, 255);
constexpr uint32_t kInnerShadow = rgb(64, 64, 64), kInnerLight = rgb(212, 212, 212);

void drawRing(Surface& out, int left, int top, int right, int bottom, uint32_t shadow,
              uint32_t light) {
  if (left > right || top > bottom) return;
  for (int x = left; x < right; ++x) out.setPixel(x, top, shadow);
  for (int y = top; y < bottom; ++y) out.setPixel(left, y, shadow);
  for (int x = left; x <= right; ++x) out.setPixel(x, bottom, light);
  for (int y = top; y <= bottom; ++y) out.setPixel(right, y, light);
}

std::string* writtenText(SDL_RWops* stream) {
  return static_cast<std::string*>(stream->hidden.unknown.data1);
}

// An SDL stream that appends whatever is written to it to a string.
SDL_RWops* stringWriter(std::string& out) {
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return nullptr;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = &out;
  rw->size = [](SDL_RWops* c) { return Sint64(writtenText(c)->size()); };
  // Only asking where the end is can be answered: the text only grows at its end.
  rw->seek = [](SDL_RWops* c, Sint64 offset, int whence) -> Sint64 {
    const Sint64 end = Sint64(writtenText(c)->size());
    if ((whence == RW_SEEK_CUR || whence == RW_SEEK_END) && offset == 0) return end;
    if (whence == RW_SEEK_SET && offset == end) return end;
    return SDL_SetError("cannot seek in a picture being written");
  };
  rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  rw->write = [](SDL_RWops* c, const void* data, size_t size, size_t count) {
    writtenText(c)->append(static_cast<const char*>(data), size * count);
    return count;
  };
  rw->close = [](SDL_RWops* c) {
    SDL_FreeRW(c);
    return 0;
  };
  return rw;
}

// The surface's pixels as a PNG file's bytes.
bool encodePng(const Surface& image, std::string& png) {
  // SDL only reads the pixels to encode them.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint32_t*>(image.pixels()), image.innerWidth(), image.innerHeight(), 32,
      image.innerWidth() * int(sizeof(uint32_t)), SDL_PIXELFORMAT_RGB888);
  if (!surface) return false;
  SDL_RWops* out = stringWriter(png);
  const bool ok = out && IMG_SavePNG_RW(surface, out, 1) == 0;
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace

Window::Window() {
  image.setInnerSize(kClientWidth, kClientHeight);
}

void Window::compose(Surface& out) const {
  out.frame = 0;
  out.backColor = 0;
  out.setInnerSize(kClientWidth, kClientHeight);
  out.clear();
  bitBlt(out, 0, 0, kClientWidth, kClientHeight, image, 0, 0, SRCCOPY);
  for (const Surface* child : children) {
    if (!child || !child->visible) continue;
    const int right = child->left + child->width() - 1, bottom = child->top + child->height() - 1;
    if (child->frame >= 2) {
      drawRing(out, child->left, child->top, right, bottom, kOuterShadow, kOuterLight);
      drawRing(out, child->left + 1, child->top + 1, right - 1, bottom - 1, kInnerShadow,
               kInnerLight);
    }
    bitBlt(out, child->left + child->frame, child->top + child->frame, child->innerWidth(),
           child->innerHeight(), *child, 0, 0, SRCCOPY);
  }
}

bool Window::saveScreenshot(const std::filesystem::path& file, std::string* error) const {
  Surface client;
  compose(client);
  return savePicture(client, 1, file, error);
}

bool savePicture(const Surface& picture, int scale, const std::filesystem::path& file,
                 std::string* error) {
  scale = std::max(scale, 1);
  Surface scaled;
  const Surface* out = &picture;
  if (scale > 1) {
    // Each pixel becomes a scale x scale block, as the window shows it.
    const int w = picture.innerWidth(), h = picture.innerHeight();
    scaled.setInnerSize(w * scale, h * scale);
    uint32_t* row = scaled.pixels();
    for (int y = 0; y < h; ++y) {
      const uint32_t* source = picture.pixels() + size_t(y) * w;
      for (int x = 0; x < w; ++x) std::fill_n(row + size_t(x) * scale, scale, source[x]);
      for (int copy = 1; copy < scale; ++copy)
        std::copy_n(row, size_t(w) * scale, row + size_t(copy) * w * scale);
      row += size_t(w) * scale * scale;
    }
    out = &scaled;
  }
  std::string png;
  if (!encodePng(*out, png)) {
    if (error) *error = "cannot save " + utf8FromPath(file) + ": " + SDL_GetError();
    return false;
  }
  FileStatus status = writeOutputFile(file, png, "cannot save");
  if (!status.ok() && error) *error = status.message;
  return status.ok();
}

}  // namespace zel
