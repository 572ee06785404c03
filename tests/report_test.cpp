// Which lines reach a message box: only an error that ends a run with a window, the same line
// as on stderr; never a warning, and never in a headless or scripted run (or before the
// command line is understood).
#include "app/report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/runner.h"

namespace zel {
namespace {

TEST(Report, OnlyErrorsOfARunWithAWindowGoToTheBox) {
  struct Case {
    std::vector<std::string> args;
    bool boxes;
  };
  const Case cases[] = {
      {{}, true},
      {{"/games/zelmana", "--scale", "2", "--fullscreen"}, true},
      {{"--script", "play.txt"}, false},
      {{"--script", "-"}, false},
      {{"--headless", "--script", "play.txt"}, false},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + ' ';
    SCOPED_TRACE(joined);
    std::string reason;
    auto cl = parseCommandLine(c.args, &reason);
    ASSERT_TRUE(cl) << reason;
    EXPECT_EQ(showsErrorBoxes(*cl), c.boxes);

    std::vector<std::string> boxed;
    Reporter report([&](const std::string& line) { boxed.push_back(line); });
    ::testing::internal::CaptureStderr();
    report.error(kExitUsage, "before the command line is read");
    report.runWith(*cl);
    report.warning("a picture is missing");
    EXPECT_EQ(report.error(kExitError, "/tmp is not a game folder"), kExitError);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "zelmana: before the command line is read\n"
              "zelmana: a picture is missing\n"
              "zelmana: /tmp is not a game folder\n");
    if (c.boxes) {
      EXPECT_EQ(boxed, std::vector<std::string>{"zelmana: /tmp is not a game folder"});
    } else {
      EXPECT_TRUE(boxed.empty()) << boxed.front();
    }
  }
}

}  // namespace
}  // namespace zel
