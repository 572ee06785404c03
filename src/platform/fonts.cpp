#include "platform/fonts.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <utility>

#include "platform/system.h"

namespace zel {

namespace {

// The two faces the program names.
constexpr std::string_view kGothic = "ＭＳ Ｐゴシック";
constexpr std::string_view kMincho = "ＭＳ Ｐ明朝";

// Point sizes are taken at 96 dots per inch: 24 points make a 32-pixel em.
constexpr int kDpi = 96;

// Opened fonts by face name and size, and the file each face resolved to. Fonts stay open for
// the life of the program: a scene prints glyph after glyph in the same face.
class FontCache {
 public:
  ~FontCache() {
    for (auto& entry : fonts_)
      if (entry.second) TTF_CloseFont(entry.second);
    if (ttfReady_) TTF_Quit();
  }

  std::string fileFor(std::string_view face) {
    std::lock_guard lock(mutex_);
    return resolve(face).file;
  }

  TextImage render(std::string_view face, int points, std::string_view utf8) {
    std::lock_guard lock(mutex_);
    if (utf8.empty()) return {};
    // Single characters are printed cell by cell by the text renderer, the same few again and
    // again: their images are kept.
    if (utf8.size() > kCachedTextBytes) return renderNow(face, points, utf8);
    std::string key(face);
    key.append(1, '\0').append(std::to_string(points)).append(1, '\0').append(utf8);
    if (auto it = rendered_.find(key); it != rendered_.end()) return it->second;
    if (rendered_.size() >= kCachedTexts) rendered_.clear();
    return rendered_.emplace(std::move(key), renderNow(face, points, utf8)).first->second;
  }

 private:
  static constexpr size_t kCachedTextBytes = 8;  // a character or two
  static constexpr size_t kCachedTexts = 8192;   // about 8 MB of 32-pixel glyph images

  TextImage renderNow(std::string_view face, int points, std::string_view utf8) {
    TextImage image;
    TTF_Font* font = open(face, std::clamp(points, 1, 1000));
    if (!font) return image;
    const std::string text(utf8);
    SDL_Surface* rendered =
        TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered) return image;  // zero-width text, such as a lone NUL
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    if (!argb) return image;
    image.width = argb->w;
    image.height = argb->h;
    image.coverage.resize(size_t(image.width) * size_t(image.height));
    for (int y = 0; y < image.height; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(
          static_cast<const uint8_t*>(argb->pixels) + size_t(y) * argb->pitch);
      for (int x = 0; x < image.width; ++x)
        image.coverage[size_t(y) * image.width + x] = uint8_t(row[x] >> 24);
    }
    SDL_FreeSurface(argb);
    return image;
  }

  void warnOnce(const std::string& text) {
    if (warned_.insert(text).second) std::fprintf(stderr, "zelmana: warning: %s\n", text.c_str());
  }

  bool ttfReady() {
    // Initialised on first use: SDL_ttf needs no video subsystem, so headless runs print too.
    if (!ttfReady_ && !ttfFailed_) {
      ttfReady_ = TTF_Init() == 0;
      ttfFailed_ = !ttfReady_;
      if (ttfFailed_) warnOnce(std::string("cannot start font rendering: ") + TTF_GetError());
    }
    return ttfReady_;
  }

  sys::FaceFile resolve(std::string_view face) {
    const std::string key(face);
    if (auto it = resolved_.find(key); it != resolved_.end()) return it->second;

    const bool gothic = face != kMincho;
    if (face != kGothic && face != kMincho)
      warnOnce("unknown font face \"" + key + "\"; using " + std::string(kGothic));
    const std::string_view named = gothic ? kGothic : kMincho;

    sys::FaceFile file;
    if (auto found = sys::systemFace(gothic)) {
      file = *found;
    } else {
      auto standIn = sys::standInFace(gothic);
      if (standIn) file = *standIn;
      warnOnce(sys::missingFaceText(gothic, named) + "; " +
               (standIn ? "using " + standIn->what : "text in this face is not drawn"));
    }
    resolved_[key] = file;
    return file;
  }

  TTF_Font* open(std::string_view face, int points) {
    auto key = std::make_pair(std::string(face), points);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* font = nullptr;
    const sys::FaceFile file = resolve(face);
    if (!file.file.empty() && ttfReady()) {
      font = TTF_OpenFontIndexDPI(file.file.c_str(), points, file.index, kDpi, kDpi);
      if (!font) warnOnce("cannot open font " + file.file + ": " + TTF_GetError());
    }
    fonts_[key] = font;  // a failure is remembered too, so it is tried and reported once
    return font;
  }

  std::mutex mutex_;
  bool ttfReady_ = false, ttfFailed_ = false;
  std::map<std::string, sys::FaceFile> resolved_;
  std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
  std::unordered_map<std::string, TextImage> rendered_;  // face, points, text -> image
  std::set<std::string> warned_;
};

FontCache& fontCache() {
  static FontCache cache;
  return cache;
}

}  // namespace

TextImage renderText(std::string_view face, int points, std::string_view utf8) {
  return fontCache().render(face, points, utf8);
}

std::string fontFileFor(std::string_view face) {
  return fontCache().fileFor(face);
}

}  // namespace zel
