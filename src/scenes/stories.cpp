// The story in its two variants. Even steps show line SceneStep / 2 - 1 and odd steps wait for
// a key; the scene breaks are blocks from step 100 (and 110), entered by a jump and left by a
// jump back to the next line.
#include "app/form.h"
#include "scenes/scene_steps.h"

namespace zel {

using namespace scene;

namespace {

// One line on even steps, a key wait on odd ones.
void lineOrWait(Form& f, int scenarioId) {
  if (f.SceneStep % 2 == 0)
    f.Message(scenarioId, f.SceneStep / 2 - 1, 0);
  else
    f.kwtt();
}

// The first completion of either variant unlocks the bonuses and is stored; the collection
// screen comes back in the variant the story was told in.
void endStory(Form& f, int variant) {
  if (f.StorySeen == 0) {
    f.StorySeen = 1;
    f.設定ファイル書き込み();
  }
  f.AdultVariant = variant;
  f.evttr2(5);
}

}  // namespace

// Scenario 1: black until line 17, then two pictures, the second after the first has closed.
void Form::イベント_アンソロジー1() {
  const int step = SceneStep;
  switch (step) {
    case 1:
      openBlack(*this, "midi\\tower1.dsm");
      return;
    case 2:
      メッセージウインドゥ出現();
      Message(1, 0, 0);
      return;
    case 28:  // the music stops with the door
      midistop();
      Message(1, 13, 0);
      SceneStep = 29;
      return;
    case 37:
      SceneStep = 100;
      return;
    case 55:
      SceneStep = 110;
      return;
    case 90:
      endingLine(*this, 1, 44, 91);
      return;
    case 91:
      endingWait(*this);
      return;
    case 92:
    case 101:
    case 111:
      メッセージウインドゥ消去();
      return;
    case 93:
    case 103:
    case 112:
    case 114:
      画面エフェクト処理();
      return;
    case 94:
      endStory(*this, 0);
      return;
    case 100:
    case 110:
      kwtt();
      return;
    case 102:  // from black: this effect replaces the closing one before it has drawn
      midistop();
      revealPicture(*this, "midi\\room.dsm", "graphic\\event\\Devil_S_1_1.dsj", 103);
      return;
    case 104:
      メッセージウインドゥ出現();
      SceneStep = 38;
      return;
    case 113:  // the first picture has closed
      midistop();
      revealPicture(*this, "midi\\happy.dsm", "graphic\\event\\Devil_S_1_2.dsj", 114);
      return;
    case 115:
      メッセージウインドゥ出現();
      SceneStep = 116;
      return;
    case 116:
      SceneStep = 56;
      return;
    default:
      break;
  }
  if (step >= 3 && step <= 89) lineOrWait(*this, 1);
}

// Scenario 2: black until line 4, then one picture; the music changes again with line 26.
void Form::イベント_アンソロジー1_大人() {
  const int step = SceneStep;
  switch (step) {
    case 1:
      openBlack(*this, "midi\\tower2.dsm");
      return;
    case 2:
      メッセージウインドゥ出現();
      Message(2, 0, 0);
      return;
    case 10:
      midistop();
      Message(2, 4, 0);
      return;
    case 11:
      SceneStep = 100;
      return;
    case 54:
      midistop();
      Midiplay("midi\\nightmare.dsm", 1);
      Message(2, 26, 0);
      return;
    case 66:
      endingLine(*this, 2, 32, 67);
      return;
    case 67:
      endingWait(*this);
      return;
    case 68:
    case 101:
      メッセージウインドゥ消去();
      return;
    case 69:
    case 103:
      画面エフェクト処理();
      return;
    case 70:
      endStory(*this, 1);
      return;
    case 100:
      kwtt();
      return;
    case 102:  // the music was stopped with line 4
      revealPicture(*this, "midi\\Finalbattle.dsm", "graphic\\event\\Devil1.dsj", 103);
      return;
    case 104:
      メッセージウインドゥ出現();
      SceneStep = 12;
      return;
    default:
      break;
  }
  if (step >= 3 && step <= 65) lineOrWait(*this, 2);
}

}  // namespace zel
