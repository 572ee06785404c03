// The Windows side of the system services: the program's folder, %APPDATA%, drive letters,
// the console, and the standard error handle.
#include <windows.h>
// After windows.h, which they need.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/files.h"
#include "platform/system.h"

namespace zel::sys {

namespace fs = std::filesystem;

namespace {

std::string utf8FromWide(const wchar_t* wide) {
  return utf8FromPath(fs::path(wide));
}

// A program of the window subsystem has no console of its own. Started from a console, its
// messages (and --help) go to that console; output the caller redirected to a file or a pipe
// stays where it was sent.
void useParentConsole() {
  auto missing = [](DWORD which) {
    HANDLE handle = GetStdHandle(which);
    return handle == nullptr || handle == INVALID_HANDLE_VALUE ||
           GetFileType(handle) == FILE_TYPE_UNKNOWN;
  };
  const bool noOut = missing(STD_OUTPUT_HANDLE), noErr = missing(STD_ERROR_HANDLE);
  if (!noOut && !noErr) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  // The program's text is UTF-8.
  SetConsoleOutputCP(CP_UTF8);
  if (noOut && std::freopen("CONOUT$", "w", stdout)) std::setvbuf(stdout, nullptr, _IOLBF, 4096);
  if (noErr && std::freopen("CONOUT$", "w", stderr)) std::setvbuf(stderr, nullptr, _IONBF, 0);
}

}  // namespace

std::vector<std::string> programArguments(int, char**) {
  useParentConsole();
  // The narrow arguments are in the system's code page, which cannot hold every name: the
  // arguments are read in UTF-16 and converted.
  std::vector<std::string> args;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return args;
  for (int i = 1; i < count; ++i) args.push_back(utf8FromWide(wide[i]));
  LocalFree(wide);
  return args;
}

std::tm localTime(std::time_t moment) {
  std::tm local{};
  localtime_s(&local, &moment);
  return local;
}

fs::path executableDir() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, name.data(), DWORD(name.size()));
    if (n == 0) return {};
    if (n < name.size()) {
      name.resize(n);
      return fs::path(name).parent_path();
    }
    name.resize(name.size() * 2);
  }
}

fs::path userDataBase() {
  // %APPDATA% as the environment gives it, else as the shell knows it.
  if (const wchar_t* env = _wgetenv(L"APPDATA"); env && env[0] != L'\0') {
    fs::path dir(env);
    if (dir.is_absolute()) return dir;
  }
  PWSTR known = nullptr;
  fs::path dir;
  if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &known) == S_OK) dir = known;
  CoTaskMemFree(known);
  return dir;
}

fs::path userConfigBase() {
  return userDataBase();
}

bool canWriteIn(const fs::path& dir) {
  // Access rights are the system's to judge: try a file that is gone when it is closed.
  const fs::path probe = dir / (L".zelmana-probe-" + std::to_wstring(GetCurrentProcessId()));
  HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

std::optional<fs::path> driveRoot(char letter) {
  const std::wstring root = std::wstring(1, wchar_t(letter)) + L":\\";
  // A letter no drive stands for behaves as a drive without a medium.
  if (GetDriveTypeW(root.c_str()) == DRIVE_NO_ROOT_DIR) return std::nullopt;
  return fs::path(root);
}

std::vector<fs::path> soundFontPlaces() {
  // The SoundFont that comes with the program, beside it.
  const fs::path dir = executableDir();
  if (dir.empty()) return {};
  return {dir / "soundfont" / "TimGM6mb.sf2", dir / "TimGM6mb.sf2"};
}

std::string missingSoundFontAdvice() {
  return "put TimGM6mb.sf2 in the soundfont folder beside zelmana.exe";
}

// FluidSynth is built without GLib here: there is no other library log to route.
void routeLibraryLog() {}
void setLibraryLogQuiet(bool) {}

void keepControllerLibrariesLoaded() {
  // The XInput libraries SDL chooses from; a pinned module stays until the process ends.
  for (const wchar_t* name : {L"XInput1_4.dll", L"XInput1_3.dll", L"XInput9_1_0.dll"}) {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, name, &module);
  }
}

QuietStderr::QuietStderr() {
  std::fflush(stderr);
  saved_ = _dup(_fileno(stderr));
  int null = _open("NUL", _O_WRONLY);
  if (saved_ >= 0 && null >= 0) _dup2(null, _fileno(stderr));
  if (null >= 0) _close(null);
}

QuietStderr::~QuietStderr() {
  if (saved_ < 0) return;
  std::fflush(stderr);
  _dup2(saved_, _fileno(stderr));
  _close(saved_);
}

std::FILE* createForWriting(const fs::path& path, std::string* reason) {
  std::FILE* file = _wfopen(path.c_str(), L"wb");
  if (!file) *reason = std::strerror(errno);
  return file;
}

}  // namespace zel::sys
