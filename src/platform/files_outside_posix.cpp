// Reading files that come from outside the program (game data, settings) safely: only
// regular files, never waiting on a pipe or a device, never beyond a size limit.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files_internal.h"

namespace zel {

namespace fs = std::filesystem;

// ---- POSIX: opening and reading ----

int openRegularFile(const fs::path& file, uintmax_t maxBytes, const std::string& what,
                    FileStatus& status) {
  if (holdsNul(file)) {
    status = nulFailure(what, file);
    return -1;
  }
  int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    status = pathFailure(what, file, errno);
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    status = failure(errorClassFromErrno(errno), what, file, errno);
  } else if (S_ISDIR(st.st_mode)) {
    status = failure(kErrAccess, what, file, EISDIR);
  } else if (!S_ISREG(st.st_mode)) {
    status = {kErrAccess, what + " " + file.string() + ": not a regular file"};
  } else if (uintmax_t(st.st_size) > maxBytes) {
    status = tooLarge(what, file, maxBytes);
  } else {
    return fd;
  }
  close(fd);
  return -1;
}

FileStatus readWholeFile(const fs::path& file, size_t maxBytes, std::string& bytes) {
  bytes.clear();
  FileStatus status;
  int fd = openRegularFile(file, maxBytes, "cannot read", status);
  if (fd < 0) return status;
  // The file may grow while it is read: never more than the limit.
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      close(fd);
      bytes.clear();
      return failure(errorClassFromErrno(err), "cannot read", file, err);
    }
    if (n == 0) break;
    if (bytes.size() + size_t(n) > maxBytes) {
      close(fd);
      bytes.clear();
      return tooLarge("cannot read", file, maxBytes);
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return {};
}

FileStatus checkRegularFile(const fs::path& file, uintmax_t maxBytes) {
  FileStatus status;
  int fd = openRegularFile(file, maxBytes, "cannot read", status);
  if (fd >= 0) close(fd);
  return status;
}

}  // namespace zel
