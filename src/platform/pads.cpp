#include "platform/pads.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/keys.h"
#include "platform/system.h"

namespace zel {

namespace {

// The left stick presses a cursor key when pushed past half its travel and lets go of it when
// back within a quarter: the gap keeps a stick held near the edge from pressing again and
// again, so one push is one step.
constexpr int kStickPushed = 16384;
constexpr int kStickBack = 8192;
// The stick's holder, beside the buttons' (whose numbers are SDL's, all small).
constexpr int kStickControl = 1000;

// Pads are read this often while one is open (SDL's own wait would read them every
// millisecond), and SDL looks for new pads this often when none is. The frame timer's usual
// period (50 ms) is soon enough: the program takes a key on its next tick, and the pads are
// read when the wait for that tick ends (the kernel keeps every press and release meanwhile,
// in order), so a frame-paced wait wakes no more often for them.
constexpr int kPadReadMs = 50;
constexpr int kPadLookMs = 1000;
// Without game controllers a wait with no deadline still ends once a minute.
constexpr int kNoPadsMs = 60000;

int buttonKey(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return VK_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return VK_DOWN;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return VK_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return VK_RIGHT;
    case SDL_CONTROLLER_BUTTON_A:
    case SDL_CONTROLLER_BUTTON_START:
      return VK_RETURN;
    case SDL_CONTROLLER_BUTTON_B:
      return VK_SHIFT;
    default:
      return 0;
  }
}

// The cursor key a stick at (x, y) holds, given the one it held (0 for none). It points one
// of four ways, where it leans most (across on a tie); a held key stays until the stick is
// back within the gap or leans clearly another way.
int stickKey(int held, int x, int y) {
  const int across = std::abs(x), along = std::abs(y);
  const int lean = across >= along ? (x < 0 ? VK_LEFT : VK_RIGHT) : (y < 0 ? VK_UP : VK_DOWN);
  const int leanBy = std::max(across, along);
  if (held != 0) {
    const int toHeld = held == VK_LEFT ? -x : held == VK_RIGHT ? x : held == VK_UP ? -y : y;
    if (toHeld >= kStickBack && (lean == held || leanBy < kStickPushed)) return held;
  }
  return leanBy >= kStickPushed ? lean : 0;
}

}  // namespace

void HeldKeys::press(Holder who, int keyCode, std::vector<InputEvent>& events) {
  auto mine = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.who == who; });
  if (mine != held_.end() && mine->keyCode != keyCode) {
    release(who, mine->keyCode, events);
    mine = held_.end();
  }
  if (mine == held_.end()) held_.push_back({who, keyCode});
  events.push_back({InputEvent::Kind::KeyDown, keyCode});
}

void HeldKeys::release(Holder who, int keyCode, std::vector<InputEvent>& events) {
  auto mine = std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.who == who; });
  if (mine != held_.end()) {
    keyCode = mine->keyCode;
    held_.erase(mine);
  } else if (keyCode == 0) {
    return;
  }
  const bool stillHeld =
      std::any_of(held_.begin(), held_.end(), [&](const Held& h) { return h.keyCode == keyCode; });
  if (!stillHeld) events.push_back({InputEvent::Kind::KeyUp, keyCode});
}

void HeldKeys::releasePad(int pad, std::vector<InputEvent>& events) {
  std::vector<Holder> pads;
  for (const Held& h : held_)
    if (h.who.pad == pad) pads.push_back(h.who);
  for (const Holder& who : pads) release(who, 0, events);
}

bool Pointer::handle(const SDL_Event& e, double now, HeldKeys& keys,
                     std::vector<InputEvent>& events) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Where the click falls does not matter: the black bars of the full screen are the
      // window too.
      Button* b = e.button.button == SDL_BUTTON_LEFT    ? &buttons_[0]
                  : e.button.button == SDL_BUTTON_RIGHT ? &buttons_[1]
                                                        : nullptr;
      if (!b) return true;
      const HeldKeys::Holder holder{HeldKeys::kPointer, b->button};
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        if (b->upHeld) keys.release(holder, 0, events);  // clicked again before its frame
        b->upHeld = false;
        b->downAt = now;
        keys.press(holder, b->button == SDL_BUTTON_LEFT ? VK_RETURN : VK_SHIFT, events);
      } else if (now < b->downAt + kClickHoldMs) {
        b->upHeld = true;
      } else {
        keys.release(holder, 0, events);
      }
      return true;
    }
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
      return true;
    default:
      return false;
  }
}

