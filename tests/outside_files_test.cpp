// Files the program finds in the game and save folders may be anything: a pipe, a link to a
// device, a folder, a sparse file of gigabytes, a link planted under the lock's name. Each is
// refused at once with one line, and nothing is overwritten through a link.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/form.h"
#include "app/glyph_file.h"
#include "files_test_util.h"
#include "platform/audio.h"
#include "platform/files.h"
#include "platform/surface.h"

namespace zel {
namespace {

using namespace zel::testing;

// What a hostile folder may hold in place of a file.
enum class Kind { Pipe, DeviceLink, Folder, OneByteTooLarge };

// Gives each Kind a readable label for the SCOPED_TRACE messages, so a failure names what was
// planted.
const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::Pipe:
      return "pipe";
    case Kind::DeviceLink:
      return "link to /dev/zero";
    case Kind::Folder:
      return "folder";
    case Kind::OneByteTooLarge:
      return "sparse file one byte over the limit";
  }
  return "";
}

// Creates the given Kind at `file`. `limit` matters only for OneByteTooLarge: truncate grows an
// empty file to limit + 1 bytes without writing data, so a limit of 1u << 20 yields a sparse file
// of 1048577 bytes. An ASSERT failing here returns from plant only, and the test goes on.
void plant(const fs::path& file, Kind kind, uintmax_t limit) {
  switch (kind) {
    case Kind::Pipe:
      // Opening a FIFO for reading blocks until some process opens it for writing, so a reader
      // that opens it plainly would wait forever.
      ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
      break;
    case Kind::DeviceLink:
      // /dev/zero never ends, so a reader that trusts the size it reports or reads until end of
      // file keeps going.
      fs::create_symlink("/dev/zero", file);
      break;
    case Kind::Folder:
      fs::create_directory(file);
      break;
    case Kind::OneByteTooLarge:
      writeBytes(file, "");
      ASSERT_EQ(truncate(file.c_str(), off_t(limit + 1)), 0);
      break;
  }
}

// One reading routine under test. `limit` is the size cap that routine enforces, which plant uses
// to make a file exactly one byte over it.
struct Reader {
  const char* name;
  uintmax_t limit;
  // "read" or the reason it refused; run in a child that a hang or a huge allocation kills.
  std::function<std::string(const fs::path&)> read;
};

// Maps a FileStatus to the string the children return: "read" on success, otherwise its message.
std::string reason(const FileStatus& status) {
  return status.ok() ? "read" : status.message;
}

// For every pairing of reader and planted kind, the reader runs in a child process in a fresh
// folder. It must refuse rather than read, must not be killed, must report on one line, and must
// name the file, except for the audio readers that only report "not played".
TEST(OutsideFiles, EveryReaderRefusesWhatIsNotARegularFileOfItsSizeAtOnce) {
  // Each limit must match the cap the reader applies itself: whole file is given 1u << 20
  // explicitly, settings and glyph files share kMaxSettingsFileBytes, pictures and sounds 64 MiB,
  // music 8 MiB.
  const std::vector<Reader> readers = {
      {"whole file", 1u << 20,
       [](const fs::path& f) {
         std::string bytes;
         return reason(readWholeFile(f, 1u << 20, bytes));
       }},
      {"settings text", kMaxSettingsFileBytes,
       [](const fs::path& f) { return reason(TextReader().open(f)); }},
      {"glyph file", kMaxSettingsFileBytes,
       [](const fs::path& f) {
         GlyphFile glyphs = readGlyphFile(f);
         return glyphs.problems.empty() ? "read" : glyphs.problems[0];
       }},
      {"picture", 64u << 20,
       [](const fs::path& f) {
         Surface s;
         PictureResult r = s.loadPicture(f);
         return r.ok ? "read" : r.error;
       }},
      {"sound", 64u << 20,
       [](const fs::path& f) {
         AudioOptions options;
         // A path that does not exist leaves the Audio without a SoundFont, which effects do not
         // need.
         options.soundfont = "/nonexistent.sf2";  // effects play without a SoundFont
         Audio audio(options, [](std::string_view) { return std::nullopt; });
         return audio.playSound(f) ? "read" : "not played";
       }},
      {"music", 8u << 20,
       [](const fs::path& f) {
         AudioOptions options;
         options.soundFontWaitMs = -1;
         Audio audio(options, [](std::string_view) { return std::nullopt; });
         // A return of 0 from sendCommand counts as the file being read; any other value is
         // reported as not played.
         int error = audio.sendCommand("open \"" + f.string() + "\" alias bgm", nullptr);
         return error == 0 ? "read" : "not played";
       }},
  };
  for (const Reader& reader : readers) {
    for (Kind kind : {Kind::Pipe, Kind::DeviceLink, Kind::Folder, Kind::OneByteTooLarge}) {
      SCOPED_TRACE(std::string(reader.name) + ", " + kindName(kind));
      // A fresh TempDir for each pairing, so the pipe, link or folder planted for one pairing
      // never meets the next.
      TempDir dir;
      const fs::path file = dir / "file.dsg";
      plant(file, kind, reader.limit);
      // The lambda runs in the child and its string comes back; a result holding "child died"
      // fails below, so a reader killed by the alarm or by the memory limit counts as a failure.
      std::string result = runInChild([&] {
        // SIGALRM's default action ends the process, so a reader still blocked after 20 seconds
        // dies.
        alarm(20);  // a reader that waits on the pipe dies here
        // 1u << 30 caps the child's address space at 1 GiB, so an attempt to hold /dev/zero's
        // endless data fails its allocation instead of filling the machine.
        struct rlimit memory = {1u << 30, 1u << 30};
        setrlimit(RLIMIT_AS, &memory);  // and one that reads the device runs out
        return reader.read(file);
      });
      EXPECT_NE(result, "read");
      EXPECT_EQ(result.find("child died"), std::string::npos) << result;
      // A single line: no newline anywhere in the message.
      EXPECT_EQ(result.find('\n'), std::string::npos) << result;
      if (result != "not played") {
        EXPECT_NE(result.find(file.string()), std::string::npos) << result;
      }
    }
  }
}

