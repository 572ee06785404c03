// Delete, copy, error classes from real failures, and the one-instance lock.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <set>

#include "files_test_util.h"
#include "platform/files.h"

namespace zel {
namespace {

using testing::listFolder;
using testing::readBytes;
using testing::runInChild;
using testing::runOnPrivateTmpfs;
namespace fs = std::filesystem;
using testing::TempDir;
using testing::writeBytes;

// Each error number is paired with the class the file operations report for it. Several numbers
// share a class, such as ENOSPC, EDQUOT and EFBIG all giving kErrDiskFull.
TEST(ErrorClasses, FromErrorNumbers) {
  struct Case {
    int err, code;
  } cases[] = {
      {ENOENT, kErrNotFound},      {ENOTDIR, kErrPathNotFound}, {ENOSPC, kErrDiskFull},
      {EDQUOT, kErrDiskFull},      {EFBIG, kErrDiskFull},       {EROFS, kErrPermission},
      {EACCES, kErrPermission},    {EPERM, kErrPermission},     {ENOMEDIUM, kErrNotReady},
      {ENXIO, kErrNotReady},       {ENODEV, kErrNotReady},      {EIO, kErrDeviceIo},
      {ENAMETOOLONG, kErrBadName}, {EINVAL, kErrBadName},       {EISDIR, kErrAccess},
      {EBUSY, kErrAccess},         {ETXTBSY, kErrAccess},
  };
  // `listed` collects the numbers mapped above, so the second loop can skip them.
  std::set<int> listed;
  for (const auto& c : cases) {
    EXPECT_EQ(errorClassFromErrno(c.err), c.code) << c.err;
    listed.insert(c.err);
  }
  // Every other error number gets a class of its own, never one of the listed ones.
  for (int err = 0; err < 200; ++err) {
    if (listed.count(err)) continue;
    EXPECT_EQ(errorClassFromErrno(err), kErrOtherBase + err) << err;
  }
}

// Bytes of every value, long enough to take several reads.
std::string binaryContent() {
  std::string bytes;
  // For i = 300: 300 * 7 = 2100, 300 / 256 = 1, and 2101 & 0xFF = 53. The i / 256 term shifts the
  // pattern every 256 bytes, so blocks differ. The 200000 bytes need several reads.
  for (int i = 0; i < 200000; ++i) bytes += static_cast<char>((i * 7 + i / 256) & 0xFF);
  return bytes;
}

TEST(CopyFile, CopiesByteForByteAndReplacesTheDestination) {
  TempDir dir;
  const std::string content = binaryContent();
  writeBytes(dir / "Devil1.dsz", content);
  // A read-only source must not make the copy read-only. The second copy below would fail if it
  // did.
  chmod((dir / "Devil1.dsz").c_str(), 0444);  // game data installed read-only
  writeBytes(dir / "Devil1.png", "an older, shorter copy");

  ASSERT_TRUE(copyFile(dir / "Devil1.dsz", dir / "Devil1.png").ok());
  EXPECT_EQ(readBytes(dir / "Devil1.png"), content);
  // The copy is writable, so copying again works.
  ASSERT_TRUE(copyFile(dir / "Devil1.dsz", dir / "Devil1.png").ok());
  EXPECT_EQ(readBytes(dir / "Devil1.png"), content);
  // Only the two names remain: no temporary file is left beside the copy.
  EXPECT_EQ(listFolder(dir.path()), "Devil1.dsz Devil1.png");

  // An empty source gives an empty copy, not a failure.
  writeBytes(dir / "empty.dsz", "");
  ASSERT_TRUE(copyFile(dir / "empty.dsz", dir / "empty.png").ok());
  EXPECT_EQ(readBytes(dir / "empty.png"), "");
}

TEST(CopyFile, FailuresGiveTheirClassAndTouchNothing) {
  TempDir dir;
  writeBytes(dir / "source.dsz", "picture");
  writeBytes(dir / "readonly.png", "keep");
  chmod((dir / "readonly.png").c_str(), 0444);
  // folder.png is a real folder, used below both as destination and as source.
  fs::create_directories(dir / "folder.png");
  struct Case {
    const char* name;
    fs::path from, to;
    int code;
  } cases[] = {
      {"missing source", dir / "missing.dsz", dir / "a.png", kErrNotFound},
      {"missing source folder", dir / "omake/missing.dsz", dir / "a.png", kErrPathNotFound},
      {"missing destination folder", dir / "source.dsz", dir / "drive/a.png", kErrPathNotFound},
      {"destination below a file", dir / "source.dsz", dir / "source.dsz/a.png", kErrPathNotFound},
      {"read-only destination", dir / "source.dsz", dir / "readonly.png", kErrAccess},
      {"destination is a folder", dir / "source.dsz", dir / "folder.png", kErrAccess},
      {"source is a folder", dir / "folder.png", dir / "a.png", kErrAccess},
      {"name too long", dir / "source.dsz", dir / std::string(300, 'x'), kErrBadName},
  };
  // Every failure carries a non-empty message as well as its class.
  for (const auto& c : cases) {
    FileStatus status = copyFile(c.from, c.to);
    EXPECT_EQ(status.code, c.code) << c.name;
    EXPECT_FALSE(status.message.empty()) << c.name;
  }
  EXPECT_EQ(readBytes(dir / "readonly.png"), "keep");
  // The read-only file keeps its bytes, and no a.png or temporary file was created by any case.
  EXPECT_EQ(listFolder(dir.path()), "folder.png readonly.png source.dsz");
}

// Each error is injected during both a copy to a new name and a copy over an existing file.
// Neither may leave a partial file or damage the old one.
TEST(CopyFile, AFailureMidWayLeavesNoPartialCopy) {
  struct Case {
    int err, code;
  } cases[] = {{ENOSPC, kErrDiskFull}, {EIO, kErrDeviceIo}, {ENOMEDIUM, kErrNotReady}};
  for (const auto& c : cases) {
    TempDir dir;
    writeBytes(dir / "Devil_S_1.dsz", binaryContent());
    fs::create_directories(dir / "drive");
    writeBytes(dir / "drive/Devil_S_2.png", "old");

    // The fault is armed with the error and 100000, about half of the 200000-byte source. It is
    // armed again before the second copy, and injectWriteFaultForTesting(0) disarms it so later
    // tests write normally.
    injectWriteFaultForTesting(c.err, 100000);
    FileStatus fresh = copyFile(dir / "Devil_S_1.dsz", dir / "drive/Devil_S_1.png");
    injectWriteFaultForTesting(c.err, 100000);
    FileStatus replacing = copyFile(dir / "Devil_S_1.dsz", dir / "drive/Devil_S_2.png");
    injectWriteFaultForTesting(0);

    EXPECT_EQ(fresh.code, c.code) << c.err;
    EXPECT_EQ(replacing.code, c.code) << c.err;
    // The new name never appears, and Devil_S_2.png keeps its old bytes.
    EXPECT_EQ(listFolder(dir / "drive"), "Devil_S_2.png") << c.err;
    EXPECT_EQ(readBytes(dir / "drive/Devil_S_2.png"), "old") << c.err;
  }
}

TEST(DeleteFile, DeletesOrSaysWhyNot) {
  TempDir dir;
  writeBytes(dir / "D_System", "x");
  writeBytes(dir / "readonly.png", "keep");
  chmod((dir / "readonly.png").c_str(), 0444);
  fs::create_directories(dir / "folder");

  // A successful delete really removes the file.
  EXPECT_TRUE(deleteFile(dir / "D_System").ok());
  EXPECT_FALSE(fs::exists(dir / "D_System"));

  struct Case {
    fs::path file;
    int code;
  } cases[] = {
      {dir / "D_System", kErrNotFound},
      {dir / "missing/D_System", kErrPathNotFound},
      {dir / "readonly.png", kErrAccess},
      {dir / "folder", kErrAccess},
  };
  // Deleting again gives not-found, and a missing folder gives path-not-found. The read-only file
  // and the folder both give kErrAccess, even though the folder holding the read-only file is
  // writable.
  for (const auto& c : cases) EXPECT_EQ(deleteFile(c.file).code, c.code) << c.file;
  // Only the deleted file is gone. The read-only file and the folder survive their refused
  // deletes.
  EXPECT_EQ(listFolder(dir.path()), "folder readonly.png");
}

TEST(SetHidden, SucceedsOnExistingFilesOnly) {
  TempDir dir;
  writeBytes(dir / "temporal.mid", "x");
  EXPECT_TRUE(setHidden(dir / "temporal.mid", true).ok());
  EXPECT_TRUE(setHidden(dir / "temporal.mid", false).ok());
  // Setting and clearing the mark leaves the file's bytes as they were.
  EXPECT_EQ(readBytes(dir / "temporal.mid"), "x");
  // A missing file and a missing folder are told apart, as for the other operations.
  EXPECT_EQ(setHidden(dir / "missing.mid", true).code, kErrNotFound);
  EXPECT_EQ(setHidden(dir / "midi/missing.mid", true).code, kErrPathNotFound);
}

// A NUL byte in a path would make the system see only the part before it: "D_System\0x" is
// the save file. Every operation refuses such a path as a bad name and touches nothing.
TEST(BadNames, APathWithANulByteIsRefusedAndNothingIsTouched) {
  TempDir dir;
  writeBytes(dir / "D_System", "saved");
  writeBytes(dir / "source.dsz", "picture");
  // The explicit length 10 keeps the NUL and the "x" after it. Without them the path would just
  // name D_System.
  const fs::path cut = dir / std::string("D_System\0x", 10);
  const fs::path cutSource = dir / std::string("source.dsz\0x", 12);
  // `bytes` is only the output buffer the read case needs.
  std::string bytes;
  struct Case {
    const char* name;
    std::function<FileStatus()> operation;
  } cases[] = {
      {"delete", [&] { return deleteFile(cut); }},
      {"copy to", [&] { return copyFile(dir / "source.dsz", cut); }},
      {"copy from", [&] { return copyFile(cutSource, dir / "copy.png"); }},
      {"write text", [&] { return writeTextFileAtomic(cut, {"new"}); }},
      {"write output", [&] { return writeOutputFile(cut, "new"); }},
      {"set hidden", [&] { return setHidden(cut, true); }},
      {"clear read-only", [&] { return clearReadOnly(cut); }},
      {"read", [&] { return readWholeFile(cut, 100, bytes); }},
  };
  for (const Case& c : cases) {
    FileStatus status = c.operation();
    EXPECT_EQ(status.code, kErrBadName) << c.name;
    // The message shows the whole name, its NUL written out, on one line.
    const bool named = status.message.find("D_System\\0x") != std::string::npos ||
                       status.message.find("source.dsz\\0x") != std::string::npos;
    EXPECT_TRUE(named) << c.name << ": " << status.message;
    // Besides naming the file, the message contains no raw NUL byte.
    EXPECT_EQ(status.message.find('\0'), std::string::npos) << c.name;
  }
  // The save file and the listing show that no operation reached the shortened name.
  EXPECT_EQ(readBytes(dir / "D_System"), "saved");
  EXPECT_EQ(listFolder(dir.path()), "D_System source.dsz");
}

// NUL, tab, newline, 0x01, 0x1F and 0x7F each make a name bad. The empty name, a blank, a space
// inside a name, full-width letters and '~' do not.
TEST(BadNames, ControlCharactersMakeABadName) {
  struct Case {
    std::string name;
    bool bad;
  } cases[] = {
      {"E", false},      {"", false},     {"/media/usb stick", false},
      {"ＵＳＢ", false}, {"~ok", false},  {std::string("D\0x", 3), true},
      {"\x01", true},    {"E\tx", true},  {"E\n", true},
      {"\x1F", true},    {"E\x7F", true}, {" ", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isBadFileName(c.name), c.bad) << c.name;
}

TEST(CopyFile, ASourceBeyondTheLimitIsRefusedUnread) {
  TempDir dir;
  writeBytes(dir / "fits.dsz", std::string(1000, 'x'));
  writeBytes(dir / "drive.png", "old");
  // A sparse file far beyond the limit: refused by its size, not after reading it.
  writeBytes(dir / "huge.dsz", "");
  // 1u << 20 is 1048576 bytes, far past both limits used below. A sparse file reaches that size
  // without writing data.
  fs::resize_file(dir / "huge.dsz", 1u << 20);

  // A source of exactly the limit is accepted, so the limit is inclusive: 1000 bytes pass at 1000
  // and fail at 999.
  EXPECT_TRUE(copyFile(dir / "fits.dsz", dir / "fits.png", 1000).ok());
  EXPECT_EQ(readBytes(dir / "fits.png"), std::string(1000, 'x'));
  for (const char* source : {"fits.dsz", "huge.dsz"}) {
    FileStatus status = copyFile(dir / source, dir / "drive.png", 999);
    EXPECT_EQ(status.code, kErrAccess) << source;
    // Both a file just over the limit and the huge one are refused with kErrAccess, and the
    // message states the limit.
    EXPECT_NE(status.message.find("larger than 999 bytes"), std::string::npos) << status.message;
  }
  // Refusals leave the existing destination untouched.
  EXPECT_EQ(readBytes(dir / "drive.png"), "old");
  EXPECT_EQ(listFolder(dir.path()), "drive.png fits.dsz fits.png huge.dsz");
}

// The read-only mark comes off a file of the folder, never off what a link there names.
TEST(ClearReadOnly, OnlyARegularFileUnderTheNameItself) {
  TempDir dir;
  fs::create_directories(dir / "elsewhere");
  writeBytes(dir / "elsewhere/target.mid", "theirs");
  chmod((dir / "elsewhere/target.mid").c_str(), 0444);
  writeBytes(dir / "readonly.mid", "ours");
  chmod((dir / "readonly.mid").c_str(), 0444);
  fs::create_symlink(dir / "elsewhere/target.mid", dir / "link.mid");
  fs::create_directories(dir / "folder.mid");
  chmod((dir / "folder.mid").c_str(), 0555);
  ASSERT_EQ(mkfifo((dir / "pipe.mid").c_str(), 0444), 0);
  // lstat reports the entry itself, not what a link names. 0 stands for a name that cannot be
  // looked at.
  auto mode = [](const fs::path& file) {
    struct stat st;
    return lstat(file.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
  };
  struct Case {
    const char* name;
    mode_t after;
    const char* unchanged;  // a file whose mode must stay as it was
  } cases[] = {
      {"readonly.mid", 0644, nullptr},
      {"link.mid", 0, "elsewhere/target.mid"},
      {"folder.mid", 0555, nullptr},
      {"pipe.mid", 0444, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(clearReadOnly(dir / c.name).ok()) << c.name;
    if (c.after != 0) {
      EXPECT_EQ(mode(dir / c.name), c.after) << c.name;
    }
    if (c.unchanged) {
      EXPECT_EQ(mode(dir / c.unchanged), 0444u) << c.name;
    }
  }
  // The link is still a link: clearReadOnly did not replace it with a file.
  EXPECT_TRUE(fs::is_symlink(dir / "link.mid"));
  EXPECT_EQ(clearReadOnly(dir / "missing.mid").code, kErrNotFound);
  // The link then goes as a link; the file it named stays.
  EXPECT_TRUE(deleteFile(dir / "link.mid").ok());
  EXPECT_EQ(readBytes(dir / "elsewhere/target.mid"), "theirs");
  // Makes the folder writable again so it can be emptied at the end.
  chmod((dir / "folder.mid").c_str(), 0755);
}

// A run killed while it wrote left ".NAME.PROCESS.N.tmp" beside NAME. Only those whose process
// is gone, made for that very file, and plain files, are removed.
TEST(AbandonedTemporaryFiles, OnlyThoseOfAProcessThatIsGone) {
  // `gone` is the number of a reaped child, `alive` the parent of this test process, and `self`
  // this process.
  TempDir dir;
  const std::string gone = std::to_string(testing::goneProcess());
  const std::string alive = std::to_string(getppid());
  const std::string self = std::to_string(getpid());
  writeBytes(dir / "D_System", "saved");
  // Both fit the pattern for D_System with a gone process. The counter 17 shows the last part need
  // not be 0.
  const std::vector<std::string> removed = {".D_System." + gone + ".0.tmp",
                                            ".D_System." + gone + ".17.tmp"};
  // Each kept name breaks the pattern in one way: a living process, this very process, another
  // base name, a counter that is not a number, a missing or empty part, an extra suffix, a missing
  // leading dot, a different case, a sign, or the process in the wrong place.
  const std::vector<std::string> kept = {
      ".D_System." + alive + ".0.tmp",    // its process may still be writing
      ".D_System." + self + ".0.tmp",     // this very process
      ".fontcfg.txt." + gone + ".0.tmp",  // another file's (not asked for here)
      ".D_System." + gone + ".x.tmp",
      ".D_System." + gone + ".tmp",
      ".D_System.." + gone + ".0.tmp",
      ".D_System." + gone + ".0.tmp~",
      "D_System." + gone + ".0.tmp",
      ".d_system." + gone + ".0.tmp",
      ".D_System.-" + gone + ".0.tmp",
      ".D_System.0.0.tmp",
      ".D_System.99999999999." + gone + ".tmp",
  };
  for (const auto& name : removed) writeBytes(dir / name, "half");
  for (const auto& name : kept) writeBytes(dir / name, "other");
  // Names that fit but are no file of ours: a folder and a link (to the save file itself).
  fs::create_directories(dir / (".D_System." + gone + ".1.tmp"));
  fs::create_symlink("D_System", dir / (".D_System." + gone + ".2.tmp"));

  // Only temporaries of this exact file are considered, which is why the fontcfg.txt one stays.
  removeAbandonedTemporaryFiles(dir / "D_System");
  for (const auto& name : removed) EXPECT_FALSE(fs::exists(dir / name)) << name;
  for (const auto& name : kept) EXPECT_EQ(readBytes(dir / name), "other") << name;
  // Entries that fit the name but are a folder or a link are left in place. For the link, the save
  // file it names keeps its bytes too.
  EXPECT_TRUE(fs::is_directory(dir / (".D_System." + gone + ".1.tmp")));
  EXPECT_TRUE(fs::is_symlink(dir / (".D_System." + gone + ".2.tmp")));
  EXPECT_EQ(readBytes(dir / "D_System"), "saved");
}

// Classes of the operations that change `dir`, as one line, for the checks below.
std::string classesOfChanges(const fs::path& dir, const fs::path& source) {
  return "write " + std::to_string(writeTextFileAtomic(dir / "kept.txt", {"new"}).code) +
         ", copy " + std::to_string(copyFile(source, dir / "Devil1.png").code) + ", delete " +
         std::to_string(deleteFile(dir / "kept.txt").code) + ", kept " +
         readBytes(dir / "kept.txt") + ", files " + listFolder(dir);
}

TEST(RealFailures, AFullMediumIsDiskFull) {
  TempDir dir;
  fs::create_directories(dir / "medium");
  writeBytes(dir / "big.dsz", binaryContent());
  std::string result = runOnPrivateTmpfs(
      dir / "medium", 64, false, [&] { writeBytes(dir / "medium/kept.txt", "old"); },
      [&] {
        std::vector<std::string> lines(20000, "a line of text that fills the medium");
        return "write " + std::to_string(writeTextFileAtomic(dir / "medium/kept.txt", lines).code) +
               ", copy " +
               std::to_string(copyFile(dir / "big.dsz", dir / "medium/Devil1.png").code) +
               ", kept " + readBytes(dir / "medium/kept.txt") + ", files " +
               listFolder(dir / "medium");
      });
  // A system that refuses the private mount skips the test rather than failing it.
  if (result.rfind("SKIP", 0) == 0) GTEST_SKIP() << result;
  // Both changes give the same class. kept.txt still reads "old", and nothing else is left on the
  // medium.
  EXPECT_EQ(result, "write 61, copy 61, kept old, files kept.txt");
}

// Here prepare writes kept.txt, and then the medium is remounted read-only before body runs.
TEST(RealFailures, AReadOnlyMediumIsPermissionDenied) {
  TempDir dir;
  fs::create_directories(dir / "medium");
  writeBytes(dir / "source.dsz", "picture");
  std::string result = runOnPrivateTmpfs(
      dir / "medium", 64, true, [&] { writeBytes(dir / "medium/kept.txt", "old"); },
      [&] { return classesOfChanges(dir / "medium", dir / "source.dsz"); });
  if (result.rfind("SKIP", 0) == 0) GTEST_SKIP() << result;
  EXPECT_EQ(result, "write 70, copy 70, delete 70, kept old, files kept.txt");
}

// The folder is locked only inside the child. Root ignores folder permissions, so under root the
// child becomes user and group 65534 instead.
TEST(RealFailures, AFolderWeMayNotWriteIsPermissionDenied) {
  TempDir dir;
  fs::create_directories(dir / "locked");
  writeBytes(dir / "locked/kept.txt", "old");
  writeBytes(dir / "source.dsz", "picture");
  std::string result = runInChild([&]() -> std::string {
    if (geteuid() == 0) {
      // Root may write anywhere: act as an ordinary user.
      if (setgid(65534) != 0 || setuid(65534) != 0) return "SKIP: cannot drop root rights";
    } else {
      chmod((dir / "locked").c_str(), 0555);
    }
    return classesOfChanges(dir / "locked", dir / "source.dsz");
  });
  if (result.rfind("SKIP", 0) == 0) GTEST_SKIP() << result;
  EXPECT_EQ(result, "write 70, copy 70, delete 70, kept old, files kept.txt");
}

TEST(InstanceLock, ASecondInstanceFailsUntilTheFirstEndsEvenByACrash) {
  TempDir dir;
  const fs::path saveDir = dir / "save/zelmana";  // created on demand
  // The pipe makes the parent wait until the child has tried the lock, so the checks below never
  // race its acquisition.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  if (holder == 0) {
    std::string error;
    auto lock = InstanceLock::acquire(saveDir, &error);
    (void)!write(ready[1], lock ? "1" : "0", 1);
    // The child keeps holding the lock while it waits.
    pause();  // until killed
    _exit(0);
  }
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  close(ready[0]);
  close(ready[1]);
  ASSERT_EQ(answer, '1');

  std::string error;
  // While the child lives, acquiring fails. The reason says "already running", names the holder's
  // process number, and stays on one line.
  EXPECT_FALSE(InstanceLock::acquire(saveDir, &error));
  EXPECT_NE(error.find("already running"), std::string::npos) << error;
  EXPECT_NE(error.find(std::to_string(holder)), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;

  // SIGKILL runs no cleanup in the child, yet the lock is free afterwards: ending the process is
  // enough to release it.
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  error.clear();
  EXPECT_TRUE(InstanceLock::acquire(saveDir, &error)) << error;
}

TEST(InstanceLock, HeldUntilReleased) {
  TempDir dir;
  // Each try runs in a fresh child, so it competes with this process as a second instance would.
  auto otherProcessGetsIt = [&] {
    return runInChild([&] {
      std::string error;
      return InstanceLock::acquire(dir.path(), &error) ? std::string("acquired") : error;
    });
  };
  std::string error;
  auto lock = InstanceLock::acquire(dir.path(), &error);
  ASSERT_TRUE(lock) << error;
  EXPECT_NE(otherProcessGetsIt().find("already running"), std::string::npos);

  // Moving the lock out and resetting the emptied holder keeps it held. Only destroying the object
  // moved into releases it.
  auto moved = std::move(*lock);
  lock.reset();
  EXPECT_NE(otherProcessGetsIt().find("already running"), std::string::npos);
  { InstanceLock released = std::move(moved); }
  EXPECT_EQ(otherProcessGetsIt(), "acquired");
}

TEST(InstanceLock, ASaveFolderThatCannotBeMadeIsAReason) {
  TempDir dir;
  writeBytes(dir / "file", "x");
  std::string error;
  // The save folder cannot be created below a regular file. acquire fails and names the save
  // folder as the reason.
  EXPECT_FALSE(InstanceLock::acquire(dir / "file/save", &error));
  EXPECT_NE(error.find("save folder"), std::string::npos) << error;
}

}  // namespace
}  // namespace zel
