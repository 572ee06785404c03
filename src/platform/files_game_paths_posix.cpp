// Game paths ("graphic\\event\\title.dsj") mapped to host paths, names matched without regard
// to case.
#include <dirent.h>
#include <locale.h>
#include <sys/stat.h>
#include <wctype.h>

#include <memory>

#include "platform/files_internal.h"

namespace zel {

namespace fs = std::filesystem;

namespace {

// ---- POSIX: folding names with the C library's UTF-8 locale, listing folders ----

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
  std::optional<std::vector<std::string>> split = splitGamePath(gamePath);
  if (!split) return std::nullopt;
  const std::vector<std::string>& parts = *split;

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

}  // namespace zel
