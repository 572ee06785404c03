// Helpers for the file tests: a scratch folder, whole-file reads and writes, and running a
// piece of a test in a forked child (another process, another user, a private mount).
#pragma once

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace zel::testing {

namespace fs = std::filesystem;

// A fresh folder, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "zelmana-files-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
    // Readable by everyone, so a child that dropped its rights can still reach it.
    chmod(path_.c_str(), 0755);
  }
  ~TempDir() {
    std::error_code ec;
    // Folders made read-only by a test must become writable again to be emptied.
    for (auto it = fs::recursive_directory_iterator(path_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_directory(ec)) chmod(it->path().c_str(), 0755);
    }
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const fs::path& p) const { return path_ / p; }

 private:
  fs::path path_;
};

inline void writeBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Names of the entries of a folder, sorted, joined by blanks (to see leftover temporary files).
inline std::string listFolder(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  std::string out;
  for (const auto& name : names) out += (out.empty() ? "" : " ") + name;
  return out;
}

// Runs `body` in a forked child and returns the text it produced. A body that cannot set
// itself up returns "SKIP: reason".
inline std::string runInChild(const std::function<std::string()>& body) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "SKIP: no pipe";
  pid_t pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    std::string result = body();
    (void)!write(pipeFds[1], result.data(), result.size());
    _exit(0);
  }
  close(pipeFds[1]);
  std::string result;
  char buffer[256];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) result.append(buffer, n);
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status)) return "child died with status " + std::to_string(status);
  return result;
}

// The number of a process that has ended and been reaped: no process bears it now (until the
// system hands it out again, which takes the whole range of numbers).
inline pid_t goneProcess() {
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

inline bool writeProcFile(const char* file, const std::string& text) {
  std::ofstream out(file);
  out << text;
  out.flush();
  return static_cast<bool>(out);
}

// In a forked child with a private mount namespace (and a user namespace when not root), mounts
// a tmpfs of `sizeKiB` (and `moreOptions`, such as "nr_inodes=3") on `dir`, runs `prepare`,
// remounts it read-only when asked, and runs `body`. Returns "SKIP: reason" when the system
// does not allow the mount.
inline std::string runOnPrivateTmpfs(const fs::path& dir, int sizeKiB, bool readOnly,
                                     const std::function<void()>& prepare,
                                     const std::function<std::string()>& body,
                                     const std::string& moreOptions = "") {
  return runInChild([&]() -> std::string {
    auto refused = [](const char* step) {
      return std::string("SKIP: ") + step + " refused: " + std::strerror(errno);
    };
    uid_t uid = geteuid();
    gid_t gid = getegid();
    if (uid != 0) {
      if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return refused("unshare");
      if (!writeProcFile("/proc/self/setgroups", "deny") ||
          !writeProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
          !writeProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
        return refused("user namespace mapping");
      }
    } else if (unshare(CLONE_NEWNS) != 0) {
      return refused("unshare");
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return refused("making mounts private");
    }
    std::string options = "size=" + std::to_string(sizeKiB) + "k";
    if (!moreOptions.empty()) options += "," + moreOptions;
    if (mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      return refused("tmpfs mount");
    }
    prepare();
    if (readOnly && mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
      return refused("read-only remount");
    }
    return body();
  });
}

}  // namespace zel::testing
