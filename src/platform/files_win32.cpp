// The Windows side of the files: CP932 through the system's code page 932, and file operations
// through the UTF-16 ("W") functions, with the error classes of Win32 errors (the table is in
// errorClassFromWin32 below and docs/architecture.md).
//
// The same rules as on other systems: a read-only file (its read-only attribute) is never
// replaced or deleted (75); a link or junction is never written through (75), so nothing
// outside the folder it stands in is reached; outside files are read only when they are
// regular files within a size limit; a rewritten file is written beside its target, flushed to
// the medium and moved over the target with write-through, so a crash or a full disk never
// leaves a half-written file.
#include "platform/files_win32.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "platform/files.h"
#include "platform/files_internal.h"

namespace zel {

namespace fs = std::filesystem;

int errorClassFromWin32(unsigned long code) {
  switch (code) {
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_PARAMETER:
      return kErrBadName;
    case ERROR_FILE_NOT_FOUND:
      return kErrNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
      return kErrPathNotFound;
    case ERROR_WRITE_PROTECT:
      return kErrPermission;
    case ERROR_NOT_READY:
    case ERROR_NO_MEDIA_IN_DRIVE:
    case ERROR_INVALID_DRIVE:
    case ERROR_DEV_NOT_EXIST:
      return kErrNotReady;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return kErrDiskFull;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return kErrAccess;
    case ERROR_CRC:
    case ERROR_GEN_FAILURE:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_IO_DEVICE:
      return kErrDeviceIo;
    default:
      return kErrOtherBase + static_cast<int>(code & 0xFFFF);
  }
}

// The C library's errors, for the few places that see them (std::filesystem).
int errorClassFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return kErrNotFound;
    case ENOTDIR:
      return kErrPathNotFound;
    case ENOSPC:
    case EFBIG:
      return kErrDiskFull;
    case EROFS:
      return kErrPermission;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EBUSY:
      return kErrAccess;
    case EIO:
      return kErrDeviceIo;
    case ENAMETOOLONG:
    case EINVAL:
      return kErrBadName;
    default:
      return kErrOtherBase + (err > 0 ? err : 0);
  }
}

// ---- CP932 conversion ----

namespace {

constexpr UINT kCp932 = 932;

bool isLeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// The one character code page 932 makes of these bytes; 0 when they are no character.
wchar_t decodeOne(const char* bytes, int length) {
  wchar_t wide[2];
  int n = MultiByteToWideChar(kCp932, MB_ERR_INVALID_CHARS, bytes, length, wide, 2);
  return n == 1 ? wide[0] : 0;
}

}  // namespace

std::string cp932ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 3 / 2);
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      out += char(c);
      ++i;
      continue;
    }
    const auto extra = std::find_if(std::begin(kCp932ExtraBytes), std::end(kCp932ExtraBytes),
                                    [&](const Cp932ExtraByte& e) { return e.byte == c; });
    if (extra != std::end(kCp932ExtraBytes)) {
      out += extra->utf8;
      ++i;
      continue;
    }
    // A byte that does not begin a character, or a pair that is none, stands for itself as a
    // replacement character, and the next byte is read afresh.
    const int length = isLeadByte(c) ? 2 : 1;
    wchar_t wide = i + length <= bytes.size() ? decodeOne(bytes.data() + i, length) : 0;
    if (wide == 0) {
      out += kReplacementCharacter;
      ++i;
      continue;
    }
    appendUtf8(out, wide);
    i += length;
  }
  return out;
}

std::string utf8ToCp932(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += char(c);
      ++i;
      continue;
    }
    const size_t length = utf8SequenceLength(utf8.substr(i));
    if (length == 0) {  // a byte that is not UTF-8
      out += '?';
      ++i;
      continue;
    }
    const std::string_view sequence = utf8.substr(i, length);
    i += length;
    const auto extra = std::find_if(std::begin(kCp932ExtraBytes), std::end(kCp932ExtraBytes),
                                    [&](const Cp932ExtraByte& e) { return e.utf8 == sequence; });
    if (extra != std::end(kCp932ExtraBytes)) {
      out += char(extra->byte);
      continue;
    }
    wchar_t wide[2];
    const int wideLength =
        MultiByteToWideChar(CP_UTF8, 0, sequence.data(), int(sequence.size()), wide, 2);
    char encoded[4];
    BOOL defaulted = FALSE;
    const int n = wideLength == 1
                      ? WideCharToMultiByte(kCp932, WC_NO_BEST_FIT_CHARS, wide, 1, encoded,
                                            sizeof encoded, nullptr, &defaulted)
                      : 0;
    // A character code page 932 cannot hold is one question mark.
    if (n <= 0 || defaulted) {
      out += '?';
    } else {
      out.append(encoded, size_t(n));
    }
  }
  return out;
}

