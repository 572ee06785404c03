// The Windows files: the Win32 error classes, saves that are whole or not at all, read-only
// files and links left alone, the instance lock, and names outside the system's code page.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/files.h"
#include "platform/files_win32.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder; its name has Japanese characters and a
// blank, as a player's folders may.
class WinTempDir {
 public:
  // Each folder name joins the process id and a counter shared by every instance, so two folders
  // in one run, or in two test processes at once, never collide: in process 1234 the second folder
  // ends in "1234-1".
  WinTempDir() {
    wchar_t base[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, base);
    path_ = fs::path(base) / (L"zelmana テスト " + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(counter_++));
    fs::create_directories(path_);
  }
  // Every attribute is cleared first because the read-only files some tests leave would make
  // remove_all fail; the error_code overloads put failures into ec instead of throwing from the
  // destructor.
  ~WinTempDir() {
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(path_, ec))
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

// Binary mode keeps the CRLF pairs exactly as written, so the tests can compare raw bytes.
std::string readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& file, const std::string& bytes) {
  // The temporary stream is flushed and closed at the end of this statement, before the caller
  // touches the file.
  std::ofstream(file, std::ios::binary) << bytes;
}

// Counts only the direct entries of dir; the tests use it to prove that no temporary or extra file
// was left behind.
int entriesIn(const fs::path& dir) {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++n;
  return n;
}

// Several codes share one class, such as both disk-full codes or access denied and sharing
// violation; a code with no class of its own comes back offset by kErrOtherBase, so the code
// itself is still recoverable.
TEST(Win32ErrorClasses, EachErrorHasItsClass) {
  struct Case {
    unsigned long code;
    int errorClass;
  } cases[] = {
      {ERROR_INVALID_NAME, kErrBadName},
      {ERROR_FILE_NOT_FOUND, kErrNotFound},
      {ERROR_PATH_NOT_FOUND, kErrPathNotFound},
      {ERROR_WRITE_PROTECT, kErrPermission},
      {ERROR_NOT_READY, kErrNotReady},
      {ERROR_DISK_FULL, kErrDiskFull},
      {ERROR_HANDLE_DISK_FULL, kErrDiskFull},
      {ERROR_ACCESS_DENIED, kErrAccess},
      {ERROR_SHARING_VIOLATION, kErrAccess},
      {ERROR_CRC, kErrDeviceIo},
      {ERROR_GEN_FAILURE, kErrDeviceIo},
      {ERROR_NOT_ENOUGH_MEMORY, kErrOtherBase + ERROR_NOT_ENOUGH_MEMORY},
      {ERROR_BAD_NET_NAME, kErrOtherBase + ERROR_BAD_NET_NAME},
  };
  // Streaming c.code names the row that failed.
  for (const Case& c : cases) EXPECT_EQ(errorClassFromWin32(c.code), c.errorClass) << c.code;
}

TEST(Win32Files, SavesAreWholeOrNotAtAll) {
  WinTempDir dir;
  const fs::path file = dir.path() / L"fontcfg.txt";
  // Each line, the last one included, ends in CRLF, and the trailing blank of "1 " is kept.
  ASSERT_TRUE(writeTextFileAtomic(file, {"第1巻", "1 "}).ok());
  EXPECT_EQ(readBytes(file), "\x91\xE6\x31\x8A\xAA\r\n1 \r\n");

  // A medium that fills up halfway: the old file stays as it was, and no temporary file is
  // left beside it.
  injectWriteFaultForTesting(ENOSPC, 3);
  // The write hits the injected ENOSPC and must report it as kErrDiskFull.
  FileStatus status = writeTextFileAtomic(file, {"a longer text that does not fit"});
  // Disarmed at once so that no later write in this or any other test meets the fault.
  injectWriteFaultForTesting(0);
  EXPECT_EQ(status.code, kErrDiskFull) << status.message;
  EXPECT_EQ(readBytes(file), "\x91\xE6\x31\x8A\xAA\r\n1 \r\n");
  // Only the target remains; a leftover temporary file would make this 2.
  EXPECT_EQ(entriesIn(dir.path()), 1);

  std::string back;
  // The 1 MiB limit is far above the file's size; TextReader turns the bytes back into the UTF-8
  // line that was saved.
  ASSERT_TRUE(readWholeFile(file, 1 << 20, back).ok());
  TextReader reader;
  reader.openBytes(back);
  std::string line;
  ASSERT_TRUE(reader.readLine(line));
  EXPECT_EQ(line, "第1巻");
}

TEST(Win32Files, ReadOnlyFilesAndFoldersAreLeftAlone) {
  WinTempDir dir;
  const fs::path source = dir.path() / L"Devil_S_1.dsz";
  const fs::path card = dir.path() / L"Devil_S_1.png";
  writeBytes(source, "new picture");
  writeBytes(card, "old picture");
  // The destructor clears this attribute again so the folder can be removed.
  ASSERT_TRUE(SetFileAttributesW(card.c_str(), FILE_ATTRIBUTE_READONLY));

  EXPECT_EQ(deleteFile(card).code, kErrAccess);
  EXPECT_EQ(copyFile(source, card).code, kErrAccess);
  EXPECT_EQ(writeTextFileAtomic(card, {"text"}).code, kErrAccess);
  // The refused atomic save neither replaced the read-only file nor left a temporary file, as the
  // count below checks.
  EXPECT_EQ(readBytes(card), "old picture");
  EXPECT_EQ(entriesIn(dir.path()), 2);

  const fs::path folder = dir.path() / L"folder";
  fs::create_directory(folder);
  // Given a folder, delete, copy and read all refuse with kErrAccess instead of acting on the
  // folder.
  EXPECT_EQ(deleteFile(folder).code, kErrAccess);
  EXPECT_EQ(copyFile(source, folder).code, kErrAccess);
  std::string bytes;
  EXPECT_EQ(readWholeFile(folder, 100, bytes).code, kErrAccess);
}

