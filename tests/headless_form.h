// A Form on the headless backend with its own temporary game and save folders, for tests that
// drive start-up, the dispatcher and the files.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/form.h"
#include "platform/removable_media.h"

namespace zel::test {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zelmana-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A w x h 24-bit BMP whose pixel (x, y) is colour(x, y), an XRGB value.
inline std::string pixelBmp(int w, int h, const std::function<uint32_t(int, int)>& colour) {
  int rowBytes = (w * 3 + 3) & ~3;
  int imageBytes = rowBytes * h;
  std::string out;
  auto put16 = [&](int v) { out += char(v & 255), out += char((v >> 8) & 255); };
  auto put32 = [&](int v) { put16(v & 0xFFFF), put16((v >> 16) & 0xFFFF); };
  out += "BM";
  put32(54 + imageBytes);
  put32(0);
  put32(54);
  put32(40);
  put32(w);
  put32(h);
  put16(1);
  put16(24);
  put32(0);
  put32(imageBytes);
  put32(2835);
  put32(2835);
  put32(0);
  put32(0);
  for (int y = h - 1; y >= 0; --y) {  // rows bottom-up
    for (int x = 0; x < w; ++x) {
      const uint32_t c = colour(x, y);
      out += char(c & 255), out += char((c >> 8) & 255), out += char((c >> 16) & 255);
    }
    out.append(size_t(rowBytes - w * 3), '\0');
  }
  return out;
}

// A w x h 24-bit BMP filled with one colour.
inline std::string solidBmp(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  return pixelBmp(w, h, [&](int, int) { return rgb(r, g, b); });
}

// The headless platform and a Form on it, with empty game and save folders.
struct HeadlessForm {
  TempDir gameDir, saveDir;
  // The removable media the platform finds: the machine's own never count in a test, unless
  // it asks for the desktop's.
  std::vector<std::filesystem::path> media;
  bool desktopMedia = false;
  Platform platform;
  Form form;

  HeadlessForm() : platform(makeHeadlessBackend(""), options()), form(platform) {}

  PlatformOptions options() const {
    PlatformOptions o;
    o.gameDir = gameDir.path();
    o.saveDir = saveDir.path();
    o.headless = true;
    o.removableMedia = [this] { return desktopMedia ? mountedRemovableMedia() : media; };
    return o;
  }
  std::filesystem::path game(const std::string& relative) const {
    return gameDir.path() / relative;
  }
  std::filesystem::path save(const std::string& relative) const {
    return saveDir.path() / relative;
  }
  // A font sheet of 2 x 2 cells and the glyph order for it.
  void writeFontFiles(const std::string& glyphFileUtf8 = "2,2\r\nあい\r\nうえ\r\n") {
    writeBytes(game("font/font"), solidBmp(64, 64, 255, 255, 255));
    writeBytes(game("font/word_t"), utf8ToCp932(glyphFileUtf8));
  }
};

}  // namespace zel::test
