// Placeholder definitions until the surfaces family lands; deleted by that work.
#include "platform/fonts.h"
#include "platform/platform.h"
#include "platform/surface.h"

namespace zel {
Surface::Surface(std::string n) : name(std::move(n)) {}
// The frame counts on both sides: an outer 100 x 50 with frame 2 gives an inner 96 x 46.
void Surface::setSize(int w, int h) { setInnerSize(w - 2 * frame, h - 2 * frame); }
void Surface::setInnerSize(int w, int h) {
  innerWidth_ = w;
  innerHeight_ = h;
  // Negative sizes count as zero, and every pixel is reset to backColor, so nothing of the old
  // picture survives a resize.
  pixels_.assign(size_t(w > 0 ? w : 0) * size_t(h > 0 ? h : 0), backColor);
}
// Reads always answer 0, and drawing and printing leave the pixels as they are.
uint32_t Surface::pixel(int, int) const { return 0; }
void Surface::setPixel(int, int, uint32_t) {}
void Surface::clear() {}
void Surface::fillBox(int, int, int, int, uint32_t) {}
void Surface::print(std::string_view) {}
// Every picture load fails with the message "pending".
PictureResult Surface::loadPicture(const std::filesystem::path&) { return {false, "pending"}; }
void bitBlt(Surface&, int, int, int, int, const Surface&, int, int, uint32_t) {}
// Text renders to an empty TextImage, and no font file is named.
TextImage renderText(std::string_view, int, std::string_view) { return {}; }
std::string fontFileFor(std::string_view) { return {}; }
Window::Window() {}
// Composing leaves `out` untouched, and no screenshot is ever saved.
void Window::compose(Surface&) const {}
bool Window::saveScreenshot(const std::filesystem::path&, std::string*) const { return false; }
}  // namespace zel