// A link that leads to a regular file is followed and read. The file holds 5 bytes, "2,2\r\n", so
// a limit of 5 reads it and a limit of 4 refuses it.
TEST(OutsideFiles, ALinkToARegularFileIsRead) {
  TempDir dir;
  writeBytes(dir / "real", "2,2\r\n");
  fs::create_symlink(dir / "real", dir / "link");
  std::string bytes;
  EXPECT_TRUE(readWholeFile(dir / "link", 100, bytes).ok());
  EXPECT_EQ(bytes, "2,2\r\n");
  // At the limit exactly is still read.
  EXPECT_TRUE(readWholeFile(dir / "link", 5, bytes).ok());
  FileStatus over = readWholeFile(dir / "link", 4, bytes);
  EXPECT_FALSE(over.ok());
  EXPECT_NE(over.message.find("larger than 4 bytes"), std::string::npos) << over.message;
  // bytes held the 5 bytes from the previous call; a refusal leaves it empty rather than partly
  // filled.
  EXPECT_TRUE(bytes.empty());
}

TEST(OutsideFiles, ARefusedSettingsFileIsNotFoundAndStartUpGoesOn) {
  // Not a missing file: the player is told once which file was refused and why.
  TempDir dir;
  // A FIFO under the settings file's name: opening it must not block, and it must not be taken for
  // a missing file.
  ASSERT_EQ(mkfifo((dir / "D_System").c_str(), 0644), 0);
  FileStatus status = TextReader().open(dir / "D_System");
  EXPECT_NE(status.code, kErrNotFound);
  EXPECT_NE(status.message.find("not a regular file"), std::string::npos) << status.message;
}

// Two damaged SoundFonts, the real file cut to its first 5000 bytes and a short text, are each
// loaded in a child with stderr captured. Exactly one line must come out, and it must say the file
// cannot be read.
TEST(OutsideFiles, ADamagedSoundFontIsOneLine) {
  // FluidSynth's loaders complain through GLib's log; the player sees the program's line only.
  const fs::path timgm6mb = "/usr/share/sounds/sf2/TimGM6mb.sf2";
  if (!fs::exists(timgm6mb)) GTEST_SKIP() << "TimGM6mb not installed";
  TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"cut short", readBytes(timgm6mb).substr(0, 5000)},
      {"text", "wait 10\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(dir / "bad.sf2", c.bytes);
    std::string result = runInChild([&] {
      AudioOptions options;
      options.soundfont = (dir / "bad.sf2").string();
      options.soundFontWaitMs = -1;
      ::testing::internal::CaptureStderr();
      {
        Audio audio(options, [](std::string_view) { return std::nullopt; });
      }
      return ::testing::internal::GetCapturedStderr();
    });
    EXPECT_EQ(std::count(result.begin(), result.end(), '\n'), 1) << result;
    EXPECT_NE(result.find("bad.sf2 cannot be read"), std::string::npos) << result;
  }
}

// ---- Files written ----

