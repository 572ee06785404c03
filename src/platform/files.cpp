// Game paths, CP932 text files and plain file operations.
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
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <locale.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace zel {

namespace fs = std::filesystem;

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

namespace {

// ---- UTF-8 helpers ----

// Length of the valid UTF-8 sequence at the start of `s`, or 0 when it is not one.
size_t utf8SequenceLength(std::string_view s) {
  if (s.empty()) return 0;
  auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  size_t length;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  if (s.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

// A name as a sequence of folded code points, for comparing names without regard to case.
// Bytes that are not valid UTF-8 become values above U+10FFFF, one per byte, so they only
// match themselves.
std::u32string foldName(std::string_view name) {
  static const locale_t utf8Locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  std::u32string out;
  while (!name.empty()) {
    unsigned char first = static_cast<unsigned char>(name[0]);
    if (first < 0x80) {  // most names are ASCII: no locale call needed
      out.push_back(first >= 'A' && first <= 'Z' ? first + ('a' - 'A') : first);
      name.remove_prefix(1);
      continue;
    }
    size_t length = utf8SequenceLength(name);
    char32_t c;
    if (length == 0) {
      c = 0x110000 + static_cast<unsigned char>(name[0]);
      length = 1;
    } else {
      auto byte = [&](size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(name[i]));
      };
      static constexpr char32_t leadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
      c = byte(0) & leadMask[length];
      for (size_t i = 1; i < length; ++i) c = (c << 6) | (byte(i) & 0x3F);
      if (utf8Locale != locale_t{}) {
        // Upper then lower, so that letters with several cases (Kelvin sign, long s) meet.
        c = static_cast<char32_t>(
            towlower_l(towupper_l(static_cast<wint_t>(c), utf8Locale), utf8Locale));
      } else if (c >= 'A' && c <= 'Z') {
        c += 'a' - 'A';
      }
    }
    out.push_back(c);
    name.remove_prefix(length);
  }
  return out;
}

// ---- CP932 conversion ----

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Converts with iconv. Each sequence iconv refuses (it stops at them) goes to `refused`, which
// appends what stands for it and says how many input bytes it spans.
std::string convert(const Converter& converter, std::string_view in,
                    size_t (*refused)(std::string_view rest, std::string& replacement)) {
  std::string out(in.size() * 3 + 8, '\0');
  size_t used = 0;
  auto room = [&](size_t need) {
    if (out.size() - used < need) out.resize(std::max(out.size() * 2, used + need));
  };
  iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  while (srcLeft > 0) {
    char* dst = out.data() + used;
    size_t dstLeft = out.size() - used;
    size_t result = iconv(converter.get(), &src, &srcLeft, &dst, &dstLeft);
    int err = errno;
    used = static_cast<size_t>(dst - out.data());
    if (result != static_cast<size_t>(-1)) break;
    if (err == E2BIG) {
      room(out.size());
      continue;
    }
    // EILSEQ (a sequence that does not convert) or EINVAL (cut short at the end).
    std::string replacement;
    size_t skip = std::max<size_t>(1, refused(std::string_view(src, srcLeft), replacement));
    skip = std::min(skip, srcLeft);
    room(replacement.size());
    out.replace(used, replacement.size(), replacement);
    used += replacement.size();
    src += skip;
    srcLeft -= skip;
  }
  out.resize(used);
  return out;
}

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

// The single bytes that Windows' code page 932 maps and glibc's does not: 0x80 to U+0080, and
// 0xA0, 0xFD, 0xFE, 0xFF to the private-use U+F8F0..U+F8F3. The save file's number encoding
// writes byte 0x80, so it must survive a round trip through the file.
struct ExtraByte {
  unsigned char byte;
  std::string_view utf8;
};
constexpr ExtraByte kExtraBytes[] = {{0x80, "\xC2\x80"},
                                     {0xA0, "\xEF\xA3\xB0"},
                                     {0xFD, "\xEF\xA3\xB1"},
                                     {0xFE, "\xEF\xA3\xB2"},
                                     {0xFF, "\xEF\xA3\xB3"}};

size_t refusedCp932Byte(std::string_view rest, std::string& replacement) {
  for (const auto& extra : kExtraBytes) {
    if (static_cast<unsigned char>(rest[0]) == extra.byte) {
      replacement = extra.utf8;
      return 1;
    }
  }
  replacement = kReplacementCharacter;
  return 1;
}

size_t refusedUtf8Character(std::string_view rest, std::string& replacement) {
  for (const auto& extra : kExtraBytes) {
    if (rest.substr(0, extra.utf8.size()) == extra.utf8) {
      replacement = std::string(1, static_cast<char>(extra.byte));
      return extra.utf8.size();
    }
  }
  // A character CP932 cannot hold is skipped whole; a byte that is not UTF-8 alone.
  replacement = "?";
  return utf8SequenceLength(rest);
}

}  // namespace

std::string cp932ToUtf8(std::string_view bytes) {
  thread_local const Converter decoder("UTF-8", "CP932");
  if (!decoder.ok()) {
    // No CP932 support in this C library: keep ASCII, replace the rest.
    std::string out;
    for (char c : bytes) {
      if (static_cast<unsigned char>(c) < 0x80) {
        out += c;
      } else {
        out += kReplacementCharacter;
      }
    }
    return out;
  }
  return convert(decoder, bytes, refusedCp932Byte);
}

std::string utf8ToCp932(std::string_view utf8) {
  thread_local const Converter encoder("CP932", "UTF-8");
  if (!encoder.ok()) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
      size_t length = std::max<size_t>(1, utf8SequenceLength(utf8.substr(i)));
      out += length == 1 && static_cast<unsigned char>(utf8[i]) < 0x80 ? utf8[i] : '?';
      i += length;
    }
    return out;
  }
  return convert(encoder, utf8, refusedUtf8Character);
}

