// The screen effect: a centred window onto the picture that opens out of a short line or
// closes back into it, one frame a tick of the frame timer.
#include <algorithm>
#include <cmath>

#include "app/form.h"

namespace zel {

namespace {

constexpr double kHalfLastRow = 271.5;  // 543 / 2
constexpr int kCentre = 272;            // 544 / 2
constexpr int kRightCentre = 463;       // 735 - 272
constexpr int kNormalInterval = 50;

// Box corners come as fractions at the half-pixel steps of a closing effect; they are
// rounded to the nearest pixel, halves to even, so that half-pixel corners are not all pushed
// the same way.
int pixel(double v) {
  return int(std::lrint(v));
}

}  // namespace

int Form::speedIndex() const {
  return std::clamp(SpeedClass, 0, 2);
}

void Form::画面エフェクト初期(int a) {
  EffectKind = a;
  pf.setInterval(pf.total, EffectInterval[size_t(speedIndex())]);
  EffectPos = a == 1 ? 0.0 : kHalfLastRow;
}

void Form::画面エフェクト処理() {
  if (EffectKind != 0) {
    画面エフェクト処理2();
    return;
  }
  pf.setInterval(pf.total, kNormalInterval);
  SceneStep += 1;
}

void Form::画面エフェクト処理2() {
  if (EffectKind == 0) return;
  const double step = 5.0 * EffectStep[size_t(speedIndex())];
  double& q = EffectPos;
  if (EffectKind == 1 && q < kHalfLastRow) q += step;
  if (EffectKind == 2 && q > 0) q -= step;

  if (EffectKind == 1 || EffectKind == 2) {
    Surface& mask = surfaceAt(13);
    // The boxes are plain copies whatever the layer was last used for.
    mask.drawMode = kDrawCopy;
    mask.fillBox(0, 0, StageWidth - 1, StageHeight - 1, rgb(0, 0, 0));
    if (EffectKind == 1 || q > 0) {
      mask.fillBox(pixel(kCentre - q), pixel(kCentre - q), pixel(kRightCentre + q),
                   pixel(kCentre + q), rgb(255, 255, 255));
    } else {
      EffectKind = 0;
    }
    if (EffectKind == 1 && q > kHalfLastRow) EffectKind = 0;
  }

  背景転送();
  bitBlt(surfaceAt(8), 0, 0, 800, 576, surfaceAt(13), 0, 0, SRCAND);
  画面描き換え();
}

}  // namespace zel
