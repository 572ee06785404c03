// Font files on Windows: the two faces the program names from the Windows Fonts folder, else
// the IPA P faces that come with the program (same proportional metrics).
#include <SDL_ttf.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shlobj.h>

#include <string_view>
#include <system_error>

#include "platform/files.h"
#include "platform/system.h"

namespace zel::sys {

namespace fs = std::filesystem;

namespace {

struct Face {
  const wchar_t* collection;  // in the Fonts folder
  std::string_view family;    // as the font file names it
  const char* bundled;        // in the fonts folder beside the program
  const char* bundledName;
};
constexpr Face kGothic{L"msgothic.ttc", "MS PGothic", "ipagp.ttf", "IPA P Gothic"};
constexpr Face kMincho{L"msmincho.ttc", "MS PMincho", "ipamp.ttf", "IPA P Mincho"};

fs::path fontsFolder() {
  PWSTR known = nullptr;
  fs::path dir;
  if (SHGetKnownFolderPath(FOLDERID_Fonts, 0, nullptr, &known) == S_OK) dir = known;
  CoTaskMemFree(known);
  return dir;
}

bool isFile(const fs::path& file) {
  std::error_code ec;
  return fs::is_regular_file(file, ec);
}

// The index of the face of this family inside a font collection; -1 when it holds none.
long faceIndex(const std::string& file, std::string_view family) {
  if (TTF_WasInit() == 0 && TTF_Init() != 0) return -1;
  for (long index = 0; index < 16; ++index) {
    TTF_Font* font = TTF_OpenFontIndex(file.c_str(), 12, index);
    if (!font) return -1;
    const char* name = TTF_FontFaceFamilyName(font);
    const bool found = name && family == name;
    TTF_CloseFont(font);
    if (found) return index;
  }
  return -1;
}

std::optional<FaceFile> bundled(const Face& face) {
  const fs::path file = executableDir() / "fonts" / face.bundled;
  if (!isFile(file)) return std::nullopt;
  std::string utf8 = utf8FromPath(file);
  return FaceFile{utf8, 0, "the bundled " + std::string(face.bundledName) + " (" + utf8 + ")"};
}

}  // namespace

std::optional<FaceFile> systemFace(bool gothic) {
  const Face& face = gothic ? kGothic : kMincho;
  const fs::path folder = fontsFolder();
  if (folder.empty() || !isFile(folder / face.collection)) return std::nullopt;
  const std::string file = utf8FromPath(folder / face.collection);
  const long index = faceIndex(file, face.family);
  if (index < 0) return std::nullopt;
  return FaceFile{file, index, file};
}

std::optional<FaceFile> standInFace(bool gothic) {
  if (auto same = bundled(gothic ? kGothic : kMincho)) return same;
  return bundled(gothic ? kMincho : kGothic);
}

std::string missingFaceText(bool, std::string_view named) {
  return "font \"" + std::string(named) + "\" is not in the Windows Fonts folder";
}

}  // namespace zel::sys