// ---- Game paths ----

std::optional<fs::path> mapGamePath(const fs::path& root, std::string_view gamePath) {
  std::optional<std::vector<std::string>> split = splitGamePath(gamePath);
  if (!split) return std::nullopt;
  const std::vector<std::string>& parts = *split;
  // The system's names already match without regard to case.
  fs::path out = root;
  for (const std::string& part : parts) out /= pathFromUtf8(part);
  return out;
}

// ---- Error reports ----

namespace {

std::string sizeText(uintmax_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  return std::to_string(bytes) + " bytes";
}

std::string systemMessage(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<LPWSTR>(&text),
      0, nullptr);
  std::string message;
  if (n > 0 && text) {
    message = utf8FromPath(fs::path(std::wstring(text, n)));
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == '.' || message.back() == ' '))
      message.pop_back();
  }
  if (text) LocalFree(text);
  if (message.empty()) message = "system error " + std::to_string(code);
  return message;
}

FileStatus failure(const std::string& what, const fs::path& path, DWORD code) {
  return {errorClassFromWin32(code), what + " " + utf8FromPath(path) + ": " + systemMessage(code)};
}

FileStatus failureWith(int cls, const std::string& what, const fs::path& path,
                       const std::string& why) {
  return {cls, what + " " + utf8FromPath(path) + ": " + why};
}

constexpr DWORD kNoAttributes = INVALID_FILE_ATTRIBUTES;

// A path holding a NUL would be taken by the system as cut short there: a file nobody named.
bool holdsNulChar(const fs::path& path) {
  return path.native().find(L'\0') != std::wstring::npos;
}
FileStatus nulRefusal(const std::string& what, const fs::path& path) {
  return {kErrBadName, what + " " + utf8FromPath(path) + ": the name holds a NUL character"};
}

bool isFolder(DWORD attributes) {
  return attributes != kNoAttributes && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
// A link or a junction under this name: the name's own attributes, not its target's.
bool isLink(const fs::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == kNoAttributes) return false;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return true;
  // Some systems (Wine among them) give a link the attributes of its target; the entry itself
  // still tells.
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}
bool isReadOnly(DWORD attributes) {
  return attributes != kNoAttributes && !isFolder(attributes) &&
         (attributes & FILE_ATTRIBUTE_READONLY);
}

class Handle {
 public:
  explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  ~Handle() { reset(); }
  Handle(Handle&& other) noexcept : h_(other.h_) { other.h_ = INVALID_HANDLE_VALUE; }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
  // Closes now; false (and the error for GetLastError) when the close failed.
  bool reset() {
    bool closed = true;
    if (ok()) closed = CloseHandle(h_) != 0;
    h_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE h_;
};

// ---- Reading outside files ----

FileStatus tooLargeFailure(const std::string& what, const fs::path& file, uintmax_t maxBytes) {
  return failureWith(kErrAccess, what, file, "larger than " + sizeText(maxBytes));
}

// Opens an outside file for reading when it is a regular file of at most `maxBytes`; a
// folder, a device or a pipe is refused. A link to a regular file is read (reading reaches
// nothing it should not).
Handle openOutsideFile(const fs::path& file, uintmax_t maxBytes, const std::string& what,
                       FileStatus& status) {
  if (holdsNulChar(file)) {
    status = nulRefusal(what, file);
    return Handle();
  }
  if (isFolder(GetFileAttributesW(file.c_str()))) {
    status = failureWith(kErrAccess, what, file, "it is a folder");
    return Handle();
  }
  Handle h(CreateFileW(file.c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.ok()) {
    status = failure(what, file, GetLastError());
    return h;
  }
  LARGE_INTEGER size;
  if (GetFileType(h.get()) != FILE_TYPE_DISK) {
    status = failureWith(kErrAccess, what, file, "not a regular file");
  } else if (!GetFileSizeEx(h.get(), &size)) {
    status = failure(what, file, GetLastError());
  } else if (uintmax_t(size.QuadPart) > maxBytes) {
    status = tooLargeFailure(what, file, maxBytes);
  } else {
    return h;
  }
  return Handle();
}

// ---- Writing data, with the fault seam for tests ----

struct WriteFault {
  DWORD err = 0;
  size_t budget = 0;
};
WriteFault writeFault;  // tests only; set between operations

// Writes all of `data`; 0 or the Win32 error.
DWORD writeAll(HANDLE h, std::string_view data) {
  while (!data.empty()) {
    size_t chunk = std::min<size_t>(data.size(), 1u << 20);
    if (writeFault.err != 0) {
      if (writeFault.budget == 0) return writeFault.err;
      chunk = std::min(chunk, writeFault.budget);
    }
    DWORD written = 0;
    if (!WriteFile(h, data.data(), DWORD(chunk), &written, nullptr)) return GetLastError();
    if (written == 0) return ERROR_WRITE_FAULT;
    if (writeFault.err != 0) writeFault.budget -= written;
    data.remove_prefix(written);
  }
  return 0;
}

// Creates a new, empty file in the folder of `target` under a name of its own.
Handle createTempBeside(const fs::path& target, fs::path& temp, DWORD& err) {
  static LONG counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::wstring name = L".";
    name += target.filename().wstring();
    name += L'.' + std::to_wstring(GetCurrentProcessId()) + L'.' +
            std::to_wstring(InterlockedIncrement(&counter)) + L".tmp";
    temp = target.parent_path() / name;
    Handle h(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                         nullptr));
    if (h.ok()) return h;
    err = GetLastError();
    if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) return Handle();
  }
  return Handle();
}

