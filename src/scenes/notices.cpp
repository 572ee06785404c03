// The scene dispatcher and the short scenes: the copyright notice, the title, and the host's
// two notices (spoiler guard and coming soon).
#include <array>
#include <span>

#include "app/form.h"
#include "scenes/scene_steps.h"

namespace zel {

using namespace scene;

void Form::シナリオ処理() {
  switch (EventNo) {
    case 1:
      イベント_著作権();
      break;
    case 2:
      イベント_タイトル();
      break;
    case 3:
      イベント_ミルテの挨拶();
      break;
    case 4:
      イベント_ミルテのAI画像生成講座();
      break;
    case 5:
      イベント_近日公開();
      break;
    case 6:
      イベント_ネタバレ防止();
      break;
    case 7:
      イベント_アンソロジー1();
      break;
    case 8:
      イベント_アンソロジー1_大人();
      break;
    case 1024:
      イベント_ブロマイドコピー();
      break;
    default:
      break;  // no such scene: nothing runs
  }
}

// The maker's notice, about five seconds or until a key. The key is left recorded, so a key
// still held ends the title as soon as it can be answered.
void Form::イベント_著作権() {
  switch (SceneStep) {
    case 1:
      loadGamePicture(*SurfaceTable[12], "graphic\\event\\author.dsg");
      画面エフェクト初期(1);
      SceneStep = 2;
      break;
    case 2:
    case 7:
      画面エフェクト処理();
      break;
    case 3:
      Soundpl(99);
      CopyrightWait = 0;
      SceneStep = 4;
      break;
    case 4:
      if (InputKey != 0) {
        CopyrightWait = 0;
        SceneStep = 6;
        Soundst();
        Soundpl(0);
      } else if (CopyrightWait == 50) {
        CopyrightWait = 0;
        SceneStep = 6;
      } else {
        SceneStep = 5;
      }
      break;
    case 5:
      ++CopyrightWait;
      SceneStep = 4;
      break;
    case 6:
      画面エフェクト初期(2);
      SceneStep = 7;
      break;
    case 8:
      evttr(2);
      break;
    default:
      break;
  }
}

// The title waits for a key without limit while its music repeats; the first run goes on to
// the host's greeting, later runs to the main menu.
void Form::イベント_タイトル() {
  switch (SceneStep) {
    case 1:
      loadGamePicture(*SurfaceTable[12], "graphic\\event\\title.dsj");
      画面エフェクト初期(1);
      SceneStep = 2;
      break;
    case 2:
    case 5:
      画面エフェクト処理();
      break;
    case 3:
      Midiplay("midi\\title.dsm", 1);
      SceneStep = 4;
      break;
    case 4:
      if (InputKey == 0) break;
      Soundpl(0);
      InputKey = 0;
      SceneStep = 5;
      画面エフェクト初期(2);
      break;
    case 6:
      midistop();
      SceneStep = 7;
      break;
    case 7:
      if (GreetingSeen == 0) {
        evttr(3);
      } else {
        BackToMainMenu = 0;
        FromMainMenu = 1;
        evttr2(2);
      }
      break;
    default:
      break;
  }
}

namespace {

// A notice: the host in her room says `lines`, one per key, then the picture closes. Returns
// true on the step after the closing effect, where the notice hands over.
bool noticeStep(Form& f, std::span<const int> lines) {
  const int step = f.SceneStep;
  const int erase = 3 + 2 * int(lines.size());
  if (step == 1) {
    openHostRoom(f, "midi\\sorry.dsm");
  } else if (step == 2 || step == erase + 1) {
    f.画面エフェクト処理();
  } else if (step == 3) {
    firstHostLine(f, lines[0]);
  } else if (step > 3 && step < erase) {
    if (step % 2 == 0)
      f.kwtt();
    else
      f.Message(0, lines[size_t(step - 3) / 2], 0);
  } else if (step == erase) {
    f.メッセージウインドゥ消去();
  } else if (step == erase + 2) {
    return true;
  }
  return false;
}

}  // namespace

// Stories not seen yet: the bonus is withheld. Returns to the menu it was entered from.
void Form::イベント_ネタバレ防止() {
  static constexpr std::array<int, 4> kLines{62, 63, 64, 65};
  if (!noticeStep(*this, kLines)) return;
  midistop();
  evttr2(FromMainMenu == 1 ? 2 : 8);
}

// An item of the collection that is not out yet. The collection's switch-in stops the music.
void Form::イベント_近日公開() {
  static constexpr std::array<int, 5> kLines{58, 59, 60, 61, 65};
  if (noticeStep(*this, kLines)) evttr2(5);
}

}  // namespace zel
