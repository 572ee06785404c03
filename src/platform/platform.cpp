#include "platform/platform.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "platform/removable_media.h"
#include "platform/system.h"

namespace zel {

std::unique_ptr<Audio> Platform::startAudio(const PlatformOptions& options) {
  AudioOptions audioOptions = options.audio;
  audioOptions.soundFontWaitMs = 0;  // the platform waits, once its window is open
  // The music is played from its temporary copy, which lives in the save folder.
  return std::make_unique<Audio>(audioOptions, [saveDir = options.saveDir](std::string_view path) {
    return mapGamePath(saveDir, path);
  });
}

Platform::Platform(std::unique_ptr<Backend> backend, const PlatformOptions& options,
                   std::unique_ptr<Audio> audio)
    : backend_(std::move(backend)), options_(options), audio_(std::move(audio)) {
  if (!audio_) audio_ = startAudio(options_);
  // Virtual time must not run ahead of a SoundFont still loading: each headless run then sounds
  // the same on every machine. A window waits a little, never long enough to delay its first
  // frame much (music then starts once the SoundFont is ready).
  audio_->waitForSoundFont(backend_->isHeadless() ? -1 : options_.audio.soundFontWaitMs);
  backend_->attachAudio(*audio_);
  // Both timers are created running: their counts start now.
  total.setInterval(total.interval(), now());
  midiw.setInterval(midiw.interval(), now());
}

Platform::~Platform() {
  // The backend goes first: its audio output calls into the mixer until it is closed.
  backend_.reset();
  audio_.reset();
}

std::optional<std::filesystem::path> Platform::gameFile(std::string_view gamePath) const {
  return mapGamePath(options_.gameDir, gamePath);
}

std::optional<std::filesystem::path> Platform::saveFile(std::string_view gamePath) const {
  return mapGamePath(options_.saveDir, gamePath);
}

std::optional<BonusFolder> Platform::bonusFolder(const std::string& drive) const {
  if (drive.empty()) return BonusFolder{options_.saveDir};
  if (isBadFileName(drive)) return std::nullopt;
  const unsigned char letter = static_cast<unsigned char>(drive[0]);
  if (drive.size() == 1 && std::isalpha(letter)) {
    const char upper = static_cast<char>(std::toupper(letter));
#ifdef _WIN32
    // A letter no drive stands for behaves as a drive without a medium.
    auto root = sys::driveRoot(upper);
    if (!root) return std::nullopt;
    return BonusFolder{*root};
#else
    for (char named : {upper, char(std::tolower(letter))}) {
      const char* folder = std::getenv((std::string("ZELMANA_DRIVE_") + named).c_str());
      if (folder && *folder) return BonusFolder{folder};
    }
    if (auto mapped = options_.driveFolders.find(upper); mapped != options_.driveFolders.end())
      return BonusFolder{mapped->second};
    const std::vector<std::filesystem::path> media =
        options_.removableMedia ? options_.removableMedia() : mountedRemovableMedia();
    if (media.empty()) return std::nullopt;
    // The monitor's order is its own; the first by name is the same from one run to the next.
    const std::filesystem::path& first = *std::min_element(media.begin(), media.end());
    return BonusFolder{first, deviceOf(first)};
#endif
  }
  return BonusFolder{options_.saveDir / pathFromUtf8(drive)};
}

bool Platform::onItsMedium(const BonusFolder& folder) const {
  return folder.medium == 0 || deviceOf(folder.path) == folder.medium;
}

void Platform::present(bool force) {
  // Nobody looks at a headless window; screenshots compose their own picture.
  if (backend_->isHeadless()) return;
  // Most ticks change nothing on screen: when no layer moved, the picture is what is shown.
  layers_.clear();
  auto addLayer = [&](const Surface& s) {
    layers_.push_back(s.visible || &s == &window.image
                          ? Layer{&s, s.version(), s.left, s.top, s.frame, true}
                          : Layer{&s, 0, 0, 0, 0, false});
  };
  addLayer(window.image);
  for (const Surface* child : window.children)
    if (child) addLayer(*child);
  if (layers_ == shownLayers_ && !force) return;
  std::swap(layers_, shownLayers_);

  window.compose(composed_);
  // A change that leaves every pixel as it was (a redraw of the same picture) is not sent.
  size_t count = size_t(composed_.innerWidth()) * size_t(composed_.innerHeight());
  bool same = composed_.innerWidth() == shown_.innerWidth() &&
              composed_.innerHeight() == shown_.innerHeight() &&
              std::equal(std::as_const(composed_).pixels(),
                         std::as_const(composed_).pixels() + count, std::as_const(shown_).pixels());
  if (same && !force) return;
  std::swap(composed_, shown_);
  backend_->present(shown_);
}

void Platform::warnOnce(const std::string& text) {
  for (const auto& w : warned_)
    if (w == text) return;
  warned_.push_back(text);
  std::fprintf(stderr, "zelmana: %s\n", text.c_str());
}

void Platform::tell(const std::string& text) {
  std::printf("zelmana: %s\n", text.c_str());
  std::fflush(stdout);
}

void Platform::warn(const std::string& text) {
  std::fprintf(stderr, "zelmana: %s\n", text.c_str());
}

std::filesystem::path defaultGameDir() {
  std::error_code ec;
  const auto exe = sys::executableDir();
  if (!exe.empty()) {
    // The build tree keeps the sample game beside the program; an installed tree keeps it in
    // its share folder, wherever the tree was installed or moved to.
    for (const auto& dir : {exe / "game", exe.parent_path() / "share" / "zelmana" / "game"})
      if (std::filesystem::is_directory(dir, ec)) return dir;
  }
  return ZELMANA_INSTALLED_GAME_DIR;
}

std::filesystem::path userSaveDir() {
  const auto base = sys::userDataBase();
  if (base.empty()) return {};
  auto dir = base / "zelmana";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

std::filesystem::path userOptionsDir() {
  const auto base = sys::userConfigBase();
  return base.empty() ? base : base / "zelmana";
}

std::filesystem::path defaultSaveDir(const std::filesystem::path& gameDir) {
  if (!gameDir.empty() && sys::canWriteIn(gameDir)) return gameDir;
  auto dir = userSaveDir();
  // Nowhere else to go: opening the folder will say what is wrong.
  return dir.empty() ? gameDir : dir;
}

std::vector<std::string> programArguments(int argc, char** argv) {
  return sys::programArguments(argc, argv);
}

}  // namespace zel
