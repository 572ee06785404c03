// Placeholder definitions until the backends land; deleted by that work.
#include "platform/platform.h"

namespace zel {
// Neither factory makes a backend: both return nullptr, and keyCodeFromName knows no key name.
std::unique_ptr<Backend> makeHeadlessBackend(const std::string&) { return nullptr; }
std::unique_ptr<Backend> makeSdlBackend(const WindowOptions&, std::string*) { return nullptr; }
std::optional<int> keyCodeFromName(std::string_view) { return std::nullopt; }
// Only the backend and the options are kept; no mixer is started here.
Platform::Platform(std::unique_ptr<Backend> b, const PlatformOptions& o)
    : backend_(std::move(b)), options_(o) {}
Platform::~Platform() = default;
// Both lookups go through mapGamePath, so they yield a path only when mapGamePath does.
std::optional<std::filesystem::path> Platform::gameFile(std::string_view p) const {
  return mapGamePath(options_.gameDir, p);
}
std::optional<std::filesystem::path> Platform::saveFile(std::string_view p) const {
  return mapGamePath(options_.saveDir, p);
}
void Platform::present() {}
void Platform::warnOnce(const std::string&) {}
// The default game folder is the empty path, and the default save folder is the game folder
// unchanged.
std::filesystem::path defaultGameDir() { return {}; }
std::filesystem::path defaultSaveDir(const std::filesystem::path& g) { return g; }
}  // namespace zel
