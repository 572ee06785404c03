/*
 * Reporter puts each warning and error as one "zelmana: " line on stderr, and errors also in the
 * box once runWith allowed boxes.
 */
#include "app/report.h"

#include <cstdio>

namespace zel {

bool showsErrorBoxes(const CommandLine& cl) {
  return !cl.headless && cl.script.empty() && !cl.help && !cl.version;
}

void Reporter::warning(const std::string& text) const {
  std::fprintf(stderr, "zelmana: %s\n", text.c_str());
}

int Reporter::error(int status, const std::string& text) const {
  const std::string line = "zelmana: " + text;
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  // Status 0 never opens a box.
  if (boxes_ && status != 0 && box_) box_(line);
  return status;
}

}  // namespace zel
