// The host's two talks in her room: the greeting and the lecture on generating pictures.
#include "app/form.h"
#include "scenes/scene_steps.h"

namespace zel {

using namespace scene;

// Lines 0 to 56 one per key, the farewell with her second portrait, then "終わり" until a key
// or the end of the ending music. The first completion is remembered in the save file.
void Form::イベント_ミルテの挨拶() {
  const int step = SceneStep;
  switch (step) {
    case 1:
      openHostRoom(*this, kHostTheme);
      return;
    case 2:
    case 120:
      画面エフェクト処理();
      return;
    case 3:
      firstHostLine(*this, 0);
      return;
    case 115:
      showHost(*this, kHostWaving);
      Message(0, 56, 0);
      return;
    case 117:
      endingLine(*this, 0, 57, 118);
      return;
    case 118:
      endingWait(*this);
      return;
    case 119:
      メッセージウインドゥ消去();
      return;
    case 121:
      midistop();
      if (GreetingSeen == 0) {
        GreetingSeen = 1;
        設定ファイル書き込み();
        evttr2(2);
      } else {
        evttr2(8);
      }
      return;
    default:
      break;
  }
  // Lines 1 to 55 on odd steps, each followed by a key wait.
  if (step >= 4 && step <= 116) {
    if (step % 2 == 0)
      kwtt();
    else
      Message(0, (step - 3) / 2, 0);
  }
}

// Lines 83 to 100 one per key, then the farewell (line 56) with her second portrait.
void Form::イベント_ミルテのAI画像生成講座() {
  const int step = SceneStep;
  switch (step) {
    case 1:
      openHostRoom(*this, kHostTheme);
      return;
    case 2:
    case 42:
      画面エフェクト処理();
      return;
    case 3:
      firstHostLine(*this, 83);
      return;
    case 39:
      showHost(*this, kHostWaving);
      Message(0, 56, 0);
      return;
    case 41:
      メッセージウインドゥ消去();
      return;
    case 43:
      midistop();
      evttr2(8);
      return;
    default:
      break;
  }
  if (step >= 4 && step <= 40) {
    if (step % 2 == 0)
      kwtt();
    else
      Message(0, 83 + (step - 3) / 2, 0);
  }
}

}  // namespace zel