TEST(OutputFiles, WrittenWholeOrNotAtAllWithTheReasonOnce) {
  // writeOutputFile writes "new" to each target. A new file, an existing file and a link succeed;
  // the link stays a link and its target receives the bytes. Each failure gives one message that
  // starts with "cannot save " and ends with the system's reason.
  TempDir dir;
  writeBytes(dir / "old.png", "old");
  writeBytes(dir / "target.png", "old");
  // The link's target is relative, so it resolves inside dir.
  fs::create_symlink("target.png", dir / "link.png");
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0644), 0);
  struct Case {
    fs::path file;
    const char* want;  // "written" or the end of the message
  };
  // For a write-only open of a FIFO that has no reader, a non-blocking open fails with ENXIO ("No
  // such device or address") instead of waiting.
  const std::vector<Case> cases = {
      {dir / "new.png", "written"},
      {dir / "old.png", "written"},
      {dir / "link.png", "written"},
      {"/dev/full", ": No space left on device"},
      {dir / "pipe", ": No such device or address"},  // nobody reads it: no waiting
      {dir / "none/a.png", ": No such file or directory"},
      {dir.path(), ": Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string());
    std::string result = runInChild([&] {
      // If opening the pipe did block, the alarm ends the child after 20 seconds and the case
      // fails.
      alarm(20);
      FileStatus status = writeOutputFile(c.file, "new", "cannot save");
      return status.ok() ? std::string("written") : status.message;
    });
    const std::string want = c.want;
    if (want == "written") {
      EXPECT_EQ(result, "written");
      continue;
    }
    EXPECT_EQ(result.rfind("cannot save ", 0), 0u) << result;
    // std::min keeps substr's start at or above 0 when the message is shorter than the expected
    // ending, so a short message fails the comparison instead of throwing.
    EXPECT_EQ(result.substr(result.size() - std::min(result.size(), want.size())), want);
  }
  EXPECT_EQ(readBytes(dir / "new.png"), "new");
  EXPECT_EQ(readBytes(dir / "old.png"), "new");
  EXPECT_TRUE(fs::is_symlink(dir / "link.png"));
  EXPECT_EQ(readBytes(dir / "target.png"), "new");
  // The folder holds exactly these five names, so no write, successful or failed, left a temporary
  // file behind.
  EXPECT_EQ(listFolder(dir.path()), "link.png new.png old.png pipe target.png");
}

TEST(OutputFiles, ASaveFileLinkedToADeviceIsNotReplaced) {
  // The link would otherwise lead the replacement to the device's own name.
  TempDir dir;
  fs::create_symlink("/dev/null", dir / "D_System");
  FileStatus status = writeTextFileAtomic(dir / "D_System", {"  "});
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.message.find("not a regular file"), std::string::npos) << status.message;
  struct stat st;
  ASSERT_EQ(stat("/dev/null", &st), 0);
  // /dev/null must still be a character device afterwards, not a regular file put in its place.
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// ---- The lock ----

