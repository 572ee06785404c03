#include "platform/fonts.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <utility>

namespace zel {

namespace {

// The two faces the program names and the installed faces that stand in for them: the IPA P
// faces have the same proportional metrics.
struct KnownFace {
  std::string_view name;
  const char* installedName;  // for messages
  const char* debianPath;
  const char* family;   // fontconfig family, when the file is elsewhere
  const char* package;  // the Debian package that installs it
};
constexpr KnownFace kGothic{"ＭＳ Ｐゴシック", "IPA P Gothic",
                            "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf", "IPAPGothic",
                            "fonts-ipafont-gothic"};
constexpr KnownFace kMincho{"ＭＳ Ｐ明朝", "IPA P Mincho",
                            "/usr/share/fonts/opentype/ipafont-mincho/ipamp.ttf", "IPAPMincho",
                            "fonts-ipafont-mincho"};
// The last resort: any Japanese face fontconfig knows.
constexpr const char* kAnyJapanese = "sans:lang=ja";

// Point sizes are taken at 96 dots per inch: 24 points make a 32-pixel em.
constexpr int kDpi = 96;

bool isFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

std::string fileOf(FcPattern* font) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) return {};
  return reinterpret_cast<const char*>(file);
}

// A file of exactly this family, or empty.
std::string fontconfigFamilyFile(const char* family) {
  std::string found;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
  if (pattern && objects &&
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family))) {
    if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
      for (int i = 0; i < set->nfont && found.empty(); ++i) {
        std::string file = fileOf(set->fonts[i]);
        if (isFile(file)) found = file;
      }
      FcFontSetDestroy(set);
    }
  }
  if (objects) FcObjectSetDestroy(objects);
  if (pattern) FcPatternDestroy(pattern);
  return found;
}

// The best match of a fontconfig pattern, or empty.
std::string fontconfigMatchFile(const char* name) {
  std::string found;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name));
  if (!pattern) return found;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    std::string file = fileOf(match);
    if (isFile(file)) found = file;
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return found;
}

std::string installedFile(const KnownFace& face) {
  if (isFile(face.debianPath)) return face.debianPath;
  return fontconfigFamilyFile(face.family);
}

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
    return resolve(face);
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

  std::string resolve(std::string_view face) {
    const std::string key(face);
    if (auto it = resolved_.find(key); it != resolved_.end()) return it->second;

    const KnownFace* wanted = face == kMincho.name ? &kMincho : &kGothic;
    if (face != kGothic.name && face != kMincho.name)
      warnOnce("unknown font face \"" + key + "\"; using " + kGothic.installedName);
    const KnownFace* other = wanted == &kGothic ? &kMincho : &kGothic;

    std::string file = installedFile(*wanted);
    if (file.empty()) {
      file = installedFile(*other);
      if (file.empty()) file = fontconfigMatchFile(kAnyJapanese);
      warnOnce(std::string("font ") + wanted->installedName + " for \"" +
               std::string(wanted->name) + "\" is not installed (package " + wanted->package +
               "); " + (file.empty() ? "text in this face is not drawn" : "using " + file));
    }
    resolved_[key] = file;
    return file;
  }

  TTF_Font* open(std::string_view face, int points) {
    auto key = std::make_pair(std::string(face), points);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* font = nullptr;
    const std::string file = resolve(face);
    if (!file.empty() && ttfReady()) {
      font = TTF_OpenFontDPI(file.c_str(), points, kDpi, kDpi);
      if (!font) warnOnce("cannot open font " + file + ": " + TTF_GetError());
    }
    fonts_[key] = font;  // a failure is remembered too, so it is tried and reported once
    return font;
  }

  std::mutex mutex_;
  bool ttfReady_ = false, ttfFailed_ = false;
  std::map<std::string, std::string> resolved_;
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
