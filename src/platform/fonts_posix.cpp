// Font files on POSIX systems: the IPA P faces where Debian installs them, else wherever
// fontconfig knows them.
#include <fontconfig/fontconfig.h>

#include <system_error>

#include "platform/system.h"

namespace zel::sys {

namespace {

// The installed faces that stand in for the two faces the program names: the IPA P faces
// have the same proportional metrics.
struct StandIn {
  const char* name;
  const char* debianPath;
  const char* family;   // fontconfig family, when the file is elsewhere
  const char* package;  // the Debian package that installs it
};
constexpr StandIn kGothic{"IPA P Gothic", "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf",
                          "IPAPGothic", "fonts-ipafont-gothic"};
constexpr StandIn kMincho{"IPA P Mincho", "/usr/share/fonts/opentype/ipafont-mincho/ipamp.ttf",
                          "IPAPMincho", "fonts-ipafont-mincho"};
// The last resort: any Japanese face fontconfig knows.
constexpr const char* kAnyJapanese = "sans:lang=ja";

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

std::optional<FaceFile> installed(const StandIn& face) {
  std::string file = isFile(face.debianPath) ? face.debianPath : fontconfigFamilyFile(face.family);
  if (file.empty()) return std::nullopt;
  return FaceFile{file, 0, file};
}

}  // namespace

std::optional<FaceFile> systemFace(bool gothic) {
  // These systems never have the named faces themselves; their stand-ins are the faces.
  return installed(gothic ? kGothic : kMincho);
}

std::optional<FaceFile> standInFace(bool gothic) {
  if (auto other = installed(gothic ? kMincho : kGothic)) return other;
  std::string file = fontconfigMatchFile(kAnyJapanese);
  if (file.empty()) return std::nullopt;
  return FaceFile{file, 0, file};
}

std::string missingFaceText(bool gothic, std::string_view named) {
  const StandIn& face = gothic ? kGothic : kMincho;
  return std::string("font ") + face.name + " for \"" + std::string(named) +
         "\" is not installed (package " + face.package + ")";
}

}  // namespace zel::sys