TEST(InstanceLockFile, AnythingButItsOwnFileIsRefusedAndNothingIsWrittenThroughIt) {
  // The save file's bytes, compared after each case to show that nothing was written through the
  // lock.
  const std::string saved = " \"\r\n !\r\n  \r\n";
  struct Case {
    const char* name;
    std::function<void(const fs::path& save)> plant;
  };
  // A hard link is a regular file with its own name, so only comparing it with the save file can
  // catch it. The dangling link names fontcfg.txt, which must still not exist afterwards.
  const std::vector<Case> cases = {
      {"link to the save file",
       [](const fs::path& d) { fs::create_symlink("D_System", d / ".zelmana.lock"); }},
      {"link to nothing yet",
       [](const fs::path& d) { fs::create_symlink("fontcfg.txt", d / ".zelmana.lock"); }},
      {"second name of the save file",
       [](const fs::path& d) { fs::create_hard_link(d / "D_System", d / ".zelmana.lock"); }},
      {"pipe", [](const fs::path& d) { mkfifo((d / ".zelmana.lock").c_str(), 0644); }},
      {"folder", [](const fs::path& d) { fs::create_directory(d / ".zelmana.lock"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeBytes(dir / "D_System", saved);
    c.plant(dir.path());
    std::string result = runInChild([&] {
      alarm(20);
      std::string error;
      // "acquired" holds no ".zelmana.lock", so a lock taken in any of these cases fails the check
      // below.
      return InstanceLock::acquire(dir.path(), &error) ? std::string("acquired") : error;
    });
    EXPECT_NE(result.find(".zelmana.lock"), std::string::npos) << result;
    EXPECT_EQ(result.find('\n'), std::string::npos) << result;
    EXPECT_EQ(readBytes(dir / "D_System"), saved);
    EXPECT_FALSE(fs::exists(dir / "fontcfg.txt"));
  }
}

// Each way a save folder can be unusable, with the cause named. A folder that can be read but
// takes no file is played from without saving.
TEST(InstanceLockFile, ASaveFolderThatTakesNoFileNamesItsCause) {
  // readOnlyMedium mounts the medium read-only, prepare fills it first, saveDir gives the folder
  // to lock, and asNobody makes the child give up root before trying.
  struct Case {
    const char* name;
    bool readOnlyMedium;
    std::function<void(const fs::path& medium)> prepare;
    std::function<fs::path(const fs::path& medium)> saveDir;
    bool asNobody;
    const char* want;  // "saves not kept: CAUSE" or "refused: CAUSE"
  };
  const auto save = [](const fs::path& m) { return m / "save"; };
  const auto makeSave = [](const fs::path& m) {
    fs::create_directory(m / "save");
    writeBytes(m / "save/D_System", " \"\r\n !\r\n  \r\n");
  };
  const std::vector<Case> cases = {
      {"read-only medium", true, makeSave, save, false, "saves not kept: Read-only file system"},
      {"read-only medium, folder missing", true, [](const fs::path&) {}, save, false,
       "refused: Read-only file system"},
      {"no file left on the medium", false, makeSave, save, false,
       "saves not kept: No space left on device"},
      {"no permission", false,
       [&](const fs::path& m) {
         makeSave(m);
         // 0555 takes away write rights for everyone, which root ignores; that is why this case
         // acts as another user.
         chmod((m / "save").c_str(), 0555);
       },
       save, true, "saves not kept: Permission denied"},
      {"below a file", false, [](const fs::path& m) { writeBytes(m / "file", "x"); },
       [](const fs::path& m) { return m / "file/save"; }, false,
       "refused: a part of the path is a file"},
      {"name too long", false, [](const fs::path&) {},
       [](const fs::path& m) { return m / std::string(300, 'n'); }, false,
       "refused: File name too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // Gives others read and search rights on the temporary folder, so the child that has given up
    // root can still reach the save folder below it.
    chmod(dir.path().c_str(), 0755);
    // The medium holds its root, the save folder and the save file, and no other file.
    std::string result = runOnPrivateTmpfs(
        dir.path(), 64, c.readOnlyMedium, [&] { c.prepare(dir.path()); },
        [&]() -> std::string {
          // The string returned starts with refused, kept or saves not kept, followed by the error
          // text, and the comparison below goes by that prefix.
          if (c.asNobody) {
            // Root may write anywhere: act as an ordinary user.
            if (geteuid() != 0) return "SKIP: needs root to act as another user";
            if (setgid(65534) != 0 || setuid(65534) != 0) return "SKIP: cannot drop root rights";
          }
          std::string error;
          auto lock = InstanceLock::acquire(c.saveDir(dir.path()), &error);
          if (!lock) return "refused: " + error;
          if (lock->savesKept()) return "kept: " + error;
          // Any change to the save file's bytes appends " (save file changed)", which the check
          // for "changed" below rejects.
          const bool saveKept = readBytes(dir / "save/D_System") == " \"\r\n !\r\n  \r\n";
          return "saves not kept: " + error + (saveKept ? "" : " (save file changed)");
        },
        "nr_inodes=3");
    // A case that cannot run here, for want of root, is printed and skipped rather than failed.
    if (result.rfind("SKIP", 0) == 0) {
      std::cout << c.name << ": " << result << "\n";
      continue;
    }
    const std::string want = c.want;
    // The part before the first ':' must match, for example "saves not kept"; the cause after ": "
    // must then appear somewhere in the result, for example "Read-only file system".
    EXPECT_EQ(result.substr(0, result.find(':')), want.substr(0, want.find(':'))) << result;
    EXPECT_NE(result.find(want.substr(want.find(':') + 2)), std::string::npos) << result;
    EXPECT_EQ(result.find('\n'), std::string::npos) << result;
    EXPECT_EQ(result.find("changed"), std::string::npos) << result;
    if (want.rfind("saves not kept", 0) == 0) {
      // Every case that plays on without saving must mention --save-dir.
      EXPECT_NE(result.find("--save-dir"), std::string::npos) << result;
    }
  }
}

// With savesKept false, writing the settings and the font settings must print nothing on stderr
// and must create no file at all in the save folder.
TEST(InstanceLockFile, PlayingWithoutSavesWritesNothingAndSaysNothingMore) {
  TempDir game, save;
  PlatformOptions options;
  options.gameDir = game.path();
  options.saveDir = save.path();
  options.headless = true;
  options.savesKept = false;
  Platform platform(makeHeadlessBackend(""), options);
  Form form(platform);
  ::testing::internal::CaptureStderr();
  form.SpeedClass = 1;
  form.設定ファイル書き込み();
  form.フォント設定書き込み();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  // An empty listing: neither write left a file behind, whether temporary or final.
  EXPECT_EQ(listFolder(save.path()), "");
}

}  // namespace
}  // namespace zel
