// Everything the program may use of the world: the Form reaches libraries only through here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/keys.h"
#include "platform/surface.h"
#include "platform/timers.h"

namespace zel {

inline constexpr int kClientWidth = 731;
inline constexpr int kClientHeight = 544;
inline constexpr const char* kCaption = "ゼルマナ";

// The window's picture: its own image (slot 7) with, above it, every visible child surface at
// its place with its frame, in a fixed stacking order (first drawn lowest).
class Window {
 public:
  Window();
  Surface image{"Form1"};
  std::vector<const Surface*> children;  // stacking order, lowest first
  // The 731 x 544 client image a player sees.
  void compose(Surface& out) const;
  // Saves the composed client image as PNG.
  bool saveScreenshot(const std::filesystem::path& file, std::string* error) const;
};

// Saves a picture as PNG, each pixel as a `scale` x `scale` block.
bool savePicture(const Surface& picture, int scale, const std::filesystem::path& file,
                 std::string* error);

struct PlatformOptions {
  std::filesystem::path gameDir;
  std::filesystem::path saveDir;
  WindowOptions window;
  AudioOptions audio;
  bool headless = false;
  std::string audioOut;
  // False when nothing can be written in the save folder: the game is played without saving.
  bool savesKept = true;
  // Folders for drive letters from the options file (`drive-e = FOLDER`), by capital letter.
  std::map<char, std::filesystem::path> driveFolders;
  // The removable media mounted now; empty: the desktop's (tests give their own).
  std::function<std::vector<std::filesystem::path>()> removableMedia;
};

// Where the bonus export writes.
struct BonusFolder {
  std::filesystem::path path;
  // For a removable medium found for a drive letter: the device it was mounted from (0 for a
  // folder the player named).
  uint64_t medium = 0;
};

class Platform {
 public:
  // The mixer for `options`, its SoundFont loading on a thread of its own. Made before the
  // window opens, the load goes on while the window does.
  static std::unique_ptr<Audio> startAudio(const PlatformOptions& options);
  // `audio` is a mixer from startAudio; without one, one is started here.
  Platform(std::unique_ptr<Backend> backend, const PlatformOptions& options,
           std::unique_ptr<Audio> audio = nullptr);
  ~Platform();

  Backend& backend() { return *backend_; }
  double now() const { return backend_->now(); }

  // Host paths of game paths in the game folder and in the save folder.
  std::optional<std::filesystem::path> gameFile(std::string_view gamePath) const;
  std::optional<std::filesystem::path> saveFile(std::string_view gamePath) const;
  // The folder the bonus export writes to for a drive name. One letter X is that drive's root:
  // "X:\" on Windows; elsewhere the folder in the environment variable ZELMANA_DRIVE_X (either
  // case of the letter), else `drive-x` of the options file, else the removable medium the
  // desktop has mounted (with several, the first by folder name). A longer name is a folder
  // path, taken from the save folder when relative; an empty name is the save folder. Nothing
  // when the letter stands for no folder (a drive without a medium) or the name holds a control
  // character (see isBadFileName).
  std::optional<BonusFolder> bonusFolder(const std::string& drive) const;
  // False once a medium found for a letter is no longer mounted at its folder (taken out,
  // its empty mount point left behind): nothing may be written there.
  bool onItsMedium(const BonusFolder& folder) const;
  const std::filesystem::path& gameDir() const { return options_.gameDir; }
  const std::filesystem::path& saveDir() const { return options_.saveDir; }
  // False when the save folder takes no files: nothing is written there (the player was told
  // once at start-up).
  bool savesKept() const { return options_.savesKept; }

  Timer total{100, true};  // the frame timer
  Timer midiw{1, true};    // the music watch timer
  // A handler that sets a timer restarts its count from the moment of the tick it runs in
  // (the time its tick was due), or from now outside a tick. A late tick thus shifts nothing
  // that follows: the window keeps the same schedule as a headless run of the same input.
  void setInterval(Timer& timer, int ms) { timer.setInterval(ms, timerClock()); }
  void setEnabled(Timer& timer, bool on) { timer.setEnabled(on, timerClock()); }
  // Set by the event loop around a tick handler: the time that tick was due.
  void setTickTime(std::optional<double> due) { tickTime_ = due; }

  Window window;
  // Shows the window's composed picture now. A picture the player already sees is not sent
  // again unless `force` (the window lost its contents).
  void present(bool force = false);

  Audio& audio() { return *audio_; }

  // One warning line on stderr, once per distinct text.
  void warnOnce(const std::string& text);
  // One line for the player: on stdout, or on stderr for a failure.
  void tell(const std::string& text);
  void warn(const std::string& text);

 private:
  double timerClock() const { return tickTime_ ? *tickTime_ : now(); }

  std::unique_ptr<Backend> backend_;
  PlatformOptions options_;
  std::optional<double> tickTime_;
  std::unique_ptr<Audio> audio_;
  std::vector<std::string> warned_;
  Surface composed_{"client"}, shown_{"shown"};  // present(): the new and the shown picture
  // What the shown picture was composed from: each layer's picture version, place and
  // visibility, the window's image first. Equal means the picture would come out the same.
  struct Layer {
    const Surface* surface;
    uint64_t version;
    int left, top, frame;
    bool visible;
    bool operator==(const Layer&) const = default;
  };
  std::vector<Layer> layers_, shownLayers_;
};

// The default game folder: the sample game beside the program in the build tree, else the
// installed one.
std::filesystem::path defaultGameDir();
// The player's own save folder, $XDG_DATA_HOME/zelmana (~/.local/share/zelmana; on Windows
// %APPDATA%\zelmana), created on demand; empty when the environment names no such place. The
// bundled sample game always saves here, so an installed tree is never written, whoever runs the
// program.
std::filesystem::path userSaveDir();
// The default save folder for a game folder the player names: the game folder when writable
// (a save already there is found), else userSaveDir().
std::filesystem::path defaultSaveDir(const std::filesystem::path& gameDir);
// The folder of the player's options file: $XDG_CONFIG_HOME/zelmana (~/.config/zelmana; on
// Windows %APPDATA%\zelmana); empty when the environment names no such place.
std::filesystem::path userOptionsDir();

// The command line's arguments as UTF-8. On Windows they are read from the system in UTF-16,
// and a program started from a console writes its output there.
std::vector<std::string> programArguments(int argc, char** argv);

}  // namespace zel
