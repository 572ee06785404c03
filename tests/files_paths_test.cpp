// Mapping game paths to host paths.
#include <gtest/gtest.h>

#include "files_test_util.h"
#include "platform/files.h"

namespace zel {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::writeBytes;

// Same.txt and same.txt both exist, so the cases can tell exact matches from case-folded ones.
class GamePaths : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root / "graphic/Event");
    fs::create_directories(root / "font");
    fs::create_directories(root / "Midi");
    writeBytes(root / "graphic/Event/Title.DSJ", "x");
    writeBytes(root / "D_System", "x");
    writeBytes(root / "font/font", "x");
    writeBytes(root / "font/word_t", "x");
    writeBytes(root / "ＡＢＣ.txt", "x");
    writeBytes(root / "Été.txt", "x");
    writeBytes(root / "Same.txt", "x");
    writeBytes(root / "same.txt", "x");
  }
  TempDir root;
};

// The game side may use backslashes, any case, doubled separators, "." components and a trailing
// dot. Each maps to the file's real name on disk.
TEST_F(GamePaths, MapToExistingFilesWhateverTheCase) {
  struct Case {
    const char* game;
    const char* host;  // relative to the root
  } cases[] = {
      {"graphic\\event\\title.dsj", "graphic/Event/Title.DSJ"},
      {"GRAPHIC\\EVENT\\TITLE.DSJ", "graphic/Event/Title.DSJ"},
      {"graphic/Event/Title.DSJ", "graphic/Event/Title.DSJ"},
      {"graphic\\\\event\\.\\title.dsj", "graphic/Event/Title.DSJ"},
      {"D_System.", "D_System"},
      {"d_system.", "D_System"},
      {"font\\font.", "font/font"},
      {"FONT\\WORD_T.", "font/word_t"},
      {"ａｂｃ.TXT", "ＡＢＣ.txt"},  // full-width letters fold too
      {"été.txt", "Été.txt"},
      {"same.txt", "same.txt"},  // the exact name wins
      {"Same.txt", "Same.txt"},
      {"SAME.TXT", "Same.txt"},  // several matches: the first in byte order
  };
  // Every path must map, and to the real name of the file, not to the name as written.
  for (const auto& c : cases) {
    auto mapped = mapGamePath(root.path(), c.game);
    ASSERT_TRUE(mapped) << c.game;
    EXPECT_EQ(*mapped, root / c.host) << c.game;
  }
}

// The ends of the letters that fold ('A', 'Z', 'a', 'z') fold; their neighbours just outside
// ('@' before 'A', '[' after 'Z', '`' before 'a', '{' after 'z') stay themselves.
TEST_F(GamePaths, OnlyLettersFoldEndsOfTheRangeIncluded) {
  // These names sit beside each case's input so that a wrong fold would find a match.
  for (const char* name : {"Az.txt", "zA.txt", "@a.txt", "[b.txt", "`c.txt", "{d.txt"})
    writeBytes(root / name, "x");
  struct Case {
    const char* game;
    const char* host;  // relative to the root; as written when nothing matches
  } cases[] = {
      {"aZ.txt", "Az.txt"}, {"AZ.TXT", "Az.txt"}, {"Za.txt", "zA.txt"}, {"`A.txt", "`A.txt"},
      {"{B.txt", "{B.txt"}, {"@C.txt", "@C.txt"}, {"[D.txt", "[D.txt"},
  };
  // Folded letters find their file, while the unmatched names come back exactly as written.
  for (const auto& c : cases) {
    auto mapped = mapGamePath(root.path(), c.game);
    ASSERT_TRUE(mapped) << c.game;
    EXPECT_EQ(*mapped, root / c.host) << c.game;
  }
}

// Existing folders are matched case-insensitively (midi to Midi). Missing folders and files keep
// the spelling given, at any depth.
TEST_F(GamePaths, NewFilesMapIntoExistingFoldersAsWritten) {
  struct Case {
    const char* game;
    const char* host;
  } cases[] = {
      {"midi\\temporal.mid", "Midi/temporal.mid"},
      {"fontcfg.txt", "fontcfg.txt"},
      {"Graphic\\NoSuch\\Deeper\\File.TXT", "graphic/NoSuch/Deeper/File.TXT"},
  };
  for (const auto& c : cases) {
    auto mapped = mapGamePath(root.path(), c.game);
    ASSERT_TRUE(mapped) << c.game;
    EXPECT_EQ(*mapped, root / c.host) << c.game;
  }
}

TEST_F(GamePaths, AFileJustWrittenIsFoundAtOnce) {
  // With no matching file yet, the path is the name as written.
  ASSERT_EQ(*mapGamePath(root.path(), "midi\\fresh.mid"), root / "Midi/fresh.mid");
  writeBytes(root / "Midi/Fresh.MID", "x");
  // The second lookup finds Fresh.MID, written after the first lookup, so the earlier answer is
  // not reused.
  EXPECT_EQ(*mapGamePath(root.path(), "midi\\fresh.mid"), root / "Midi/Fresh.MID");
}

TEST_F(GamePaths, PathsThatLeaveTheRootHaveNoHostPath) {
  // The explicit length 13 keeps the NUL inside the name.
  const std::string withNul("graphic\0title", 13);
  // None of these yields a host path. The list covers parent steps (even "graphic\..\font\font.",
  // which comes back inside), absolute paths, drive letters with or without a separator, a "..."
  // component, the empty path, "." and a lone separator.
  const char* cases[] = {"..\\secret",
                         "graphic\\..\\..\\secret",
                         "graphic\\..\\font\\font.",
                         "\\etc\\passwd",
                         "/etc/passwd",
                         "C:\\x.txt",
                         "C:x.txt",
                         "graphic\\...\\x",
                         "",
                         ".",
                         "\\"};
  for (const char* game : cases) {
    EXPECT_FALSE(mapGamePath(root.path(), game)) << game;
  }
  EXPECT_FALSE(mapGamePath(root.path(), withNul));
}

}  // namespace
}  // namespace zel
