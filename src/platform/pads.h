// Game controllers and the mouse as keys. Through SDL's game-controller layer the d-pad and the
// left stick give the cursor keys, the south button (A) and Start give Enter, the east button
// (B) Shift; a left click gives Enter, a right click Shift: the program hears the same key-downs
// and key-ups as from the keyboard, and nothing else.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/backend.h"

namespace zel {

// Who holds which key down: the keyboard (one holder per physical key) or a control of a pad.
// A key can have several holders at once (keyboard Enter and a pad's A, two pads): each new
// push reaches the program as a key-down, and the key-up only when the last holder lets go.
class HeldKeys {
 public:
  static constexpr int kKeyboard = -1;  // the `pad` of the keyboard's holders
  static constexpr int kPointer = -2;   // the `pad` of the mouse buttons' holders
  struct Holder {
    int pad;      // the pad's instance id, kKeyboard or kPointer
    int control;  // the pad's button or stick, the keyboard's scancode or the mouse button
    bool operator==(const Holder&) const = default;
  };

  // A push (or the keyboard's repeat) of `keyCode` by `who`. A holder that held another key
  // lets go of it first.
  void press(Holder who, int keyCode, std::vector<InputEvent>& events);
  // `who` lets go. `keyCode` is the key meant when `who` was not seen pressing (a key held
  // before the window had the focus): its key-up reaches the program unless someone else
  // holds that key; 0 lets nothing go then.
  void release(Holder who, int keyCode, std::vector<InputEvent>& events);
  // Lets go of every key a pad holds (the pad was unplugged).
  void releasePad(int pad, std::vector<InputEvent>& events);

 private:
  struct Held {
    Holder who;
    int keyCode;
  };
  std::vector<Held> held_;
};

// The mouse buttons as keys: a left click (a tap too, which SDL turns into one) is Enter, a
// right click Shift, anywhere in the window, one step a click. Other buttons, the wheel and
// motion are nothing.
//
// The program takes a key on its next frame tick and forgets it at its key-up, and a quick click
// or a tap is often shorter than a frame: a click's key-up is therefore held back until a wait
// has ended at least kClickHoldMs after its key-down, after which the loop runs every tick then
// due, the frame's among them.
class Pointer {
 public:
  // Longer than the frame timer's longest period (50 ms).
  static constexpr double kClickHoldMs = 60;
  // Turns a mouse event at `now` into key events; false when `e` is no mouse event.
  bool handle(const SDL_Event& e, double now, HeldKeys& keys, std::vector<InputEvent>& events);
  // As a wait begins, with the time the wait before it ended: the key-ups held long enough.
  void release(double lastWaitEnd, HeldKeys& keys, std::vector<InputEvent>& events);
  // When a wait must end for a key-up held back to go; infinity when none is.
  double nextRelease() const;

 private:
  struct Button {
    int button;  // SDL_BUTTON_LEFT or SDL_BUTTON_RIGHT
    double downAt = -1e300;
    bool upHeld = false;
  };
  Button buttons_[2] = {{SDL_BUTTON_LEFT}, {SDL_BUTTON_RIGHT}};
};

// The game controllers that are plugged in, and what each one holds.
class Pads {
 public:
  Pads() = default;
  Pads(const Pads&) = delete;
  Pads& operator=(const Pads&) = delete;
  ~Pads() { stop(); }

  // SDL reads pads only when asked to (see pollInterval); call before SDL_Init.
  static void configure();
  // Starts the game-controller layer: pads plugged in already are announced as if they were
  // plugged in now. False (the program goes on with the keyboard) when it cannot start.
  bool start();
  // Closes every pad and the layer; before SDL_Quit.
  void stop();
  bool started() const { return started_; }
  // Reads the pads and looks for new ones; their events join SDL's queue.
  void update();
  // How long a wait for events may sleep before the pads must be read again: often while a pad
  // is open, now and then for a pad plugged in.
  int pollInterval() const;
  // Turns a game-controller event into key events; false when `e` is none.
  bool handle(const SDL_Event& e, HeldKeys& keys, std::vector<InputEvent>& events);

 private:
  struct Pad {
    SDL_GameController* controller;
    SDL_JoystickID id;
    int stickX = 0, stickY = 0;  // the left stick's last position
    int stickKey = 0;            // the cursor key the stick holds, 0 for none
  };
  Pad* find(SDL_JoystickID id);
  void added(int deviceIndex);
  void removed(SDL_JoystickID id, HeldKeys& keys, std::vector<InputEvent>& events);
  void moveStick(Pad& pad, HeldKeys& keys, std::vector<InputEvent>& events);

  bool started_ = false;
  Uint64 lastLook_ = 0;  // when SDL last looked for pads (SDL_GetTicks64)
  std::vector<Pad> pads_;
};

}  // namespace zel
