// The staff roll: the credits rise over the background one pixel a tick. Each row is drawn
// white on black into a strip just below the picture on the text layer, then scrolls into
// view; the text is laid over the background through its inverted copy on the mask layer.
#include "app/form.h"

namespace zel {

namespace {

constexpr int kTextSlot = 13;   // the text layer (the effect layer, borrowed)
constexpr int kStripTop = 544;  // the strip: rows 544..575 of the text layer
constexpr int kRowHeight = 32;  // a credits row scrolls this many pixels before the next
constexpr int kCompositionSlot = 8;
constexpr const char* kEndMarker = "*";

}  // namespace

void Form::スタッフ表示準備() {
  EndButtonShown = 0;
  msgbx.visible = false;
  bitBlt(pf.window.image, 0, 0, 800, 576, buffer2, 0, 0, SRCCOPY);
  bitBlt(Buffer1, 0, 0, 800, 576, buffer2, 0, 0, SRCCOPY);
  efect.drawMode = kDrawCopy;
  efect.fillBox(0, 0, efect.innerWidth() - 1, efect.innerHeight() - 1, 0);
  CreditsRow = 0;
  ScrollCount = kRowHeight;  // so that the first tick draws row 0
  総合(7);
}

void Form::スタッフ表示中() {
  // The end marker is reached when its row is due, so the blank row before it scrolls its
  // 32 pixels like every other row. A table without the marker ends after its last row.
  const bool end = CreditsRow < 0 || CreditsRow >= static_cast<int>(CreditsTable.size()) ||
                   CreditsTable[size_t(CreditsRow)] == kEndMarker;
  if (end && ScrollCount == kRowHeight) {
    if (EndButtonShown == 0) {
      シナリオ進行ボタン2(kCompositionSlot);
      画面描き換え();
      EndButtonShown = 1;
    }
    if (InputKey != 0 || !MusicPlaying) {
      midistop();
      総合(0);
      evttr2(4);
    }
    return;
  }

  if (ScrollCount == kRowHeight) {
    ScrollCount = 0;
    const std::string& row = CreditsTable[size_t(CreditsRow)];
    if (!row.empty()) {
      // Centred on x = 384 in 32-pixel cells.
      int x = (768 - 32 * utf8CharacterCount(row)) / 2, y = kStripTop;
      Fprces(x, y, row, kTextSlot);
    } else {
      efect.fillBox(0, kStripTop, 640, kStripTop + kRowHeight - 1, 0);
    }
    // The effect layer must stay in copy mode for the next screen effect, whatever the
    // renderer left behind (a missing glyph leaves mask mode).
    efect.drawMode = kDrawCopy;
    ++CreditsRow;
    return;
  }

  // Mask layer: the text layer one pixel higher, inverted (black where the text is).
  bitBlt(sprite, 0, 0, 800, 576, efect, 0, 0, SRCCOPY);
  bitBlt(sprite, 0, 0, 800, 576, sprite, 0, 1, SRCCOPY);
  sprite.drawMode = kDrawInvert;
  sprite.fillBox(0, 0, 800, 576, 0);
  sprite.drawMode = kDrawMask;
  bitBlt(efect, 0, 0, 800, 576, efect, 0, 1, SRCCOPY);
  背景転送();
  bitBlt(Buffer1, 0, 0, 800, 576, sprite, 0, 0, SRCAND);
  bitBlt(Buffer1, 0, 0, 800, 576, efect, 0, 0, SRCINVERT);
  画面描き換え();
  ++ScrollCount;
}

}  // namespace zel