void Pointer::release(double lastWaitEnd, HeldKeys& keys, std::vector<InputEvent>& events) {
  for (Button& b : buttons_) {
    if (!b.upHeld || lastWaitEnd < b.downAt + kClickHoldMs) continue;
    b.upHeld = false;
    keys.release({HeldKeys::kPointer, b.button}, 0, events);
  }
}

double Pointer::nextRelease() const {
  double at = std::numeric_limits<double>::infinity();
  for (const Button& b : buttons_)
    if (b.upHeld) at = std::min(at, b.downAt + kClickHoldMs);
  return at;
}

void Pads::configure() {
  // The event wait reads the pads itself, at kPadReadMs: SDL's own wait would poll every
  // millisecond while any pad is plugged in, which keeps a still program busy.
  SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
  // A and B by where they sit (south and east), whatever the pad's maker printed on them.
  SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
}

bool Pads::start() {
  if (started_) return true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    std::fprintf(stderr, "zelmana: no game controllers (%s); playing with the keyboard\n",
                 SDL_GetError());
    return false;
  }
  sys::keepControllerLibrariesLoaded();
  started_ = true;
  return true;
}

void Pads::stop() {
  for (const Pad& pad : pads_) SDL_GameControllerClose(pad.controller);
  pads_.clear();
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  started_ = false;
}

void Pads::update() {
  if (!started_) return;
  // With no pad open only new ones are looked for, which need not happen every frame.
  const Uint64 now = SDL_GetTicks64();
  if (pads_.empty() && now - lastLook_ < Uint64(kPadLookMs)) return;
  lastLook_ = now;
  SDL_GameControllerUpdate();
}

int Pads::pollInterval() const {
  if (!started_) return kNoPadsMs;
  return pads_.empty() ? kPadLookMs : kPadReadMs;
}

Pads::Pad* Pads::find(SDL_JoystickID id) {
  auto pad = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == id; });
  return pad == pads_.end() ? nullptr : &*pad;
}

void Pads::added(int deviceIndex) {
  // SDL may announce a pad twice (at start-up, or when it learns its mapping).
  if (find(SDL_JoystickGetDeviceInstanceID(deviceIndex))) return;
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (!controller) return;  // gone again already
  pads_.push_back({controller, SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller))});
}

void Pads::removed(SDL_JoystickID id, HeldKeys& keys, std::vector<InputEvent>& events) {
  keys.releasePad(id, events);
  auto pad = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == id; });
  if (pad == pads_.end()) return;
  SDL_GameControllerClose(pad->controller);
  pads_.erase(pad);
}

void Pads::moveStick(Pad& pad, HeldKeys& keys, std::vector<InputEvent>& events) {
  const int key = stickKey(pad.stickKey, pad.stickX, pad.stickY);
  if (key == pad.stickKey) return;
  const HeldKeys::Holder stick{pad.id, kStickControl};
  if (pad.stickKey != 0) keys.release(stick, pad.stickKey, events);
  if (key != 0) keys.press(stick, key, events);
  pad.stickKey = key;
}

bool Pads::handle(const SDL_Event& e, HeldKeys& keys, std::vector<InputEvent>& events) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      added(e.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      removed(e.cdevice.which, keys, events);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const int key = buttonKey(e.cbutton.button);
      if (key == 0 || !find(e.cbutton.which)) return true;
      const HeldKeys::Holder button{e.cbutton.which, e.cbutton.button};
      if (e.type == SDL_CONTROLLERBUTTONDOWN)
        keys.press(button, key, events);
      else
        keys.release(button, 0, events);
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      Pad* pad = find(e.caxis.which);
      if (!pad) return true;
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
        pad->stickX = e.caxis.value;
      else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
        pad->stickY = e.caxis.value;
      else
        return true;
      moveStick(*pad, keys, events);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace zel