// ---- Game paths ----

namespace {

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};

// The entry of `dir` whose name equals `name` without regard to case; the first in byte order
// when several do, so the choice never depends on the order the system lists them in.
std::optional<std::string> findWithoutCase(const fs::path& dir, std::string_view name) {
  std::unique_ptr<DIR, DirCloser> handle(opendir(dir.empty() ? "." : dir.c_str()));
  if (!handle) return std::nullopt;
  const std::u32string wanted = foldName(name);
  std::optional<std::string> best;
  while (const dirent* entry = readdir(handle.get())) {
    std::string_view entryName = entry->d_name;
    if (entryName == "." || entryName == "..") continue;
    if (foldName(entryName) != wanted) continue;
    if (!best || entryName < *best) best = std::string(entryName);
  }
  return best;
}

}  // namespace

std::optional<fs::path> mapGamePath(const fs::path& root, std::string_view gamePath) {
  // A colon can only be a drive letter or a stream name; a leading separator starts at the top
  // of a drive. Neither stays inside the root.
  if (gamePath.find('\0') != std::string_view::npos) return std::nullopt;
  if (gamePath.find(':') != std::string_view::npos) return std::nullopt;
  if (!gamePath.empty() && (gamePath[0] == '\\' || gamePath[0] == '/')) return std::nullopt;

  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= gamePath.size()) {
    size_t end = gamePath.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = gamePath.size();
    std::string_view part = gamePath.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part.find_first_not_of('.') == std::string_view::npos) return std::nullopt;  // "..", "..."
    parts.emplace_back(part);
  }
  if (parts.empty()) return std::nullopt;
  // A final bare dot marks a name without an extension ("D_System." is the file D_System).
  while (parts.back().back() == '.') parts.back().pop_back();

  // Each component as written when it exists, else the entry that matches it without regard
  // to case; from the first component found neither way on, the rest is taken as written
  // (nothing can exist below it: a file about to be written, or a missing folder).
  // Nothing is cached, so a file the program has just written is found at once.
  fs::path out = root;
  bool searching = true;
  for (const std::string& part : parts) {
    fs::path exact = out / part;
    if (searching) {
      struct stat st;
      if (lstat(exact.c_str(), &st) == 0) {
        out = std::move(exact);
        continue;
      }
      if (auto match = findWithoutCase(out, part)) {
        out /= *match;
        continue;
      }
      searching = false;
    }
    out = std::move(exact);
  }
  return out;
}

// ---- Error reports ----

