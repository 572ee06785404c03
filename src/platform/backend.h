// The two backends behind one interface: `sdl` (a real window, audio device and clock) and
// `headless` (no window, no device, a virtual clock that runs as fast as the CPU allows).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace zel {

class Surface;
class Audio;

struct InputEvent {
  // Open: a file or folder dropped on the window, for the loop to start that game with; the
  // program itself never sees it.
  enum class Kind { KeyDown, KeyUp, Expose, Quit, Open };
  Kind kind = Kind::Expose;
  int keyCode = 0;   // virtual-key code for key events
  std::string path;  // Open: the dropped file or folder
};

struct WindowOptions {
  int scale = 1;
  bool fullscreen = false;
  // Where the screenshot key (F12) saves what the player sees; created when first needed.
  std::string screenshotDir;
  // How long the audio device plays silence before it is let go of (its thread wakes for
  // every block while open); the next sound opens it again.
  double audioIdleCloseMs = 5000;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual bool isHeadless() const = 0;
  // Milliseconds since the backend started (real or virtual).
  virtual double now() const = 0;
  // Waits until `deadline` or until input arrives, appending the input to `events`. The real
  // backend sleeps in the event queue (no busy loop); the headless one moves its clock to the
  // deadline at once, rendering the audio of the time that passes.
  virtual void waitUntil(double deadline, std::vector<InputEvent>& events) = 0;
  // Queues input as if the user had given it (scripts); delivered by the next waitUntil.
  virtual void inject(const InputEvent& event) = 0;
  // Ends a waitUntil in progress early, so that the loop looks at its script again. Safe to
  // call from any thread.
  virtual void wake() {}
  // Shows the composed client image (731 x 544). `client` stays as it is until the next call:
  // the screenshot key saves it.
  virtual void present(const Surface& client) = 0;
  // Connects the mixer to the output: the audio device, or the virtual-time renderer.
  virtual void attachAudio(Audio& audio) = 0;
  // Completes what the run wrote besides the window (the headless backend's WAV file). False
  // when any of it could not be written; the reason has been given on stderr.
  virtual bool finishOutput() { return true; }
};

// The headless backend; `audioOut`, when not empty, receives the mix as a WAV file. nullptr
// and the reason in `error` when that file cannot be created. Its clock reads `start` ms at
// first (a replayed recording starts where the recorded run's clock stood after loading).
std::unique_ptr<Backend> makeHeadlessBackend(const std::string& audioOut,
                                             std::string* error = nullptr, double start = 0);
// The SDL backend; nullptr and a one-line reason in `error` when no window can be opened.
std::unique_ptr<Backend> makeSdlBackend(const WindowOptions& options, std::string* error);

}  // namespace zel