// Replaces `target` with a file whose data `fill` writes (0 or a Win32 error): the data goes
// to a temporary file beside it, is flushed to the medium, and the temporary file is moved
// over the target with write-through. On any failure the temporary file is removed and the
// target is untouched.
FileStatus replaceFile(const fs::path& target, const std::string& what,
                       const std::function<DWORD(HANDLE)>& fill) {
  if (holdsNulChar(target)) return nulRefusal(what, target);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == kNoAttributes) {
    const DWORD err = GetLastError();
    if (err != ERROR_FILE_NOT_FOUND) return failure(what, target, err);
  }
  if (isLink(target))
    return failureWith(kErrAccess, what, target, "it is a link; not written through");
  if (isFolder(attributes)) return failureWith(kErrAccess, what, target, "it is a folder");
  if (isReadOnly(attributes)) return failureWith(kErrAccess, what, target, "the file is read-only");

  fs::path temp;
  DWORD err = 0;
  Handle h = createTempBeside(target, temp, err);
  if (!h.ok()) return failure(what, target, err);
  err = fill(h.get());
  if (err == 0 && !FlushFileBuffers(h.get())) err = GetLastError();
  if (!h.reset() && err == 0) err = GetLastError();
  if (err == 0 && !MoveFileExW(temp.c_str(), target.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    err = GetLastError();
  if (err != 0) {
    DeleteFileW(temp.c_str());
    return failure(what, target, err);
  }
  return {};
}

}  // namespace

void injectWriteFaultForTesting(int err, size_t bytesBefore) {
  // Tests give C library errors; the Windows writer fails with the Win32 error of the same kind.
  DWORD code = 0;
  switch (err) {
    case 0:
      break;
    case ENOSPC:
      code = ERROR_DISK_FULL;
      break;
    case EIO:
      code = ERROR_WRITE_FAULT;
      break;
    default:
      code = ERROR_ACCESS_DENIED;
  }
  writeFault.err = code;
  writeFault.budget = bytesBefore;
}

// ---- Reading whole files ----

FileStatus readWholeFile(const fs::path& file, size_t maxBytes, std::string& bytes) {
  bytes.clear();
  FileStatus status;
  Handle h = openOutsideFile(file, maxBytes, "cannot read", status);
  if (!h.ok()) return status;
  // The file may grow while it is read: never more than the limit.
  char buffer[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(h.get(), buffer, sizeof buffer, &n, nullptr)) {
      bytes.clear();
      return failure("cannot read", file, GetLastError());
    }
    if (n == 0) break;
    if (bytes.size() + n > maxBytes) {
      bytes.clear();
      return tooLargeFailure("cannot read", file, maxBytes);
    }
    bytes.append(buffer, n);
  }
  return {};
}

FileStatus checkRegularFile(const fs::path& file, uintmax_t maxBytes) {
  FileStatus status;
  openOutsideFile(file, maxBytes, "cannot read", status);
  return status;
}

// ---- Writing files ----

// No link is ever written through here (see replaceFile), so no folder needs to be named
// that a link must stay within.
FileStatus writeTextFileAtomic(const fs::path& file, const std::vector<std::string>& lines,
                               const fs::path&) {
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += utf8ToCp932(line);
    bytes += "\r\n";
  }
  return replaceFile(file, "cannot write", [&](HANDLE h) { return writeAll(h, bytes); });
}

