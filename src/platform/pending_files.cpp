// Placeholder definitions until the files family lands; deleted by that work.
#include "platform/files.h"

namespace zel {
// The errno value is returned as its own error class.
int errorClassFromErrno(int e) { return e; }
// Both conversions return the bytes as they came, with no translation between CP932 and UTF-8.
std::string cp932ToUtf8(std::string_view b) { return std::string(b); }
std::string utf8ToCp932(std::string_view u) { return std::string(u); }
// No game path maps to a host path, whatever the folder.
std::optional<std::filesystem::path> mapGamePath(const std::filesystem::path&, std::string_view) {
  return std::nullopt;
}
// Opening always fails as not found, so nothing can be read: readLine and readField return false,
// and atEnd is true.
FileStatus TextReader::open(const std::filesystem::path&) { return {kErrNotFound, "pending"}; }
bool TextReader::readLine(std::string&) { return false; }
bool TextReader::readField(std::string&) { return false; }
bool TextReader::atEnd() const { return true; }
// Writing always reports kErrAccess, deleting and copying kErrNotFound, while setHidden returns a
// default FileStatus.
FileStatus writeTextFileAtomic(const std::filesystem::path&, const std::vector<std::string>&) {
  return {kErrAccess, "pending"};
}
FileStatus deleteFile(const std::filesystem::path&) { return {kErrNotFound, "pending"}; }
FileStatus copyFile(const std::filesystem::path&, const std::filesystem::path&) {
  return {kErrNotFound, "pending"};
}
FileStatus setHidden(const std::filesystem::path&, bool) { return {}; }
// Acquiring always succeeds, with a lock holding fd -1, and never sets the error text.
std::optional<InstanceLock> InstanceLock::acquire(const std::filesystem::path&, std::string*) {
  return InstanceLock(-1);
}
// A move hands the fd over and leaves -1 in the moved-from lock.
InstanceLock::InstanceLock(InstanceLock&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
InstanceLock& InstanceLock::operator=(InstanceLock&& o) noexcept {
  fd_ = o.fd_;
  o.fd_ = -1;
  return *this;
}
// The destructor does nothing with the fd.
InstanceLock::~InstanceLock() {}
}  // namespace zel
