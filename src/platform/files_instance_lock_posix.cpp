// One running program per save folder.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/files_internal.h"

namespace zel {

namespace fs = std::filesystem;

// ---- POSIX: an flock held while the process lives ----

namespace {

// Why a folder cannot be made or used, in the player's words where the system's are unclear.
std::string folderProblem(int err) {
  if (err == ENOTDIR || err == EEXIST) return "a part of the path is a file, not a folder";
  return std::strerror(err);
}

// A save folder where no file can be made: saves cannot be kept there, but the game can
// still be played from it.
bool refusesNewFiles(int err) {
  return err == EROFS || err == EACCES || err == EPERM || err == ENOSPC || err == EDQUOT;
}

}  // namespace

std::optional<InstanceLock> InstanceLock::acquire(const fs::path& saveDir, std::string* error) {
  auto fail = [&](const std::string& reason) {
    if (error) *error = reason;
    return std::nullopt;
  };
  const std::string chooseAnother = "; choose another with --save-dir DIR";
  std::error_code ec;
  fs::create_directories(saveDir, ec);
  if (ec) {
    return fail("cannot make the save folder " + saveDir.string() + ": " +
                folderProblem(ec.value()) + chooseAnother);
  }
  if (access(saveDir.c_str(), R_OK | X_OK) != 0) {
    return fail("cannot use the save folder " + saveDir.string() + ": " + folderProblem(errno) +
                chooseAnother);
  }

  // The lock is opened as it is: never through a link, never emptied on opening, so that a
  // link or a second name of the save file can never be overwritten.
  fs::path lockFile = saveDir / ".zelmana.lock";
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  bool savesKept = true;
  int fd = open(lockFile.c_str(), O_RDWR | O_CREAT | kFlags, 0644);
  int err = fd < 0 ? errno : 0;
  if (fd < 0 && refusesNewFiles(err)) {
    // Nothing can be written here; the game is played without saving. An existing lock still
    // keeps a second instance out.
    savesKept = false;
    if (error) {
      *error = "saves cannot be kept in " + saveDir.string() + " (" + std::strerror(err) + ")" +
               chooseAnother + "; playing without saving";
    }
    fd = open(lockFile.c_str(), O_RDONLY | kFlags);
    if (fd < 0 && errno == ENOENT) return InstanceLock(-1, false);
    if (fd < 0) err = errno;
  }
  if (fd < 0) {
    if (err == ELOOP)
      return fail(lockFile.string() + " is a symbolic link, not a lock file; remove it");
    return fail("cannot open the lock file " + lockFile.string() + ": " + folderProblem(err));
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    err = errno;
    close(fd);
    return fail("cannot open the lock file " + lockFile.string() + ": " + std::strerror(err));
  }
  if (!S_ISREG(st.st_mode) || st.st_nlink != 1) {
    close(fd);
    return fail(lockFile.string() + " is not a lock file (" +
                (S_ISREG(st.st_mode) ? "it is another name of a file" : "not a regular file") +
                "); remove it");
  }
  // The system drops the lock when the process ends, however it ends.
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    err = errno;
    std::string holder;
    char buffer[32] = {};
    if (err == EWOULDBLOCK && pread(fd, buffer, sizeof buffer - 1, 0) > 0) {
      holder = std::string(" (process ") + std::to_string(std::atoi(buffer)) + ")";
    }
    close(fd);
    if (err == EWOULDBLOCK) {
      return fail("another zelmana" + holder + " is already running with the save folder " +
                  saveDir.string());
    }
    return fail("cannot lock " + lockFile.string() + ": " + std::strerror(err));
  }
  if (savesKept) {
    // The holder's process number, for the message a second instance prints. The file is
    // known to be the lock's own by now.
    std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(fd, 0) == 0) (void)!pwrite(fd, pid.data(), pid.size(), 0);
  }
  return InstanceLock(fd, savesKept);
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : fd_(other.fd_), savesKept_(other.savesKept_) {
  other.fd_ = -1;
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    savesKept_ = other.savesKept_;
    other.fd_ = -1;
  }
  return *this;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace zel
