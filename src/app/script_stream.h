// A script read from standard input line by line while the program runs, so that another
// program can drive a run through a pipe and react to what it sees.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/runner.h"

namespace zel {

class PipeScript final : public ScriptStream {
 public:
  // A script on `fd`; nothing, and the reason in `error`, when `fd` is closed or a folder.
  static std::unique_ptr<PipeScript> open(int fd, std::string* error);
  ~PipeScript() override;

  // Starts reading, on a thread of its own.
  void start();

  // From now on `wake` is called (from the reading thread) whenever a line or the end of the
  // input arrives, until this object goes away.
  void wakeWith(std::function<void()> wake);

  State take(Script& script, bool wait, std::string* error) override;

  struct Shared;

 private:
  PipeScript(int fd, std::shared_ptr<Shared> shared) : fd_(fd), shared_(std::move(shared)) {}
  int fd_;
  std::shared_ptr<Shared> shared_;
};

}  // namespace zel
