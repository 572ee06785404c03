// The POSIX side of the system services: XDG folders, /proc, GLib's log, file descriptors.
#include "platform/system.h"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <system_error>

namespace zel::sys {

namespace fs = std::filesystem;

// Skips the program name in argv[0]; the other arguments are kept byte for byte, with no
// conversion.
std::vector<std::string> programArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::FILE* createForWriting(const fs::path& path, std::string* reason) {
  // O_NONBLOCK makes opening a FIFO that has no reader fail at once instead of waiting; O_TRUNC
  // makes writing start from the beginning.
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) {
    *reason = std::strerror(errno);
    return nullptr;
  }
  // Clears O_NONBLOCK once open, so later writes block as usual rather than fail with EAGAIN.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = fdopen(fd, "w");
  // No FILE owns the descriptor when fdopen fails, so it is closed here.
  if (!file) {
    *reason = std::strerror(errno);
    close(fd);
  }
  return file;
}

std::tm localTime(std::time_t moment) {
  std::tm local{};
  // localtime_r fills the caller's struct instead of the shared static one that localtime returns.
  localtime_r(&moment, &local);
  return local;
}

fs::path executableDir() {
  std::error_code ec;
  // On systems without /proc this fails, ec is set, and the result is empty.
  auto exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path();
}

namespace {

// $variable when it is an absolute path (a relative XDG path is to be ignored), else
// ~/fallback; empty when neither is set.
fs::path xdgBase(const char* variable, const char* fallback) {
  const char* xdg = std::getenv(variable);
  const char* home = std::getenv("HOME");
  // With XDG_DATA_HOME=data (relative) and HOME=/home/a, this gives /home/a/.local/share.
  if (xdg && xdg[0] == '/') return xdg;
  if (home && home[0] != '\0') return fs::path(home) / fallback;
  return {};
}

}  // namespace

fs::path userDataBase() {
  return xdgBase("XDG_DATA_HOME", ".local/share");
}

fs::path userConfigBase() {
  return xdgBase("XDG_CONFIG_HOME", ".config");
}

bool canWriteIn(const fs::path& dir) {
  // Making files in a folder needs search permission (X_OK) as well as write permission.
  return ::access(dir.c_str(), W_OK | X_OK) == 0;
}

std::optional<fs::path> driveRoot(char letter) {
  // The letter 'C' reads ZELMANA_DRIVE_C; unset or empty means no drive.
  const char* folder = std::getenv((std::string("ZELMANA_DRIVE_") + letter).c_str());
  if (!folder || !*folder) return std::nullopt;
  return fs::path(folder);
}

std::vector<fs::path> soundFontPlaces() {
  return {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2",
          "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf3/default-GM.sf3"};
}

std::string missingSoundFontAdvice() {
  return "install timgm6mb-soundfont";
}

// ---- GLib's log, through which FluidSynth's SoundFont loaders complain ----

namespace {

// Per thread, so quieting one thread leaves messages from others untouched.
thread_local bool libraryLogQuiet = false;

void libraryLog(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
  if (libraryLogQuiet || (level & (G_LOG_LEVEL_INFO | G_LOG_LEVEL_DEBUG)) != 0) return;
  static std::mutex saidMutex;
  static std::set<std::string> said;
  std::string text = std::string(domain ? domain : "library") + ": " + (message ? message : "");
  std::lock_guard lock(saidMutex);
  // Each distinct domain and message pair is printed once per process; the mutex guards the set
  // against calls from several threads.
  if (said.insert(text).second) std::fprintf(stderr, "zelmana: %s\n", text.c_str());
}

}  // namespace

void routeLibraryLog() {
  static std::once_flag once;
  // call_once installs the handler a single time, however often this is called.
  std::call_once(once, [] { g_log_set_default_handler(libraryLog, nullptr); });
}

void keepControllerLibrariesLoaded() {}

void setLibraryLogQuiet(bool quiet) {
  libraryLogQuiet = quiet;
}

QuietStderr::QuietStderr() {
  // Flushes first, so text already buffered reaches the real stderr and not /dev/null.
  std::fflush(stderr);
  saved_ = ::dup(STDERR_FILENO);
  int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  // Redirects only when the original was saved, so the destructor can always put it back.
  if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
  if (null >= 0) ::close(null);
}

QuietStderr::~QuietStderr() {
  if (saved_ < 0) return;
  // Flushes text written while quiet into /dev/null before the real stderr is restored.
  std::fflush(stderr);
  ::dup2(saved_, STDERR_FILENO);
  ::close(saved_);
}

}  // namespace zel::sys