FileStatus writeOutputFile(const fs::path& file, std::string_view bytes, const std::string& what) {
  // A device or a pipe that exists under the name (NUL, CON, \\.\pipe\...) is written in place.
  const DWORD attributes = GetFileAttributesW(file.c_str());
  if (attributes == kNoAttributes || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    Handle h(CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (h.ok() && GetFileType(h.get()) != FILE_TYPE_DISK) {
      DWORD err = writeAll(h.get(), bytes);
      if (!h.reset() && err == 0) err = GetLastError();
      if (err != 0) return failure(what, file, err);
      return {};
    }
  }
  return replaceFile(file, what, [&](HANDLE h) { return writeAll(h, bytes); });
}

// ---- Plain file operations ----

FileStatus deleteFile(const fs::path& file) {
  if (holdsNulChar(file)) return nulRefusal("cannot delete", file);
  const DWORD attributes = GetFileAttributesW(file.c_str());
  if (attributes == kNoAttributes) return failure("cannot delete", file, GetLastError());
  if (isFolder(attributes)) return failureWith(kErrAccess, "cannot delete", file, "it is a folder");
  if (isReadOnly(attributes))
    return failureWith(kErrAccess, "cannot delete", file, "the file is read-only");
  if (!DeleteFileW(file.c_str())) return failure("cannot delete", file, GetLastError());
  return {};
}

FileStatus copyFile(const fs::path& from, const fs::path& to, uintmax_t maxBytes) {
  // Only a regular file is copied; a device or a pipe is refused, never waited on.
  FileStatus refused;
  Handle source = openOutsideFile(from, maxBytes, "cannot copy", refused);
  if (!source.ok()) return refused;
  auto copyData = [&](HANDLE destination) -> DWORD {
    char buffer[65536];
    for (;;) {
      DWORD n = 0;
      if (!ReadFile(source.get(), buffer, sizeof buffer, &n, nullptr)) return GetLastError();
      if (n == 0) return 0;
      if (DWORD err = writeAll(destination, std::string_view(buffer, n))) return err;
    }
  };
  // The copy gets fresh attributes: game data installed read-only must not make the copies
  // read-only, or copying again would fail.
  return replaceFile(to, "cannot copy to", copyData);
}

FileStatus setHidden(const fs::path& file, bool hidden) {
  if (holdsNulChar(file)) return nulRefusal("cannot set attributes of", file);
  const DWORD attributes = GetFileAttributesW(file.c_str());
  if (attributes == kNoAttributes) return failure("cannot set attributes of", file, GetLastError());
  const DWORD wanted =
      hidden ? attributes | FILE_ATTRIBUTE_HIDDEN : attributes & ~DWORD(FILE_ATTRIBUTE_HIDDEN);
  if (wanted != attributes && !SetFileAttributesW(file.c_str(), wanted))
    return failure("cannot set attributes of", file, GetLastError());
  return {};
}

FileStatus clearReadOnly(const fs::path& file) {
  if (holdsNulChar(file)) return nulRefusal("cannot set attributes of", file);
  const DWORD attributes = GetFileAttributesW(file.c_str());
  if (attributes == kNoAttributes) return failure("cannot set attributes of", file, GetLastError());
  if (isFolder(attributes) || isLink(file) || !(attributes & FILE_ATTRIBUTE_READONLY)) return {};
  if (!SetFileAttributesW(file.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY)))
    return failure("cannot set attributes of", file, GetLastError());
  return {};
}

void removeAbandonedTemporaryFiles(const fs::path& file) {
  // ".NAME.PROCESS.N.tmp" beside the file, of a process that no longer exists.
  const std::wstring prefix = L"." + file.filename().wstring() + L".";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(file.parent_path(), ec)) {
    const std::wstring name = entry.path().filename().wstring();
    if (name.rfind(prefix, 0) != 0 || name.size() < prefix.size() + 4 ||
        name.compare(name.size() - 4, 4, L".tmp") != 0)
      continue;
    const std::wstring rest = name.substr(prefix.size(), name.size() - 4 - prefix.size());
    const size_t dot = rest.find(L'.');
    if (dot == 0 || dot == std::wstring::npos ||
        rest.find_first_not_of(L"0123456789.") != std::wstring::npos)
      continue;
    const DWORD process = DWORD(std::wcstoul(rest.substr(0, dot).c_str(), nullptr, 10));
    if (process == GetCurrentProcessId()) continue;
    HANDLE running = OpenProcess(SYNCHRONIZE, FALSE, process);
    if (running) {
      const bool gone = WaitForSingleObject(running, 0) == WAIT_OBJECT_0;
      CloseHandle(running);
      if (!gone) continue;
    }
    const DWORD attributes = GetFileAttributesW(entry.path().c_str());
    if (attributes == kNoAttributes || isFolder(attributes) || isLink(entry.path())) continue;
    DeleteFileW(entry.path().c_str());
  }
}

