// What the program tells the player about its run: one line on stderr for each warning and
// error, and an error that ends a run with a window also in a message box, since a player who
// started it from a menu never sees stderr.
#pragma once

#include <functional>
#include <string>

#include "app/command_line.h"

namespace zel {

// True when the run has a window a player is looking at: neither --headless nor --script (a
// test or a pipe must never wait on a box).
bool showsErrorBoxes(const CommandLine& cl);

class Reporter {
 public:
  // `box` shows one line to the player and returns once it is closed.
  using Box = std::function<void(const std::string& line)>;
  explicit Reporter(Box box) : box_(std::move(box)) {}

  // Errors go to a box from now on when the command line says the run has a window. Until
  // the command line is understood, no box.
  void runWith(const CommandLine& cl) { boxes_ = showsErrorBoxes(cl); }

  // A warning: the run goes on, so stderr only.
  void warning(const std::string& text) const;
  // An error that ends the run with `status`: stderr, then the box when the run has a window.
  // Returns `status`.
  int error(int status, const std::string& text) const;

 private:
  Box box_;
  bool boxes_ = false;
};

}  // namespace zel
