// The layers of the picture area: the background layer (slot 12), the composition layer
// (slot 8) and the window (slot 7), and the masked character portraits composed onto them.
#include <cmath>

#include "app/form.h"

namespace zel {

namespace {

// Full-screen transfers move more than the picture area; the surfaces clip them.
constexpr int kFullWidth = 800, kFullHeight = 576;

}  // namespace

Surface& Form::surfaceAt(int slot) {
  // A slot number outside the table names the placeholder, which nobody sees.
  if (slot < 0 || size_t(slot) >= SurfaceTable.size() || !SurfaceTable[size_t(slot)])
    return Dummy_m;
  return *SurfaceTable[size_t(slot)];
}

bool Form::loadGamePicture(Surface& surface, const std::string& gamePath) {
  if (gamePath.empty()) {
    surface.loadPicture({});
    return true;
  }
  std::optional<std::filesystem::path> file = pf.gameFile(gamePath);
  PictureResult result =
      file ? surface.loadPicture(*file) : PictureResult{false, "no such game path"};
  if (result.ok) {
    if (!result.error.empty()) pf.warnOnce("picture " + gamePath + ": " + result.error);
    return true;
  }
  pf.warnOnce("picture " + gamePath + " not loaded: " + result.error);
  surface.loadPicture({});
  return false;
}

void Form::背景転送() {
  bitBlt(surfaceAt(8), 0, 0, kFullWidth, kFullHeight, surfaceAt(12), 0, 0, SRCCOPY);
}

void Form::画面描き換え() {
  bitBlt(surfaceAt(7), 0, 0, kFullWidth, kFullHeight, surfaceAt(8), 0, 0, SRCCOPY);
}

void Form::grpl(const std::string& a) {
  loadGamePicture(surfaceAt(12), a);
  SceneStep += 1;
}

void Form::grpl2(const std::string& a) {
  loadGamePicture(surfaceAt(12), a);
  bitBlt(surfaceAt(7), 0, 0, kFullWidth, StageHeight, surfaceAt(12), 0, 0, SRCCOPY);
  背景転送();
  SceneStep += 1;
}

void Form::キャラクター立ち絵出現(const std::string& 立ち絵名, const std::string& マスク画名,
                                  const int16_t& 立ち絵X座標, int キャラクター2人目以降) {
  Surface& work = surfaceAt(27);
  Surface& frame = surfaceAt(8);
  // Without its mask a figure cannot be cut out: it is left away (with a warning), and the
  // frame is still started afresh for a first character.
  const bool maskLoaded = loadGamePicture(work, マスク画名);
  const int w = work.width(), h = work.height();
  const int y = StageHeight - h;
  // The figure stands on the bottom edge; centred means floor((736 - W) / 2), also below 0.
  const int x = 立ち絵X座標 == -1 ? int(std::floor((StageWidth - w) / 2.0)) : 立ち絵X座標;
  if (キャラクター2人目以降 == 0) 背景転送();
  if (maskLoaded) {
    bitBlt(frame, x, y, w, h, work, 0, 0, SRCAND);
    loadGamePicture(work, 立ち絵名);
    bitBlt(frame, x, y, work.width(), work.height(), work, 0, 0, SRCINVERT);
  }
  画面描き換え();
}

}  // namespace zel
