// Game controllers as keys. Through SDL's game-controller layer the d-pad and the left stick
// give the cursor keys, the south button (A) and Start give Enter, the east button (B) Shift:
// the program hears the same key-downs and key-ups as from the keyboard, and nothing else.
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
  struct Holder {
    int pad;      // the pad's instance id, or kKeyboard
    int control;  // the pad's button or stick, or the keyboard's scancode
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
