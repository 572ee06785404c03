// Screen transitions: short step machines between the screens. A switch-in sets up the music
// and the background, opens the picture and hands over to the screen's list; a switch-out
// closes the picture and carries out the choice made there. One step per tick, like a scene.
#include "app/form.h"

namespace zel {

namespace {

constexpr const char* kMenuMusic = "midi\\menu.dsm";
constexpr const char* kMenuBackground = "graphic\\background\\menu.dsj";

// Effect kinds.
constexpr int kOpening = 1, kClosing = 2;

}  // namespace

void Form::シナリオ処理2() {
  switch (TransitionNo) {
    case 1:
      スタッフ前切り替え();
      break;
    case 2:
      メニュー画面前切り替え();
      break;
    case 3:
      メニュー画面後切り替え();
      break;
    case 4:
      スタッフ後切り替え();
      break;
    case 5:
      コレクション画面前切り替え();
      break;
    case 6:
      コレクション画面後切り替え();
      break;
    case 7:
      イベント_ギャラリー();
      break;
    case 8:
      サブメニュー画面前切り替え();
      break;
    case 9:
      サブメニュー画面後切り替え();
      break;
    default:
      break;
  }
}

void Form::スタッフ前切り替え() {
  switch (SceneStep) {
    case 1:
      midistop();
      Midiplay("midi\\staff.dsm", 0);
      grpl("graphic\\background\\S_Storage2.dsj");
      画面エフェクト初期(kOpening);
      SceneStep = 2;
      break;
    case 2:
      画面エフェクト処理();
      break;
    case 3:
      総合(0);
      スタッフ表示準備();
      break;
    default:
      break;
  }
}

void Form::スタッフ後切り替え() {
  switch (SceneStep) {
    case 1:
      画面エフェクト初期(kClosing);
      SceneStep = 2;
      break;
    case 2:
      画面エフェクト処理();
      break;
    case 3:
      総合(0);
      evttr2(2);
      break;
    default:
      break;
  }
}

void Form::コレクション画面前切り替え() {
  switch (SceneStep) {
    case 1:
      midistop();
      Midiplay("midi\\zelmana.dsm", 1);
      grpl("graphic\\background\\S_Storage1.dsj");
      画面エフェクト初期(kOpening);
      SceneStep = 2;
      break;
    case 2:
      画面エフェクト処理();
      break;
    case 3:
      総合(0);
      コレクション前();
      break;
    default:
      break;
  }
}

void Form::コレクション画面後切り替え() {
  switch (SceneStep) {
    case 1:
      画面エフェクト初期(kClosing);
      SceneStep = 2;
      break;
    case 2:
      画面エフェクト処理();
      break;
    case 3:
      総合(0);
      if (CollectionExit == 1) evttr2(7);
      if (CollectionExit == 2) evttr2(2);
      break;
    default:
      break;
  }
}

void Form::メニュー画面前切り替え() {
  switch (SceneStep) {
    case 1:
      // Back from the sub-menu with Shift: the menu's music plays on over its background.
      if (BackToMainMenu == 1) {
        BackToMainMenu = 0;
        SceneStep = 3;
        break;
      }
      midistop();
      Midiplay(kMenuMusic, 1);
      grpl(kMenuBackground);
      画面エフェクト初期(kOpening);
      SceneStep = 2;
      break;
    case 2:
      画面エフェクト処理();
      break;
    case 3:
      総合(0);
      メニュー前();
      break;
    default:
      break;
  }
}

void Form::メニュー画面後切り替え() {
  FromMainMenu = 1;
  switch (SceneStep) {
    case 1:
      // The third panel opens the sub-menu over the same picture and music, without closing.
      if (MenuCursor == 2) {
        総合(0);
        evttr2(8);
        break;
      }
      画面エフェクト初期(kClosing);
      SceneStep = 2;
      break;
    case 2:
      画面エフェクト処理();
      break;
    case 3:
      総合(0);
      switch (MenuCursor + 1) {
        case 1:
          AdultVariant = 0;
          evttr2(5);
          break;
        case 2:
          AdultVariant = 1;
          evttr2(5);
          break;
        case 4:
          if (StorySeen == 0)
            evttr(6);
          else
            evttr2(1);
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

void Form::サブメニュー画面前切り替え() {
  switch (SceneStep) {
    case 1:
      // Straight from the main menu: the sub-menu stands at once on the same picture.
      if (FromMainMenu == 1) {
        FromMainMenu = 0;
        総合(0);
        サブメニュー前();
        break;
      }
      grpl(kMenuBackground);
      画面エフェクト初期(kOpening);
      SceneStep = 2;
      break;
    case 2:
      画面エフェクト処理();
      break;
    case 3:
      総合(0);
      midistop();
      Midiplay(kMenuMusic, 1);
      サブメニュー前();
      break;
    default:
      break;
  }
}

void Form::サブメニュー画面後切り替え() {
  switch (SceneStep) {
    case 1:
      // Back to the main menu with Shift: no closing; the main menu's switch-in reads the
      // flag, still 1, and keeps the music and the picture.
      if (BackToMainMenu == 1) {
        総合(0);
        evttr2(2);
        break;
      }
      画面エフェクト初期(kClosing);
      SceneStep = 2;
      break;
    case 2:
      画面エフェクト処理();
      break;
    case 3:
      総合(0);
      switch (SubMenuCursor + 1) {
        case 1:
          evttr(3);
          break;
        case 2:
          evttr(StorySeen != 0 ? 4 : 6);
          break;
        case 3:
          evttr(StorySeen != 0 ? 1024 : 6);
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

}  // namespace zel
