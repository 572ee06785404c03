// The bonus export's drive letter found as the removable medium the desktop has mounted: small
// disk images loop-mounted under /media/USER in a private mount namespace, seen through GIO's
// own volume monitor, as the program sees them. Needs root and loop devices; without them the
// test says why and skips.
#include "platform/removable_media.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "files_test_util.h"
#include "headless_form.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

// Runs a shell command quietly; true when it succeeded.
bool run(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Whether the kernel mounts `fileSystem` (lines of /proc/filesystems are "[nodev]\tNAME").
bool kernelHas(const std::string& fileSystem) {
  std::ifstream in("/proc/filesystems");
  std::string line;
  while (std::getline(in, line))
    if (line.substr(line.find('\t') + 1) == fileSystem) return true;
  return false;
}

// The file system a USB stick has (FAT) when the kernel and the tools have it, else ext2.
std::string mkfsCommand() {
  if (kernelHas("vfat") && run("command -v mkfs.vfat")) return "mkfs.vfat";
  if (kernelHas("ext2") && run("command -v mkfs.ext2")) return "mkfs.ext2 -q";
  return "";
}

// The cards' names in the order they are copied.
const char* const kCards[] = {
    "Devil_S_1",  "Devil_S_2",  "Devil_S_3",  "Devil_S_4",  "Devil1",     "Devil2_LT",
    "Devil3_LT",  "Devil4_LT",  "Devil5",     "Devil6",     "Devil7_LT",  "Devil8_LT",
    "Devil9_LT",  "Devil10_LT", "Devil11_LT", "Devil12_LT", "Devil13_LT", "Devil14",
    "Devil15_LT", "Devil_S_5",  "Devil_S_6",  "Devil_S_7",  "Devil_S_8",  "Devil_S_9_LJ",
    "Devil_S_10", "Devil_S_11", "Devil_S_12", "Devil_S_13", "Devil_S_14"};

// How many cards are in `folder`, as "n of 29".
std::string cardsIn(const fs::path& folder) {
  int n = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.path().extension() == ".png") ++n;
  return std::to_string(n) + " of 29";
}

TEST(RemovableMedia, TheDesktopsMediumTakesTheLetter) {
  if (geteuid() != 0) GTEST_SKIP() << "loop-mounting a disk image needs root";
  if (!fs::is_directory("/media")) GTEST_SKIP() << "this system has no /media";
  const std::string mkfs = mkfsCommand();
  if (mkfs.empty()) GTEST_SKIP() << "neither FAT nor ext2 can be made and mounted here";
  testing::TempDir images;
  // A fresh medium for each case.
  for (const char* name : {"one.img", "aa.img", "zz.img", "locked.img"}) {
    const fs::path image = images / name;
    { std::ofstream(image, std::ios::binary); }
    fs::resize_file(image, 4u << 20);
    ASSERT_TRUE(run(mkfs + " " + image.string())) << mkfs << " failed";
  }
  const passwd* user = getpwuid(geteuid());
  const fs::path home = fs::path("/media") / (user ? user->pw_name : "root");

  const std::string result = testing::runInChild([&]() -> std::string {
    auto refused = [](const std::string& step) { return "SKIP: " + step + " refused"; };
    if (unshare(CLONE_NEWNS) != 0) return refused("a private mount namespace");
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return refused("making mounts private");
    // What is mounted here is seen by this process alone, and goes with it.
    if (mount("tmpfs", "/media", "tmpfs", 0, "size=64k") != 0) return refused("a tmpfs on /media");
    // The volume monitor of GIO itself, not one of a desktop's daemons: those serve the
    // system's mounts, which cannot see this private one.
    setenv("GIO_USE_VOLUME_MONITOR", "unix", 1);
    auto plug = [&](const char* image, const char* name, bool readOnly) {
      const fs::path folder = home / name;
      fs::create_directories(folder);
      return run(std::string("mount -o loop") + (readOnly ? ",ro " : " ") +
                 (images / image).string() + " " + folder.string());
    };
    auto unplug = [&](const char* name) {
      run("umount " + (home / name).string());
      fs::remove(home / name);
    };
    // Copies the list to drive E and tells what happened.
    auto copy = [&]() {
      test::HeadlessForm h;
      h.desktopMedia = true;
      for (const char* card : kCards)
        test::writeBytes(h.game(std::string("graphic/omake/") + card + ".dsz"), card);
      h.form.Form_Load();
      h.form.BonusDrive = "E";
      h.form.SceneStep = 500;
      h.form.本ソフトからの対象();
      std::string out = "step " + std::to_string(h.form.SceneStep);
      if (h.form.BonusFolderFound) out += " to " + h.form.BonusFolderFound->path.string();
      for (int line : {78, 79})
        if (h.form.MessageText == h.form.ScenarioTable[0][size_t(line)])
          out += " line " + std::to_string(line);
      return out;
    };
    // One line of the report: what the copy did, then the cards on each medium named.
    std::string report;
    auto tell = [&](const char* name, const std::vector<const char*>& media) {
      report += std::string(name) + ": " + copy();
      for (const char* medium : media)
        report += std::string(", ") + medium + " " + cardsIn(home / medium);
      report += "\n";
    };
    tell("none", {});
    if (!plug("one.img", "STICK", false)) return refused("loop-mounting an image");
    tell("one", {"STICK"});
    unplug("STICK");
    // Mounted in the other order than their names.
    plug("zz.img", "ZZ", false);
    plug("aa.img", "AA", false);
    tell("two", {"AA", "ZZ"});
    unplug("AA");
    unplug("ZZ");
    plug("locked.img", "LOCKED", true);
    tell("read-only", {"LOCKED"});
    unplug("LOCKED");
    return report;
  });
  if (result.rfind("SKIP", 0) == 0) GTEST_SKIP() << result;
  const std::string media = home.string();
  EXPECT_EQ(result,
            "none: step 505 line 78\n"
            "one: step 501 to " +
                media +
                "/STICK, STICK 29 of 29\n"
                "two: step 501 to " +
                media +
                "/AA, AA 29 of 29, ZZ 0 of 29\n"
                "read-only: step 505 to " +
                media + "/LOCKED line 79, LOCKED 0 of 29\n");
}

}  // namespace
}  // namespace zel
