// The run-mode dispatcher driven by the frame timer, the keyboard, paint and shutdown.
#include <algorithm>

#include "app/form.h"

namespace zel {

// Sets the run mode and the frame timer's interval: the staff roll runs at the interval of the
// speed class, everything else at 50 ms.
void Form::総合(int sss) {
  RunMode = sss;
  int interval = 50;
  if (sss == 7) interval = StaffRollInterval[size_t(std::clamp(SpeedClass, 0, 2))];
  pf.setInterval(pf.total, interval);
}

void Form::total_Timer() {
  switch (RunMode) {
    case 3:
      選択中();
      break;
    case 4:
      シナリオ処理();
      break;
    case 6:
      シナリオ処理2();
      break;
    case 7:
      スタッフ表示中();
      break;
    default:
      break;
  }
}

// Requests an event (a scene), started from its first step on the next tick.
void Form::evttr(int evttp) {
  総合(4);
  EventNo = evttp;
  SceneStep = 1;
}

// Requests a screen transition, started from its first step on the next tick.
void Form::evttr2(int evttp) {
  総合(6);
  TransitionNo = evttp;
  SceneStep = 1;
}

// The key wait of a scene step: once a key has been recorded, note which one and go on.
void Form::kwtt() {
  if (InputKey == 0) return;
  KeyAnswer = InputKey == 5 ? 1 : InputKey == 6 ? 2 : -1;
  InputKey = 0;
  ++SceneStep;
}

// Records the logical key; a handler consumes it on a later tick.
void Form::Form_KeyDown(int KeyCode, int) {
  if (KeyCode != 0) InputKey = 20;
  switch (KeyCode) {
    case VK_RETURN:
      InputKey = 5;
      break;
    case VK_SHIFT:
      InputKey = 6;
      break;
    case VK_LEFT:
      InputKey = 7;
      break;
    case VK_UP:
      InputKey = 2;
      break;
    case VK_RIGHT:
      InputKey = 8;
      break;
    case VK_DOWN:
      InputKey = 4;
      break;
    default:
      break;
  }
}

// Any release clears the key, even one pressed later and still held.
void Form::Form_KeyUp(int, int) {
  InputKey = 0;
}

// Restores the window from the back buffer; the drawing procedures show their own results.
void Form::Form_Paint() {
  bitBlt(pf.window.image, 0, 0, 800, 544, Buffer1, 0, 0, SRCCOPY);
  pf.present();
}

// Stops music and sound and both timers; nothing is saved, and the window always closes.
void Form::Form_Unload(int&) {
  midistop();
  Soundst();
  pf.setEnabled(pf.total, false);
  pf.setEnabled(pf.midiw, false);
}

}  // namespace zel
