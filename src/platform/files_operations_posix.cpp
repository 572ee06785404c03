// Writing, replacing, deleting and copying files: a failure never leaves a half-written file.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "platform/files_internal.h"

namespace zel {

namespace fs = std::filesystem;

// ---- POSIX: writing data, with the fault seam for tests ----

namespace {

struct WriteFault {
  int err = 0;
  size_t budget = 0;
};
WriteFault writeFault;  // tests only; set between operations

}  // namespace

// Writes all of `data`; 0 or the error number.
int writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    size_t chunk = data.size();
    if (writeFault.err != 0) {
      if (writeFault.budget == 0) return writeFault.err;
      chunk = std::min(chunk, writeFault.budget);
    }
    ssize_t n = write(fd, data.data(), chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    if (writeFault.err != 0) writeFault.budget -= static_cast<size_t>(n);
    data.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

namespace {

// Creates a new, empty file in the folder of `target` under a name of its own.
int createTempBeside(const fs::path& target, fs::path& temp) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on "." + std::string at -O3.
    std::string name = ".";
    name += target.filename().string();
    name += '.';
    name += std::to_string(getpid());
    name += '.';
    name += std::to_string(counter++);
    name += ".tmp";
    temp = target.parent_path() / name;
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Flushes a folder, so that a rename in it survives a power cut. Best effort: some file
// systems refuse it and the data itself is already flushed.
void syncFolder(const fs::path& file) {
  fs::path dir = file.parent_path();
  int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Where a link points, so that the file it names is replaced and the link stays; the file
// itself when it is no link.
fs::path linkTarget(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_symlink(file, ec)) return file;
  fs::path resolved = fs::canonical(file, ec);
  return ec ? file : resolved;
}

// `file`, a full path without links, lies inside `folder` or a folder below it.
bool insideFolder(const fs::path& file, const fs::path& folder) {
  std::error_code ec;
  const fs::path root = fs::canonical(folder, ec);
  if (ec) return false;
  auto [inRoot, inFile] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  return inRoot == root.end() && inFile != file.end();
}

// Replaces `target` with a file whose data `fill` writes (0 or an error number): the data goes
// to a temporary file beside it, is flushed to the medium, and the temporary file is renamed
// over the target. On any failure the temporary file is removed and the target is untouched.
FileStatus replaceFile(const fs::path& target, const std::string& what,
                       const std::function<int(int fd)>& fill, bool keepMode) {
  if (holdsNul(target)) return nulFailure(what, target);
  struct stat old;
  bool exists = stat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return pathFailure(what, target, errno);
  if (!exists && folderMissing(target)) return failure(kErrPathNotFound, what, target, ENOENT);
  if (exists && S_ISDIR(old.st_mode)) return failure(kErrAccess, what, target, EISDIR);
  if (exists && isReadOnly(old)) return readOnlyFailure(what, target);

  fs::path temp;
  int fd = createTempBeside(target, temp);
  if (fd < 0) return pathFailure(what, target, errno);

  int err = fill(fd);
  // The replacement keeps the permissions a player gave the old file.
  if (err == 0 && exists && keepMode) fchmod(fd, old.st_mode & 07777);
  if (err == 0 && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    unlink(temp.c_str());
    return failure(errorClassFromErrno(err), what, target, err);
  }
  syncFolder(target);
  return {};
}

}  // namespace

void injectWriteFaultForTesting(int err, size_t bytesBefore) {
  writeFault.err = err;
  writeFault.budget = bytesBefore;
}

// ---- Text files and files the player asked for ----

FileStatus writeTextFileAtomic(const fs::path& file, const std::vector<std::string>& lines,
                               const fs::path& within) {
  if (holdsNul(file)) return nulFailure("cannot write", file);
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += utf8ToCp932(line);
    bytes += "\r\n";
  }
  // A symbolic link stays a link: its target is replaced. A link to anything but a regular
  // file is refused: the file would otherwise be replaced wherever the link points, even a
  // device.
  fs::path target = linkTarget(file);
  // Which file is written is the program's choice, not that of a link someone left in the
  // folder: a link leading out of it (to a player's own file, say) is not written through.
  if (!within.empty() && target != file && !insideFolder(target, within)) {
    return {kErrAccess, file.string() + " is a link to " + target.string() +
                            ", outside the folder " + within.string() +
                            "; it is not written through"};
  }
  struct stat st;
  if (stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
    return {kErrAccess, "cannot write " + file.string() + ": not a regular file"};
  return replaceFile(
      target, "cannot write", [&](int fd) { return writeAll(fd, bytes); }, true);
}

FileStatus writeOutputFile(const fs::path& file, std::string_view bytes, const std::string& what) {
  if (holdsNul(file)) return nulFailure(what, file);
  struct stat st;
  if (stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    // A device or a pipe: written in place. The open does not wait for a pipe's reader.
    int fd = open(file.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return failure(errorClassFromErrno(errno), what, file, errno);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    int err = writeAll(fd, bytes);
    if (close(fd) != 0 && err == 0) err = errno;
    if (err != 0) return failure(errorClassFromErrno(err), what, file, err);
    return {};
  }
  return replaceFile(
      linkTarget(file), what, [&](int fd) { return writeAll(fd, bytes); }, true);
}

// ---- POSIX: plain file operations ----

FileStatus deleteFile(const fs::path& file) {
  if (holdsNul(file)) return nulFailure("cannot delete", file);
  struct stat st;
  if (lstat(file.c_str(), &st) != 0) return pathFailure("cannot delete", file, errno);
  if (S_ISDIR(st.st_mode)) return failure(kErrAccess, "cannot delete", file, EISDIR);
  if (isReadOnly(st)) return readOnlyFailure("cannot delete", file);
  if (unlink(file.c_str()) != 0) return pathFailure("cannot delete", file, errno);
  return {};
}

FileStatus copyFile(const fs::path& from, const fs::path& to, uintmax_t maxBytes) {
  // Only a regular file is copied; a pipe or a device is refused, never waited on, and so is a
  // file beyond the limit, before any of it is read.
  FileStatus refused;
  int source = openRegularFile(from, maxBytes, "cannot copy", refused);
  if (source < 0) return refused;
  uintmax_t copied = 0;
  bool grew = false;  // past the limit while it was copied
  auto copyData = [&](int destination) {
    char buffer[65536];
    for (;;) {
      ssize_t n = read(source, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno;
      if (n == 0) return 0;
      copied += static_cast<uintmax_t>(n);
      if (copied > maxBytes) {
        grew = true;
        return EFBIG;
      }
      if (int err = writeAll(destination, std::string_view(buffer, static_cast<size_t>(n))))
        return err;
    }
  };
  // The copy gets fresh permissions: game data installed read-only must not make the copies
  // read-only, or copying again would fail.
  FileStatus status = replaceFile(to, "cannot copy to", copyData, false);
  close(source);
  if (grew) return tooLarge("cannot copy", from, maxBytes);
  return status;
}

FileStatus setHidden(const fs::path& file, bool) {
  // This system keeps no hidden attribute (a leading dot would rename the file); the file
  // only has to exist.
  if (holdsNul(file)) return nulFailure("cannot set attributes of", file);
  struct stat st;
  if (lstat(file.c_str(), &st) != 0) return pathFailure("cannot set attributes of", file, errno);
  return {};
}

FileStatus clearReadOnly(const fs::path& file) {
  const std::string what = "cannot set attributes of";
  if (holdsNul(file)) return nulFailure(what, file);
  struct stat st;
  if (lstat(file.c_str(), &st) != 0) return pathFailure(what, file, errno);
  if (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) != 0) return {};
  // Never through a link: one put under the name since is refused, not followed.
  if (fchmodat(AT_FDCWD, file.c_str(), (st.st_mode & 07777) | S_IWUSR, AT_SYMLINK_NOFOLLOW) != 0)
    return pathFailure(what, file, errno);
  return {};
}

// ---- POSIX: temporary files of runs that were killed ----

namespace {

// The process that made the temporary file `name` for a file whose name gives `prefix`
// (".D_System."): the name is the prefix, the process number, a dot, a count and ".tmp".
std::optional<long> temporaryFileProcess(std::string_view name, std::string_view prefix) {
  constexpr std::string_view kSuffix = ".tmp";
  if (name.size() <= prefix.size() + kSuffix.size() || !name.starts_with(prefix) ||
      !name.ends_with(kSuffix))
    return std::nullopt;
  std::string_view numbers = name.substr(prefix.size());
  numbers.remove_suffix(kSuffix.size());
  const size_t dot = numbers.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  auto allDigits = [](std::string_view digits) {
    return !digits.empty() && digits.size() <= 10 &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!allDigits(numbers.substr(0, dot)) || !allDigits(numbers.substr(dot + 1)))
    return std::nullopt;
  long process = std::stol(std::string(numbers.substr(0, dot)));
  if (process <= 0 || process > std::numeric_limits<pid_t>::max()) return std::nullopt;
  return process;
}

// No process of that number exists. One that does, even another user's, may still be writing.
bool processGone(long process) {
  if (process == getpid()) return false;
  return kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH;
}

}  // namespace

void removeAbandonedTemporaryFiles(const fs::path& file) {
  if (holdsNul(file)) return;
  const std::string prefix = "." + file.filename().string() + ".";
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  std::vector<fs::path> abandoned;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (auto process = temporaryFileProcess(name, prefix); process && processGone(*process))
      abandoned.push_back(it->path());
  }
  for (const fs::path& temp : abandoned) {
    // Only a file: a folder or a link of that name is somebody else's.
    struct stat st;
    if (lstat(temp.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(temp.c_str());
  }
}

}  // namespace zel
