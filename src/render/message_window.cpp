// The lower message window and the advance button.
#include "app/form.h"

namespace zel {

namespace {

// The text area of a message window: four lines of 32 pixels, 672 wide.
constexpr int kTextAreaWidth = 672, kTextAreaHeight = 128;
constexpr int kButtonSize = 32;

}  // namespace

void Form::メッセージウインドゥ出現() {
  Surface& window = surfaceAt(0);
  window.clear();
  window.visible = true;
}

void Form::メッセージウインドゥ消去() {
  Meser();
  surfaceAt(0).visible = false;
  画面エフェクト初期(2);
}

void Form::Meser() {
  surfaceAt(0).clear();
  SceneStep += 1;
}

void Form::シナリオ進行ボタン(int 転送対象) {
  bitBlt(surfaceAt(転送対象), kTextAreaWidth - kButtonSize, kTextAreaHeight - kButtonSize,
         kButtonSize, kButtonSize, P_Button, 0, 0, SRCCOPY);
}

void Form::シナリオ進行ボタン2(int 転送対象) {
  bitBlt(surfaceAt(転送対象), StageWidth - kButtonSize, StageHeight - kButtonSize, kButtonSize,
         kButtonSize, P_Button, 0, 0, SRCCOPY);
}

}  // namespace zel
