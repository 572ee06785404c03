// The error classes of failed file operations, and the reports that carry them.
//
// Error classes of failed operations, from the system's error number:
//
//   ENOENT                    53 file not found; 76 when a folder of the path is missing
//   ENOTDIR                   76 path not found
//   ENOSPC, EDQUOT, EFBIG     61 disk full
//   EROFS                     70 permission denied (write-protected medium)
//   EACCES, EPERM             70 permission denied
//   ENOMEDIUM, ENXIO, ENODEV  71 disk not ready
//   EIO                       57 device input/output error
//   ENAMETOOLONG, EINVAL      52 bad file name
//   EISDIR, EBUSY, ETXTBSY    75 path/file access error
//   anything else             1000 + errno (never one of the classes above)
//
// A target that exists and is read-only gives 75 without touching it: a regular file with no
// write permission bit at all counts as read-only, whoever runs the program. The system alone
// would let a file be deleted or renamed over whatever its own permission bits say (that
// depends on its folder), and would let root write anything; the read-only mark of a file
// on a removable medium or made by the player must still protect it. EACCES and EPERM from
// the system itself mean the folder or medium refuses the change: 70.
//
// Which part of a path is missing decides between 53 and 76: a missing source file or file to
// delete is 53, a missing folder on the way to either path is 76.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files_internal.h"

namespace zel {

namespace fs = std::filesystem;

// ---- POSIX: error numbers ----

int errorClassFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return kErrNotFound;
    case ENOTDIR:
      return kErrPathNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kErrDiskFull;
    case EROFS:
    case EACCES:
    case EPERM:
      return kErrPermission;
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
    case ENXIO:
    case ENODEV:
      return kErrNotReady;
    case EIO:
      return kErrDeviceIo;
    case ENAMETOOLONG:
    case EINVAL:
      return kErrBadName;
    case EISDIR:
    case EBUSY:
    case ETXTBSY:
      return kErrAccess;
    default:
      return kErrOtherBase + (err > 0 ? err : 0);
  }
}

// ---- Error reports ----

FileStatus failure(int code, const std::string& what, const fs::path& path, int err) {
  return {code, what + " " + path.string() + ": " + std::strerror(err)};
}

// A folder on the way to `path` is missing or is not a folder.
bool folderMissing(const fs::path& path) {
  fs::path parent = path.parent_path();
  if (parent.empty()) return false;
  struct stat st;
  return stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
}

// The class of a failure to reach `path`: a missing folder on the way is 76, not 53.
int classForPath(const fs::path& path, int err) {
  if (err == ENOENT && folderMissing(path)) return kErrPathNotFound;
  return errorClassFromErrno(err);
}

FileStatus pathFailure(const std::string& what, const fs::path& path, int err) {
  return failure(classForPath(path, err), what, path, err);
}

bool isReadOnly(const struct stat& st) {
  return S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
}

FileStatus readOnlyFailure(const std::string& what, const fs::path& path) {
  return {kErrAccess, what + " " + path.string() + ": the file is read-only"};
}

std::string sizeText(uintmax_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  return std::to_string(bytes) + " bytes";
}

FileStatus tooLarge(const std::string& what, const fs::path& file, uintmax_t maxBytes) {
  return {kErrAccess, what + " " + file.string() + ": larger than " + sizeText(maxBytes)};
}

// ---- Names no file can bear ----

bool holdsNul(const fs::path& path) {
  return path.native().find('\0') != fs::path::string_type::npos;
}

FileStatus nulFailure(const std::string& what, const fs::path& path) {
  std::string shown;
  for (char c : path.string()) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
  return {kErrBadName, what + " " + shown + ": the name holds a NUL byte"};
}

}  // namespace zel