// ---- One instance per save folder ----

namespace {

// The lock is taken on a byte far beyond the file's data, so the holder's process number at
// its start stays readable to a second instance (Windows' locks keep out readers too).
constexpr DWORD kLockOffsetHigh = 1;

HANDLE handleOf(int fd) {
  return fd == -1 ? INVALID_HANDLE_VALUE : LongToHandle(fd);
}

// A save folder where no file can be made: saves cannot be kept there, but the game can
// still be played from it.
bool refusesNewFiles(DWORD err) {
  return err == ERROR_ACCESS_DENIED || err == ERROR_WRITE_PROTECT || err == ERROR_DISK_FULL;
}

}  // namespace

std::optional<InstanceLock> InstanceLock::acquire(const fs::path& saveDir, std::string* error) {
  auto fail = [&](const std::string& reason) {
    if (error) *error = reason;
    return std::nullopt;
  };
  const std::string chooseAnother = "; choose another with --save-dir DIR";
  const std::string dirText = utf8FromPath(saveDir);
  std::error_code ec;
  fs::create_directories(saveDir, ec);
  if (ec || !isFolder(GetFileAttributesW(saveDir.c_str()))) {
    return fail("cannot make the save folder " + dirText + ": " +
                (ec ? ec.message() : "a part of the path is a file, not a folder") + chooseAnother);
  }

  // The lock file is never opened through a link, so no file elsewhere is ever touched.
  const fs::path lockFile = saveDir / ".zelmana.lock";
  const std::string lockText = utf8FromPath(lockFile);
  if (isLink(lockFile)) return fail(lockText + " is a link, not a lock file; remove it");
  constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  constexpr DWORD kFlags = FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT;
  bool savesKept = true;
  HANDLE h = CreateFileW(lockFile.c_str(), GENERIC_READ | GENERIC_WRITE, kShare, nullptr,
                         OPEN_ALWAYS, kFlags, nullptr);
  DWORD err = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  if (h == INVALID_HANDLE_VALUE && refusesNewFiles(err)) {
    // Nothing can be written here; the game is played without saving. An existing lock still
    // keeps a second instance out.
    savesKept = false;
    if (error) {
      *error = "saves cannot be kept in " + dirText + " (" + systemMessage(err) + ")" +
               chooseAnother + "; playing without saving";
    }
    h = CreateFileW(lockFile.c_str(), GENERIC_READ, kShare, nullptr, OPEN_EXISTING, kFlags,
                    nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND)
      return InstanceLock(-1, false);
    if (h == INVALID_HANDLE_VALUE) err = GetLastError();
  }
  if (h == INVALID_HANDLE_VALUE)
    return fail("cannot open the lock file " + lockText + ": " + systemMessage(err));
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return fail(lockText + " is not a lock file (not a regular file); remove it");
  }
  // The system drops the lock when the process ends, however it ends.
  OVERLAPPED at{};
  at.OffsetHigh = kLockOffsetHigh;
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    err = GetLastError();
    std::string holder;
    char buffer[32] = {};
    DWORD n = 0;
    if (err == ERROR_LOCK_VIOLATION && ReadFile(h, buffer, sizeof buffer - 1, &n, nullptr) && n > 0)
      holder = std::string(" (process ") + std::to_string(std::atol(buffer)) + ")";
    CloseHandle(h);
    if (err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING) {
      return fail("another zelmana" + holder + " is already running with the save folder " +
                  dirText);
    }
    return fail("cannot lock " + lockText + ": " + systemMessage(err));
  }
  if (savesKept) {
    // The holder's process number, for the message a second instance prints.
    const std::string pid = std::to_string(GetCurrentProcessId()) + "\r\n";
    DWORD written = 0;
    if (SetFilePointer(h, 0, nullptr, FILE_BEGIN) == 0 && SetEndOfFile(h))
      WriteFile(h, pid.data(), DWORD(pid.size()), &written, nullptr);
  }
  // Kernel handles fit in 32 bits on 64-bit Windows, by the system's own rule.
  return InstanceLock(HandleToLong(h), savesKept);
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : fd_(other.fd_), savesKept_(other.savesKept_) {
  other.fd_ = -1;
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    if (fd_ != -1) CloseHandle(handleOf(fd_));
    fd_ = other.fd_;
    savesKept_ = other.savesKept_;
    other.fd_ = -1;
  }
  return *this;
}

InstanceLock::~InstanceLock() {
  if (fd_ != -1) CloseHandle(handleOf(fd_));
}

}  // namespace zel
