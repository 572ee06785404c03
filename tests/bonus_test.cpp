// The bonus export: the scene played on the sample game, and the copy of the 29 cards into
// folders that fail in every way the host has a line for, on real file systems where the
// machine lets a test mount one and through injected faults for the rest.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "files_test_util.h"
#include "scene_driver.h"

namespace zel {
namespace {

namespace fs = std::filesystem;
using test::join;
using test::lines;
using test::SavedState;
using test::SceneDriver;

// The cards in the order they are copied.
const std::vector<std::string> kCards = {
    "Devil_S_1",  "Devil_S_2",  "Devil_S_3",  "Devil_S_4",  "Devil1",     "Devil2_LT",
    "Devil3_LT",  "Devil4_LT",  "Devil5",     "Devil6",     "Devil7_LT",  "Devil8_LT",
    "Devil9_LT",  "Devil10_LT", "Devil11_LT", "Devil12_LT", "Devil13_LT", "Devil14",
    "Devil15_LT", "Devil_S_5",  "Devil_S_6",  "Devil_S_7",  "Devil_S_8",  "Devil_S_9_LJ",
    "Devil_S_10", "Devil_S_11", "Devil_S_12", "Devil_S_13", "Devil_S_14"};

// The 29 card names in a folder's sorted listing.
std::string allCards() {
  std::vector<std::string> names;
  for (const auto& card : kCards) names.push_back(card + ".png");
  std::sort(names.begin(), names.end());
  std::string out;
  for (const auto& name : names) out += (out.empty() ? "" : " ") + name;
  return out;
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() { unsetenv(name_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
};

// --- The scene -------------------------------------------------------------------------------

const std::vector<std::string> kIntroduction = {"music midi\\Myrtes_theme.dsm repeat",
                                                "open 8",
                                                "picture room",
                                                "picture room+Myrte_2",
                                                "line 0:66",
                                                "line 0:67",
                                                "line 0:68",
                                                "music off",
                                                "line 0:107"};
const std::vector<std::string> kFarewell = {"picture room+Myrte_3", "line 0:56", "close 8",
                                            "picture black"};
const std::vector<std::string> kCopied = join({{"music midi\\Myrtes_theme.dsm repeat", "line 0:69"},
                                               lines(0, 71, 77),
                                               kFarewell,
                                               {"music off", "transition 8"}});

bool requestedTransition(const Form& f) {
  return f.RunMode == 6;
}

// Every card in `folder`, byte for byte; nothing else there unless it is the save folder.
void expectCardsCopied(const fs::path& folder, bool onlyCards = true) {
  if (onlyCards) {
    EXPECT_EQ(testing::listFolder(folder), allCards()) << folder;
  }
  for (const auto& card : kCards) {
    EXPECT_EQ(test::readBytes(folder / (card + ".png")),
              test::readBytes(test::kSampleGame / "graphic/omake" / (card + ".dsz")))
        << card;
  }
}

TEST(BonusScene, CopiesEveryCardWhereverTheDriveNameLeads) {
  testing::TempDir drive;
  ScopedEnv mapped("ZELMANA_DRIVE_E", (drive / "E").string());
  fs::create_directories(drive / "E");
  fs::create_directories(drive / "media/usb");
  struct Case {
    const char* name;
    std::string bonusDrive;
    fs::path folder;  // empty: the save folder
  } cases[] = {
      {"empty name: the save folder", "", {}},
      {"drive letter", "E", drive / "E"},
      {"small drive letter", "e", drive / "E"},
      {"folder path", (drive / "media/usb").string(), drive / "media/usb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& card : kCards) fs::remove(drive / "E" / (card + ".png"));
    SceneDriver d({0, 1, 1, c.bonusDrive});
    // A card left from an earlier run is replaced.
    const fs::path folder = c.folder.empty() ? d.saveFile("") : c.folder;
    test::writeBytes(folder / "Devil_S_14.png", "old");
    ::testing::internal::CaptureStdout();
    const bool ended =
        d.run(SceneDriver::pressEnter, requestedTransition, [](Form& f) { f.evttr(1024); });
    const std::string told = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ended);
    EXPECT_EQ(d.what(), join({kIntroduction, kCopied}));
    // One line on stdout says where the cards went.
    const fs::path named = c.folder.empty() ? d.saveFile("").parent_path() : c.folder;
    EXPECT_EQ(told, "zelmana: the bonus pictures were copied to " + named.string() + "\n");
    EXPECT_EQ(fs::path(d.form().BonusTarget), folder / "Devil_S_14.png");
    expectCardsCopied(folder, !c.folder.empty());
  }
}

// A letter that names no drive is a drive without a medium: line 78, then the choice. Another
// key sounds the buzzer and asks again; Enter copies the whole list again, from the first card;
// Shift gives up and says goodbye without music.
TEST(BonusScene, WithoutAMediumTheUserRetriesOrGivesUp) {
  struct Case {
    const char* name;
    int answer;
    std::vector<std::string> after;
  } cases[] = {
      {"medium inserted, Enter", VK_RETURN, join({{"line 0:107"}, kCopied})},
      {"Shift", VK_SHIFT, join({{"line 0:106"}, kFarewell, {"transition 8"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir drive;
    unsetenv("ZELMANA_DRIVE_Q");
    SceneDriver d({0, 1, 1, "Q"});
    int asked = 0;
    auto keys = [&](const Form& f) {
      if (f.MessageText != f.ScenarioTable[0][81]) return int(VK_RETURN);
      if (++asked == 1) return int(VK_SPACE);
      setenv("ZELMANA_DRIVE_Q", drive.path().c_str(), 1);
      return c.answer;
    };
    ASSERT_TRUE(d.run(keys, requestedTransition, [](Form& f) { f.evttr(1024); }));
    unsetenv("ZELMANA_DRIVE_Q");
    EXPECT_EQ(d.what(), join({kIntroduction, {"line 0:78", "line 0:81"}, c.after}));
    EXPECT_GT(d.timeOf("sound se\\Buzzer.wav"), d.timeOf("line 0:81"));
    if (c.answer == VK_RETURN) expectCardsCopied(drive.path());
    if (c.answer == VK_SHIFT) {
      EXPECT_EQ(testing::listFolder(drive.path()), "");
    }
  }
}

// --- The copy --------------------------------------------------------------------------------

// A Form over a game folder that holds only the cards, small made-up pictures of `cardBytes`.
struct CopyFixture {
  test::HeadlessForm h;
  testing::TempDir drive;

  explicit CopyFixture(size_t cardBytes = 3000) {
    for (size_t i = 0; i < kCards.size(); ++i) {
      std::string bytes(cardBytes, char('a' + i % 26));
      bytes.replace(0, kCards[i].size(), kCards[i]);
      test::writeBytes(h.game("graphic/omake/" + kCards[i] + ".dsz"), bytes);
    }
    h.form.Form_Load();
    h.form.BonusDrive = drive.path().string();
  }
  fs::path card(const std::string& name) const {
    return fs::path(h.form.BonusDrive) / (name + ".png");
  }
  std::string source(const std::string& name) const {
    return test::readBytes(h.game("graphic/omake/" + name + ".dsz"));
  }
  // Copies the list as the scene's copy step does; the line now in the window, "" for none.
  std::string copyAll() {
    h.form.SceneStep = 500;
    h.form.InputKey = 5;
    h.form.本ソフトからの対象();
    return line();
  }
  std::string line() const {
    if (h.form.MessageText.empty()) return "";
    for (int line = 0; line <= 300; ++line)
      if (h.form.MessageText == h.form.ScenarioTable[0][size_t(line)]) return std::to_string(line);
    return "'" + h.form.MessageText + "'";
  }
};

// A letter is the folder of ZELMANA_DRIVE_X (either case in the name), else of drive-x in the
// options file, else the removable medium the desktop has mounted, the first by name of several.
TEST(BonusDrive, ALetterIsTheEnvironmentsThenTheOptionsFilesThenTheMediums) {
  testing::TempDir dir;
  const fs::path a = dir / "media/A", b = dir / "media/B", fromEnv = dir / "env",
                 fromFile = dir / "conf";
  for (const auto& folder : {a, b, fromEnv, fromFile}) fs::create_directories(folder);
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, std::string>> env;
    std::map<char, fs::path> driveFolders;
    std::vector<fs::path> media;
    std::optional<fs::path> folder;  // nothing: a drive without a medium
    bool medium;                     // found as a removable medium
  } cases[] = {
      {"nothing", {}, {}, {}, std::nullopt, false},
      {"one medium", {}, {}, {a}, a, true},
      {"two media: the first by name", {}, {}, {b, a}, a, true},
      {"the options file over the medium", {}, {{'E', fromFile}}, {a}, fromFile, false},
      {"another letter's folder leaves the medium", {}, {{'F', fromFile}}, {a}, a, true},
      {"the environment over both",
       {{"ZELMANA_DRIVE_E", fromEnv.string()}},
       {{'E', fromFile}},
       {a},
       fromEnv,
       false},
      {"the environment with a small letter",
       {{"ZELMANA_DRIVE_e", fromEnv.string()}},
       {{'E', fromFile}},
       {a},
       fromEnv,
       false},
      {"an empty variable names nothing",
       {{"ZELMANA_DRIVE_E", ""}},
       {{'E', fromFile}},
       {a},
       fromFile,
       false},
  };
  for (const Case& c : cases) {
    for (const char* drive : {"E", "e"}) {
      SCOPED_TRACE(std::string(c.name) + ", drive " + drive);
      for (const auto& [name, value] : c.env) setenv(name, value.c_str(), 1);
      PlatformOptions o;
      o.saveDir = dir.path();
      o.headless = true;
      o.driveFolders = c.driveFolders;
      o.removableMedia = [&] { return c.media; };
      Platform platform(makeHeadlessBackend(""), o);
      const std::optional<BonusFolder> found = platform.bonusFolder(drive);
      for (const auto& [name, value] : c.env) unsetenv(name);
      ASSERT_EQ(found.has_value(), c.folder.has_value());
      if (!found) continue;
      EXPECT_EQ(found->path, *c.folder);
      EXPECT_EQ(found->medium != 0, c.medium);
      EXPECT_TRUE(platform.onItsMedium(*found));
    }
  }
}

// A medium taken out after the look-up leaves its empty mount point on the system's disk:
// nothing is written there, and the host says that no medium is in the drive.
TEST(BonusCopy, AMediumTakenOutAfterTheLookUpGetsNoCard) {
  testing::TempDir dir;
  fs::create_directories(dir / "medium");
  const std::string result = testing::runOnPrivateTmpfs(
      dir / "medium", 1024, false, [] {},
      [&]() -> std::string {
        CopyFixture f;
        f.h.media = {dir / "medium"};
        f.h.form.BonusDrive = "E";
        f.h.form.BonusFolderFound = f.h.platform.bonusFolder("E");
        if (umount((dir / "medium").c_str()) != 0) return "SKIP: unmount refused";
        f.h.form.おまけファイルコピー("Devil_S_1.dsz", "Devil_S_1.png");
        return "step " + std::to_string(f.h.form.SceneStep) + ", line " + f.line() + ", left [" +
               testing::listFolder(dir / "medium") + "]";
      });
  if (result.rfind("SKIP", 0) == 0) GTEST_SKIP() << result;
  EXPECT_EQ(result, "step 505, line 78, left []");
}

// A failed copy of the list is told once on stderr, with the folder tried and the reason.
TEST(BonusCopy, AFailureIsToldOnceWithTheFolderAndTheReason) {
  struct Case {
    const char* name;
    std::function<void(CopyFixture&)> prepare;
    std::function<std::string(const CopyFixture&)> told;  // "" for nothing
  } cases[] = {
      {"all copied", [](CopyFixture&) {}, [](const CopyFixture&) { return std::string(); }},
      {"no medium", [](CopyFixture& f) { f.h.form.BonusDrive = "Q"; },
       [](const CopyFixture&) {
         return std::string(
             "zelmana: the bonus pictures were not copied: no removable medium for drive Q "
             "(plug one in, or name a folder with ZELMANA_DRIVE_Q or drive-Q in "
             "zelmana.conf)\n");
       }},
      {"the folder is missing",
       [](CopyFixture& f) { f.h.form.BonusDrive = (f.drive / "gone").string(); },
       [](const CopyFixture& f) {
         const std::string folder = (f.drive / "gone").string();
         return "zelmana: the bonus pictures were not all copied to " + folder +
                ": cannot copy to " + folder + "/Devil_S_14.png: No such file or directory\n";
       }},
      {"a card missing from the game",
       [](CopyFixture& f) { fs::remove(f.h.game("graphic/omake/Devil6.dsz")); },
       [](const CopyFixture& f) {
         return "zelmana: the bonus pictures were not all copied to " + f.drive.path().string() +
                ": cannot read " + f.h.game("graphic/omake/Devil6.dsz").string() +
                ": No such file or directory\n";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CopyFixture f;
    c.prepare(f);
    ::testing::internal::CaptureStderr();
    f.copyAll();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.told(f));
  }
}

TEST(BonusCopy, EveryCardOrTheLastFailuresLine) {
  struct Case {
    const char* name;
    std::function<void(CopyFixture&)> prepare;
    int step;
    std::string line;
    std::vector<std::string> missing;  // cards not on the drive afterwards
    std::vector<std::string> kept;     // read-only cards that still hold what they held
  } cases[] = {
      {"all copied", [](CopyFixture&) {}, 501, "", {}},
      {"the destination folder does not exist",
       [](CopyFixture& f) { f.h.form.BonusDrive = (f.drive / "gone/usb").string(); }, 505, "103",
       kCards},
      {"a letter that names no drive", [](CopyFixture& f) { f.h.form.BonusDrive = "Q"; }, 505, "78",
       kCards},
      {"a card missing from the game",
       [](CopyFixture& f) { fs::remove(f.h.game("graphic/omake/Devil6.dsz")); },
       505,
       "104",
       {"Devil6"}},
      {"the cards' folder missing from the game",
       [](CopyFixture& f) { fs::remove_all(f.h.game("graphic/omake")); }, 505, "104", kCards},
      // Failures in the middle of the list: the last card copied is no success.
      {"a read-only card in the middle",
       [](CopyFixture& f) {
         test::writeBytes(f.card("Devil5"), "old");
         chmod(f.card("Devil5").c_str(), 0444);
       },
       505,
       "102",
       {},
       {"Devil5"}},
      // The window keeps the last failure's line.
      {"the first card read-only, the last missing",
       [](CopyFixture& f) {
         test::writeBytes(f.card("Devil_S_1"), "old");
         chmod(f.card("Devil_S_1").c_str(), 0444);
         fs::remove(f.h.game("graphic/omake/Devil_S_14.dsz"));
       },
       505,
       "104",
       {"Devil_S_14"},
       {"Devil_S_1"}},
      {"the first card missing, the last read-only",
       [](CopyFixture& f) {
         fs::remove(f.h.game("graphic/omake/Devil_S_1.dsz"));
         test::writeBytes(f.card("Devil_S_14"), "old");
         chmod(f.card("Devil_S_14").c_str(), 0444);
       },
       505,
       "102",
       {"Devil_S_1"},
       {"Devil_S_14"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CopyFixture f;
    c.prepare(f);
    const std::string line = f.copyAll();
    EXPECT_EQ(f.h.form.SceneStep, c.step);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(f.h.form.InputKey, c.step == 505 ? 0 : 5);
    auto listed = [](const std::vector<std::string>& list, const std::string& card) {
      return std::find(list.begin(), list.end(), card) != list.end();
    };
    for (const auto& card : kCards) {
      if (listed(c.missing, card))
        EXPECT_FALSE(fs::exists(f.card(card))) << card;
      else
        EXPECT_EQ(test::readBytes(f.card(card)), listed(c.kept, card) ? "old" : f.source(card))
            << card;
    }
  }
}

// The drive name comes from a file the player may edit. A NUL byte in it would cut the path the
// system sees short, at a file nobody named (the save file, or any file outside): a name with
// a NUL or another control character is a bad name, line 101, and nothing is deleted or
// written anywhere.
TEST(BonusCopy, ADriveNameWithAControlCharacterIsABadName) {
  testing::TempDir outside;
  testing::writeBytes(outside / "victim", "theirs");
  struct Case {
    const char* name;
    std::function<std::string(CopyFixture&)> drive;
  } cases[] = {
      {"NUL after the save file's name",
       [](CopyFixture&) { return std::string("D_System\0x", 10); }},
      {"NUL after a file outside",
       [&](CopyFixture&) { return (outside / "victim").string() + '\0'; }},
      {"NUL after the save folder's own path",
       [](CopyFixture& f) { return (f.h.save("D_System")).string() + '\0' + "x"; }},
      {"a tab", [](CopyFixture&) { return std::string("E\t"); }},
      {"a lone control character", [](CopyFixture&) { return std::string("\x01"); }},
      {"DEL in a folder path", [&](CopyFixture&) { return (outside / "usb\x7F").string(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CopyFixture f;
    test::writeBytes(f.h.save("D_System"), "saved");
    fs::create_directories(outside / "usb\x7F");
    const std::string saveBefore = testing::listFolder(f.h.saveDir.path());
    f.h.form.BonusDrive = c.drive(f);
    EXPECT_EQ(f.copyAll(), "101");
    EXPECT_EQ(f.h.form.SceneStep, 505);
    EXPECT_EQ(test::readBytes(f.h.save("D_System")), "saved");
    EXPECT_EQ(testing::listFolder(f.h.saveDir.path()), saveBefore);
    EXPECT_EQ(test::readBytes(outside / "victim"), "theirs");
    EXPECT_EQ(testing::listFolder(outside.path()), "usb\x7F victim");
    EXPECT_EQ(testing::listFolder(outside / "usb\x7F"), "");
  }
}

// A card beyond the size of any picture (here a sparse file of 64 MB and one byte) is refused
// at once as a card that cannot be read, line 104; the others are still copied.
TEST(BonusCopy, ACardLargerThanAnyPictureCountsAsUnreadable) {
  CopyFixture f;
  fs::resize_file(f.h.game("graphic/omake/Devil6.dsz"), (uintmax_t(64) << 20) + 1);
  EXPECT_EQ(f.copyAll(), "104");
  EXPECT_EQ(f.h.form.SceneStep, 505);
  EXPECT_FALSE(fs::exists(f.card("Devil6")));
  for (const auto& card : kCards) {
    if (card != "Devil6") {
      EXPECT_EQ(test::readBytes(f.card(card)), f.source(card)) << card;
    }
  }
}

// Failures the machine cannot be made to give on demand: the write fails part-way through the
// first card and every one after it, and no partial card is left.
TEST(BonusCopy, EachErrorClassHasItsLineAndLeavesNoPartialCard) {
  struct Case {
    int err;
    std::string line;
  } cases[] = {{ENOSPC, "80"},  {EDQUOT, "80"},        {EROFS, "79"},
               {EACCES, "79"},  {EIO, "105"},          {ENOMEDIUM, "78"},
               {EINVAL, "101"}, {ENAMETOOLONG, "101"}, {EMLINK, "82"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    CopyFixture f;
    test::writeBytes(f.card("Devil1"), "old");  // deleted before its copy failed
    injectWriteFaultForTesting(c.err, 1000);
    const std::string line = f.copyAll();
    injectWriteFaultForTesting(0);
    EXPECT_EQ(f.h.form.SceneStep, 505);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(testing::listFolder(f.drive.path()), "");
  }
}

// A medium too small for all the cards: those that fit are whole, the rest are absent, and the
// host says the medium is full. A write-protected medium keeps what it held.
TEST(BonusCopy, RealMediaFullOrWriteProtected) {
  struct Case {
    const char* name;
    bool readOnly;
    std::string line;
  } cases[] = {{"full", false, "80"}, {"write-protected", true, "79"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    fs::create_directories(dir / "medium");
    std::string result = testing::runOnPrivateTmpfs(
        dir / "medium", 160, c.readOnly,
        [&] { testing::writeBytes(dir / "medium/Devil1.png", "old"); },
        [&]() -> std::string {
          CopyFixture f(40000);
          f.h.form.BonusDrive = (dir / "medium").string();
          std::string out = "line " + f.copyAll();
          out += ", step " + std::to_string(f.h.form.SceneStep);
          size_t whole = 0;
          std::string partial;
          for (const auto& card : kCards) {
            if (!fs::exists(f.card(card))) continue;
            std::string bytes = testing::readBytes(f.card(card));
            if (bytes == f.source(card))
              ++whole;
            else if (bytes != "old")
              partial += " " + card;
          }
          out += ", partial" + (partial.empty() ? std::string(" none") : partial);
          out += whole == 0              ? ", none whole"
                 : whole < kCards.size() ? ", some whole"
                                         : ", all whole";
          for (const auto& entry : fs::directory_iterator(dir / "medium")) {
            const std::string name = entry.path().stem().string();
            if (entry.path().extension() != ".png" ||
                std::find(kCards.begin(), kCards.end(), name) == kCards.end())
              out += ", stray " + entry.path().filename().string();
          }
          const bool kept = testing::readBytes(f.card("Devil1")) == "old";
          return out + (kept ? ", Devil1 kept" : ", Devil1 replaced");
        });
    if (result.rfind("SKIP", 0) == 0) GTEST_SKIP() << result;
    // The full medium holds a few whole cards; Devil1 was deleted before its own copy, and on a
    // write-protected medium it stays.
    EXPECT_EQ(result, c.readOnly ? "line 79, step 505, partial none, none whole, Devil1 kept"
                                 : "line 80, step 505, partial none, some whole, Devil1 replaced");
  }
}

TEST(BonusCopy, DigitsWithoutBlankOrSign) {
  test::HeadlessForm h;
  for (auto [n, digits] : {std::pair{1, "1"}, {14, "14"}, {0, "0"}, {-7, "-7"}}) {
    h.form.数字変換(n);
    EXPECT_EQ(h.form.DigitText, digits);
  }
}

}  // namespace
}  // namespace zel
