// Game paths, CP932 text files and plain file operations with the error classes the program
// expects from a failed operation.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

// Error classes of failed file operations.
inline constexpr int kErrBadName = 52;
inline constexpr int kErrNotFound = 53;
inline constexpr int kErrDeviceIo = 57;
inline constexpr int kErrDiskFull = 61;
inline constexpr int kErrPermission = 70;
inline constexpr int kErrNotReady = 71;
inline constexpr int kErrAccess = 75;
inline constexpr int kErrPathNotFound = 76;
// Any other failure: this base plus the system's error number, never one of the classes above.
inline constexpr int kErrOtherBase = 1000;

// The outcome of a file operation: code 0 on success, else its error class, with a message
// for the one line a player may see on stderr.
struct FileStatus {
  int code = 0;
  std::string message;
  bool ok() const { return code == 0; }
};

// The error class of an errno value (the table is in files_errors.cpp and docs/architecture.md).
int errorClassFromErrno(int err);

// CP932 <-> UTF-8. Bytes that do not decode become U+FFFD; characters CP932 cannot hold
// become '?'.
std::string cp932ToUtf8(std::string_view bytes);
std::string utf8ToCp932(std::string_view utf8);

// Byte length of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
inline size_t utf8LeadLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Number of characters (code points) of a UTF-8 text.
inline int utf8CharacterCount(std::string_view text) {
  int n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// Paths and the program's UTF-8 text, the same on every system (a narrow path text would be
// in the system's code page on Windows).
inline std::filesystem::path pathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Maps game paths ("graphic\\event\\title.dsj", "D_System.") to host paths under a root:
// '\\' separates, a final bare dot is dropped, and a component that does not exist as written
// is matched without regard to case. Paths that would leave the root (absolute, "..") have no
// host path.
std::optional<std::filesystem::path> mapGamePath(const std::filesystem::path& root,
                                                 std::string_view gamePath);

// A name no file can bear: it holds a NUL byte, where the system would cut the name short, or
// another control character (below 0x20, or 0x7F), which a removable medium refuses in a name.
bool isBadFileName(std::string_view name);

// Outside files are read whole into memory, so each kind has a size limit far beyond any
// sound file of its kind and far below what would exhaust memory.
inline constexpr size_t kMaxSettingsFileBytes = 1u << 20;  // glyph file, save file, fontcfg.txt
inline constexpr size_t kMaxPictureBytes = 64u << 20;      // pictures, the bonus cards

// Reads the whole of `file` into `bytes`. Only a regular file is read (a link to one is
// fine): a pipe, a device or a folder is refused at once, never waited on, and so is a file
// of more than `maxBytes`. The message names the file and the reason.
FileStatus readWholeFile(const std::filesystem::path& file, size_t maxBytes, std::string& bytes);

// Checks, for a library that opens the file itself, that `file` is a regular file (a link to
// one is fine) of at most `maxBytes` that can be read.
FileStatus checkRegularFile(const std::filesystem::path& file, uintmax_t maxBytes);

// Reads a CP932 text file by lines (CR LF or LF) or by delimited fields (a field ends at a
// comma or a line end; leading blanks are skipped).
//
// Lines and fields read from one position, so they mix: a field that ends at a line end takes
// the line end with it, and a following readLine reads the next line; a field that ends at a
// comma leaves the rest of its line. Each read returns false at the end of the text.
class TextReader {
 public:
  // Reads the whole file (see readWholeFile) and decodes it.
  FileStatus open(const std::filesystem::path& file, size_t maxBytes = kMaxSettingsFileBytes);
  // Reads CP932 bytes already in memory, as open does a file.
  void openBytes(std::string_view cp932);
  // The next line without its line end; a last line without a line end counts.
  bool readLine(std::string& utf8);
  // A text field: leading blanks (space, tab) are skipped; the field runs to the next comma or
  // line end, which is taken; an empty line is one empty field. A field that starts with a
  // double quote runs to the closing quote on the same line (the quotes are dropped) and the
  // rest up to the next comma or line end is skipped.
  bool readField(std::string& utf8);
  // A number field: leading blanks are skipped; the field runs to the next blank, comma or line
  // end; blanks after it and then one comma or line end are taken.
  bool readNumberField(std::string& utf8);
  bool atEnd() const;

 private:
  std::string text_;  // decoded
  size_t pos_ = 0;
  bool open_ = false;
};

// Writes UTF-8 lines as CP932 with CR LF to a temporary file beside `file` and renames it over
// `file`, so a crash or a full disk never leaves a half-written file. A link stays a link and
// its file is replaced; given `within`, only when that file lies inside the folder `within`:
// a link leading out of it is not written through (class 75, the message names the link).
FileStatus writeTextFileAtomic(const std::filesystem::path& file,
                               const std::vector<std::string>& lines,
                               const std::filesystem::path& within = {});

// Writes `bytes` as a file the player asked for (a screenshot, a dump). A new or regular file
// is replaced through a temporary file beside it, so a failure (a full disk) leaves no partial
// file and the old one as it was; a link stays a link. A device or a pipe that exists under
// the name (/dev/stdout) is written in place. Anything not written completely is a failure
// whose message gives the system's reason once.
FileStatus writeOutputFile(const std::filesystem::path& file, std::string_view bytes,
                           const std::string& what = "cannot write");

// Every operation refuses a path that holds a NUL byte (class 52) and touches nothing: the
// system would take the path as cut short at it, a file the caller never named.

// Deletes a file; a link is removed as a link.
FileStatus deleteFile(const std::filesystem::path& file);
// Copies a regular file of at most `maxBytes`; a larger one is refused before it is read.
FileStatus copyFile(const std::filesystem::path& from, const std::filesystem::path& to,
                    uintmax_t maxBytes = UINTMAX_MAX);
// Hidden attribute: a no-op where the system keeps no such attribute.
FileStatus setHidden(const std::filesystem::path& file, bool hidden);
// Takes the read-only mark off a regular file (its owner may write it again). A link is never
// followed, and anything but a regular file is left as it is.
FileStatus clearReadOnly(const std::filesystem::path& file);

// Removes the temporary files that a write of `file` (see writeTextFileAtomic and copyFile) left
// beside it in a process that is gone: a run killed while it saved. Only regular files named as
// this program names them (".NAME.PROCESS.N.tmp") whose process no longer exists. Meant for
// start-up under the folder's InstanceLock, when no other run of the program writes there.
void removeAbandonedTemporaryFiles(const std::filesystem::path& file);

// For tests: every later data write of writeTextFileAtomic and copyFile fails with `err` once
// `bytesBefore` more bytes have been written. An `err` of 0 restores normal writes.
void injectWriteFaultForTesting(int err, size_t bytesBefore = 0);

// One running program per save folder. The lock is released when the process ends, however
// it ends, so a crashed instance never blocks the next start.
class InstanceLock {
 public:
  // Makes the save folder when it is missing and locks it. Nothing, and the reason in `error`,
  // when another instance holds the folder or the folder cannot be used. A folder that can be
  // read but takes no new file (read-only, no permission, full) gives a lock without saving:
  // savesKept() is false and `error` holds the one line that tells the player.
  static std::optional<InstanceLock> acquire(const std::filesystem::path& saveDir,
                                             std::string* error);
  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();

  bool savesKept() const { return savesKept_; }

 private:
  InstanceLock(int fd, bool savesKept) : fd_(fd), savesKept_(savesKept) {}
  int fd_ = -1;
  bool savesKept_ = true;
};

}  // namespace zel
