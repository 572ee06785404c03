#include <SDL.h>
#include <SDL_image.h>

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
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      client.pixels(), client.innerWidth(), client.innerHeight(), 32,
      client.innerWidth() * int(sizeof(uint32_t)), SDL_PIXELFORMAT_RGB888);
  bool ok = surface && IMG_SavePNG(surface, file.string().c_str()) == 0;
  if (!ok && error) *error = file.string() + ": " + SDL_GetError();
  if (surface) SDL_FreeSurface(surface);
  return ok;
}

}  // namespace zel
