#include "app/script_stream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace zel {

namespace {

// A script line is a command and a file name or a value; anything this long is not one.
constexpr size_t kMaxLineBytes = 1u << 20;

}  // namespace

struct PipeScript::Shared {
  std::mutex mutex;
  std::condition_variable arrived;
  Script commands;  // parsed, not yet taken
  bool ended = false;
  std::string error;           // the first bad line; nothing is read after it
  std::function<void()> wake;  // cleared when the reader's owner goes away

  void publish(const std::function<void(Shared&)>& change) {
    std::lock_guard lock(mutex);
    change(*this);
    arrived.notify_all();
    // Under the lock, so that the owner cannot go away (and the window with it) meanwhile.
    if (wake) wake();
  }
};

namespace {

void readLines(int fd, std::shared_ptr<PipeScript::Shared> shared) {
  std::string pending;
  int line = 0;
  char buffer[4096];
  // Parses the complete lines in `pending`; false after a bad one.
  auto parseLines = [&](bool atEnd) {
    Script parsed;
    std::string error;
    size_t start = 0;
    bool good = true;
    for (size_t end; good && (end = pending.find('\n', start)) != std::string::npos;
         start = end + 1)
      good = parseScriptLine(std::string_view(pending).substr(start, end - start), ++line, parsed,
                             &error);
    pending.erase(0, start);
    if (good && atEnd && !pending.empty()) good = parseScriptLine(pending, ++line, parsed, &error);
    if (good && pending.size() > kMaxLineBytes) {
      error = "line " + std::to_string(line + 1) + ": longer than 1 MB";
      good = false;
    }
    if (!parsed.empty() || !good || atEnd)
      shared->publish([&](PipeScript::Shared& s) {
        s.commands.insert(s.commands.end(), parsed.begin(), parsed.end());
        if (!good) s.error = error;
        s.ended = s.ended || atEnd;
      });
    return good;
  };
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const std::string reason = std::strerror(errno);
      shared->publish(
          [&](PipeScript::Shared& s) { s.error = "cannot read standard input: " + reason; });
      return;
    }
    if (n == 0) {
      parseLines(true);
      return;
    }
    pending.append(buffer, size_t(n));
    if (!parseLines(false)) return;
  }
}

}  // namespace

std::unique_ptr<PipeScript> PipeScript::open(int fd, std::string* error) {
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    *error = std::string("cannot read the script on standard input: ") + std::strerror(errno);
    return nullptr;
  }
  if (S_ISDIR(st.st_mode)) {
    *error = "cannot read the script on standard input: it is a folder";
    return nullptr;
  }
  return std::unique_ptr<PipeScript>(new PipeScript(fd, std::make_shared<Shared>()));
}

void PipeScript::start() {
  // The reader may be blocked in read() when the run ends: it is left to end with the
  // process, holding only its share of what it fills.
  std::thread(readLines, fd_, shared_).detach();
}

void PipeScript::wakeWith(std::function<void()> wake) {
  std::lock_guard lock(shared_->mutex);
  shared_->wake = std::move(wake);
}

PipeScript::~PipeScript() {
  std::lock_guard lock(shared_->mutex);
  shared_->wake = nullptr;
}

ScriptStream::State PipeScript::take(Script& script, bool wait, std::string* error) {
  std::unique_lock lock(shared_->mutex);
  Shared& s = *shared_;
  if (wait)
    s.arrived.wait(lock, [&] { return !s.commands.empty() || s.ended || !s.error.empty(); });
  // The commands before a bad line run first, as those of earlier lines did.
  if (s.commands.empty() && !s.error.empty()) {
    if (error) *error = s.error;
    return State::Bad;
  }
  script.insert(script.end(), s.commands.begin(), s.commands.end());
  const bool more = !s.error.empty();
  s.commands.clear();
  if (more) return State::Open;  // the bad line is reported on the next take
  return s.ended ? State::Ended : State::Open;
}

}  // namespace zel