TEST(Win32Files, MissingFilesAndFoldersHaveTheirClasses) {
  WinTempDir dir;
  const fs::path source = dir.path() / L"Devil1.dsz";
  writeBytes(source, "picture");
  EXPECT_EQ(deleteFile(dir.path() / L"missing.png").code, kErrNotFound);
  EXPECT_EQ(copyFile(dir.path() / L"missing.dsz", dir.path() / L"x.png").code, kErrNotFound);
  EXPECT_EQ(copyFile(source, dir.path() / L"no folder" / L"x.png").code, kErrPathNotFound);
  std::string bytes;
  // The file holds 7 bytes against a limit of 3; bytes stays empty rather than half filled.
  EXPECT_EQ(readWholeFile(source, 3, bytes).code, kErrAccess);  // larger than the limit
  EXPECT_TRUE(bytes.empty());
}

TEST(Win32Files, CopiesReplaceAndTakeFreshAttributes) {
  WinTempDir dir;
  const fs::path source = dir.path() / L"Devil5.dsz";
  const fs::path card = dir.path() / L"ミルテ" / L"Devil5.png";
  fs::create_directory(card.parent_path());
  writeBytes(source, std::string(200000, 'x'));
  ASSERT_TRUE(SetFileAttributesW(source.c_str(), FILE_ATTRIBUTE_READONLY));
  writeBytes(card, "old");
  // The copy replaces the existing "old" card although the source is read-only.
  ASSERT_TRUE(copyFile(source, card).ok());
  EXPECT_EQ(readBytes(card), std::string(200000, 'x'));
  // The read-only attribute of the source is not carried over to the copy.
  EXPECT_FALSE(GetFileAttributesW(card.c_str()) & FILE_ATTRIBUTE_READONLY);
  ASSERT_TRUE(setHidden(card, true).ok());
  EXPECT_TRUE(GetFileAttributesW(card.c_str()) & FILE_ATTRIBUTE_HIDDEN);
  ASSERT_TRUE(setHidden(card, false).ok());
  EXPECT_FALSE(GetFileAttributesW(card.c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

TEST(Win32Files, LinksAreNotWrittenThrough) {
  WinTempDir dir;
  const fs::path outside = dir.path() / L"outside.txt";
  const fs::path link = dir.path() / L"D_System";
  writeBytes(outside, "keep");
  // Without the unprivileged flag, creating a link needs the symbolic-link privilege, so ordinary
  // accounts skip this test.
  if (!CreateSymbolicLinkW(link.c_str(), outside.c_str(), 0))
    GTEST_SKIP() << "no symbolic links here (error " << GetLastError() << ")";
  // Windows refuses the link (75); where the system hides that it is one (Wine), the move
  // replaces the link itself. Either way the file it points to is never written.
  const FileStatus status = writeTextFileAtomic(link, {"  "});
  // Both outcomes are accepted; the check that matters is that the target keeps its bytes.
  EXPECT_TRUE(status.code == kErrAccess || status.ok()) << status.message;
  EXPECT_EQ(readBytes(outside), "keep");
}

TEST(Win32Files, GamePathsIgnoreCase) {
  WinTempDir dir;
  fs::create_directories(dir.path() / L"graphic" / L"event");
  writeBytes(dir.path() / L"graphic" / L"event" / L"title.dsj", "x");
  // Backslashes and any letter case resolve to the file as it is stored on disk.
  auto mapped = mapGamePath(dir.path(), "GRAPHIC\\Event\\TITLE.DSJ");
  ASSERT_TRUE(mapped);
  EXPECT_TRUE(fs::is_regular_file(*mapped));
  // A path that climbs above the root, or a drive path, maps to nothing.
  EXPECT_FALSE(mapGamePath(dir.path(), "..\\x"));
  EXPECT_FALSE(mapGamePath(dir.path(), "C:\\Windows\\win.ini"));
  // A trailing dot is dropped, and a name with no file behind it still maps to its place under the
  // root.
  EXPECT_EQ(mapGamePath(dir.path(), "D_System."), dir.path() / L"D_System");
}

TEST(Win32InstanceLock, OneInstancePerSaveFolder) {
  WinTempDir dir;
  const fs::path saves = dir.path() / L"セーブ";
  std::string error;
  // The saves folder does not exist yet; acquiring the lock still succeeds.
  auto first = InstanceLock::acquire(saves, &error);
  ASSERT_TRUE(first) << error;
  EXPECT_TRUE(first->savesKept());
  // A second lock on the same folder fails even within one process, and its message names the
  // process that holds the lock.
  auto second = InstanceLock::acquire(saves, &error);
  EXPECT_FALSE(second);
  EXPECT_NE(error.find("already running"), std::string::npos) << error;
  EXPECT_NE(error.find(std::to_string(GetCurrentProcessId())), std::string::npos) << error;
  // Releasing the first lock lets a new acquire succeed.
  first.reset();
  EXPECT_TRUE(InstanceLock::acquire(saves, &error)) << error;
}

}  // namespace
}  // namespace zel