namespace {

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

// ---- Reading outside files ----

std::string sizeText(uintmax_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MB";
  return std::to_string(bytes) + " bytes";
}

// Opens an outside file for reading when it is a regular file of at most `maxBytes`; -1 and
// the reason otherwise. A pipe or a device is never waited on: the open does not block, and
// what was opened is then refused by its kind.
FileStatus tooLarge(const std::string& what, const fs::path& file, uintmax_t maxBytes) {
  return {kErrAccess, what + " " + file.string() + ": larger than " + sizeText(maxBytes)};
}

int openRegularFile(const fs::path& file, uintmax_t maxBytes, const std::string& what,
                    FileStatus& status) {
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

// ---- Writing data, with the fault seam for tests ----

struct WriteFault {
  int err = 0;
  size_t budget = 0;
};
WriteFault writeFault;  // tests only; set between operations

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

// Replaces `target` with a file whose data `fill` writes (0 or an error number): the data goes
// to a temporary file beside it, is flushed to the medium, and the temporary file is renamed
// over the target. On any failure the temporary file is removed and the target is untouched.
FileStatus replaceFile(const fs::path& target, const std::string& what,
                       const std::function<int(int fd)>& fill, bool keepMode) {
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

// ---- Reading whole files ----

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

// ---- Text files ----

FileStatus TextReader::open(const fs::path& file, size_t maxBytes) {
  text_.clear();
  pos_ = 0;
  open_ = false;
  std::string bytes;
  FileStatus status = readWholeFile(file, maxBytes, bytes);
  if (!status.ok()) return status;
  openBytes(bytes);
  return {};
}

void TextReader::openBytes(std::string_view cp932) {
  text_ = cp932ToUtf8(cp932);
  pos_ = 0;
  open_ = true;
}

bool TextReader::atEnd() const {
  return !open_ || pos_ >= text_.size();
}

namespace {

// Where the line at `pos` ends: `contentEnd` before its CR LF or LF, `next` after it.
struct LineEnd {
  size_t contentEnd, next;
};
LineEnd lineEndAt(const std::string& text, size_t pos) {
  size_t newline = text.find('\n', pos);
  size_t end = newline == std::string::npos ? text.size() : newline;
  size_t next = newline == std::string::npos ? text.size() : newline + 1;
  if (end > pos && text[end - 1] == '\r') --end;
  return {end, next};
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

bool TextReader::readLine(std::string& utf8) {
  if (atEnd()) return false;
  LineEnd line = lineEndAt(text_, pos_);
  utf8.assign(text_, pos_, line.contentEnd - pos_);
  pos_ = line.next;
  return true;
}

bool TextReader::readField(std::string& utf8) {
  if (atEnd()) return false;
  LineEnd line = lineEndAt(text_, pos_);
  auto lineBegin = text_.begin();
  auto lineEnd = text_.begin() + static_cast<std::ptrdiff_t>(line.contentEnd);
  auto it = text_.begin() + static_cast<std::ptrdiff_t>(pos_);
  while (it != lineEnd && isBlank(*it)) ++it;
  auto fieldEnd = std::find(it, lineEnd, ',');
  if (it != lineEnd && *it == '"') {
    auto close = std::find(it + 1, lineEnd, '"');
    utf8.assign(it + 1, close);
    fieldEnd = std::find(close, lineEnd, ',');  // text after the closing quote is dropped
  } else {
    utf8.assign(it, fieldEnd);
  }
  pos_ = fieldEnd != lineEnd ? static_cast<size_t>(fieldEnd - lineBegin) + 1 : line.next;
  return true;
}

bool TextReader::readNumberField(std::string& utf8) {
  if (atEnd()) return false;
  LineEnd line = lineEndAt(text_, pos_);
  size_t begin = pos_;
  while (begin < line.contentEnd && isBlank(text_[begin])) ++begin;
  size_t end = begin;
  while (end < line.contentEnd && !isBlank(text_[end]) && text_[end] != ',') ++end;
  utf8.assign(text_, begin, end - begin);
  size_t after = end;
  while (after < line.contentEnd && isBlank(text_[after])) ++after;
  if (after == line.contentEnd) {
    pos_ = line.next;
  } else if (text_[after] == ',') {
    pos_ = after + 1;
  } else {
    pos_ = after;  // the next number follows after blanks
  }
  return true;
}

FileStatus writeTextFileAtomic(const fs::path& file, const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += utf8ToCp932(line);
    bytes += "\r\n";
  }
  // A symbolic link stays a link: its target is replaced. A link to anything but a regular
  // file is refused: the file would otherwise be replaced wherever the link points, even a
  // device.
  fs::path target = linkTarget(file);
  struct stat st;
  if (stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
    return {kErrAccess, "cannot write " + file.string() + ": not a regular file"};
  return replaceFile(
      target, "cannot write", [&](int fd) { return writeAll(fd, bytes); }, true);
}

FileStatus writeOutputFile(const fs::path& file, std::string_view bytes, const std::string& what) {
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

// ---- Plain file operations ----

FileStatus deleteFile(const fs::path& file) {
  struct stat st;
  if (lstat(file.c_str(), &st) != 0) return pathFailure("cannot delete", file, errno);
  if (S_ISDIR(st.st_mode)) return failure(kErrAccess, "cannot delete", file, EISDIR);
  if (isReadOnly(st)) return readOnlyFailure("cannot delete", file);
  if (unlink(file.c_str()) != 0) return pathFailure("cannot delete", file, errno);
  return {};
}

FileStatus copyFile(const fs::path& from, const fs::path& to) {
  // Only a regular file is copied; a pipe or a device is refused, never waited on.
  FileStatus refused;
  int source = openRegularFile(from, UINTMAX_MAX, "cannot copy", refused);
  if (source < 0) return refused;
  auto copyData = [&](int destination) {
    char buffer[65536];
    for (;;) {
      ssize_t n = read(source, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno;
      if (n == 0) return 0;
      if (int err = writeAll(destination, std::string_view(buffer, static_cast<size_t>(n))))
        return err;
    }
  };
  // The copy gets fresh permissions: game data installed read-only must not make the copies
  // read-only, or copying again would fail.
  FileStatus status = replaceFile(to, "cannot copy to", copyData, false);
  close(source);
  return status;
}

FileStatus setHidden(const fs::path& file, bool) {
  // This system keeps no hidden attribute (a leading dot would rename the file); the file
  // only has to exist.
  struct stat st;
  if (lstat(file.c_str(), &st) != 0) return pathFailure("cannot set attributes of", file, errno);
  return {};
}

// ---- One instance per save folder ----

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
