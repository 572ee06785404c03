// The bonus: the host copies the portrait cards of the little devils, as PNG pictures, to a
// removable drive, and says what went wrong when a copy fails.
#include <filesystem>
#include <string>

#include "app/form.h"
#include "scenes/scene_steps.h"

namespace zel {

using namespace scene;

namespace {

// Steps the copy leaves behind: every file copied, or a failure on screen.
constexpr int kCopied = 501;
constexpr int kFailed = 505;

// The host's line for the error class of a failed copy.
int failureLine(int errorClass) {
  switch (errorClass) {
    case kErrBadName:
      return 101;
    case kErrNotFound:
      return 104;
    case kErrDeviceIo:
      return 105;
    case kErrDiskFull:
      return 80;
    case kErrPermission:
      return 79;
    case kErrNotReady:
      return 78;
    case kErrAccess:
      return 102;
    case kErrPathNotFound:
      return 103;
    default:
      return 82;
  }
}

}  // namespace

void Form::イベント_ブロマイドコピー() {
  const int step = SceneStep;
  switch (step) {
    case 1:
      openHostRoom(*this, kHostTheme);
      return;
    case 2:
    case 32:
      画面エフェクト処理();
      return;
    case 3:
      firstHostLine(*this, 66);
      return;
    case 5:
      Message(0, 67, 0);
      return;
    case 7:
      Message(0, 68, 0);
      return;
    case 9:  // the window stops answering while the files are copied: quiet first
      midistop();
      Message(0, 107, 1);
      return;
    case 10:  // line 107 is on screen for a tick before the copy holds the window
      SceneStep = 500;
      return;
    case 500:
      本ソフトからの対象();
      return;
    case kCopied:
      SceneStep = 11;
      return;
    case 11:
      Midiplay(kHostTheme, 1);
      Message(0, 69, 0);
      // The scene does not say where the cards went; a player at a terminal learns it here.
      if (BonusFolderFound)
        pf.tell("the bonus pictures were copied to " + utf8FromPath(BonusFolderFound->path));
      return;
    case 13:
      SceneStep = 15;
      return;
    case 29:
      showHost(*this, kHostWaving);
      Message(0, 56, 0);
      return;
    case 31:
      メッセージウインドゥ消去();
      return;
    case 33:
      総合(0);
      SceneStep = 9999;
      midistop();
      evttr2(8);
      return;
    case 506:  // change the medium, or give up
      Message(0, 81, 1);
      KeyAnswer = -1;
      InputKey = 0;
      return;
    case 508:
      if (KeyAnswer == 1) {
        Message(0, 107, 1);
        SceneStep = 500;
      } else if (KeyAnswer == 2) {
        Message(0, 106, 0);
        SceneStep = 28;  // the farewell, without music
      } else {
        Soundpl(2);
        InputKey = 0;
        SceneStep = 507;
      }
      return;
    case 4:
    case 6:
    case 8:
    case 12:
    case 30:
    case kFailed:
    case 507:
      kwtt();
      return;
    default:
      break;
  }
  // The advice on using the cards: lines 71 to 77 on odd steps, each followed by a key wait.
  if (step >= 15 && step <= 28) {
    if (step % 2 == 0)
      kwtt();
    else
      Message(0, 71 + (step - 15) / 2, 0);
  }
}

// Copies the whole list, each file whatever happened to the ones before. The run succeeds only
// when every file was copied; the line of the last failure stays in the window, and its reason
// goes once to stderr.
void Form::本ソフトからの対象() {
  // One look-up for the whole list: all the cards go to one place, even if a medium is
  // plugged in or taken out meanwhile.
  BonusFolderFound = pf.bonusFolder(BonusDrive);
  BonusFailure = {};
  bool failed = false;
  auto copy = [&](const std::string& base) {
    おまけファイルコピー(base + ".dsz", base + ".png");
    failed = failed || SceneStep != kCopied;
  };
  auto numbered = [&](const char* before, int first, int last, const char* after) {
    for (int n = first; n <= last; ++n) {
      数字変換(n);
      copy(before + DigitText + after);
    }
  };
  numbered("Devil_S_", 1, 4, "");
  copy("Devil1");
  numbered("Devil", 2, 4, "_LT");
  copy("Devil5");
  copy("Devil6");
  numbered("Devil", 7, 13, "_LT");
  copy("Devil14");
  copy("Devil15_LT");
  numbered("Devil_S_", 5, 8, "");
  copy("Devil_S_9_LJ");
  numbered("Devil_S_", 10, 14, "");
  SceneStep = failed ? kFailed : kCopied;
  if (!failed) return;
  if (BonusFolderFound)
    pf.warn("the bonus pictures were not all copied to " + utf8FromPath(BonusFolderFound->path) +
            ": " + BonusFailure.message);
  else
    pf.warn("the bonus pictures were not copied: " + BonusFailure.message);
}

// Replaces one card on the drive. A copy that fails leaves no partial picture behind, and a
// card that could not be deleted stays as it was.
void Form::おまけファイルコピー(const std::string& コピー元ファイル名,
                                const std::string& コピー先ファイル名) {
  SceneStep = 0;
  FileStatus status;
  if (isBadFileName(BonusDrive)) {
    // A control character (a NUL would cut the path short, at a file nobody named): nothing
    // is deleted or written.
    BonusTarget = コピー先ファイル名;
    status = {kErrBadName, "the drive name holds a control character"};
  } else if (!BonusFolderFound) {
    BonusTarget = BonusDrive + ":\\" + コピー先ファイル名;
    status = {kErrNotReady, "no removable medium for drive " + BonusDrive +
                                " (plug one in, or name a folder with ZELMANA_DRIVE_" + BonusDrive +
                                " or drive-" + BonusDrive + " in zelmana.conf)"};
  } else {
    BonusTarget = utf8FromPath(BonusFolderFound->path / コピー先ファイル名);
    if (!pf.onItsMedium(*BonusFolderFound)) {
      // What is left at the folder now is the system's own disk, not the medium.
      status = {kErrNotReady, "the removable medium is no longer mounted at " +
                                  utf8FromPath(BonusFolderFound->path)};
    } else {
      deleteFile(
          pathFromUtf8(BonusTarget));  // whatever stops it stops the copy too, with its own reason
      const std::string game = "graphic\\omake\\" + コピー元ファイル名;
      std::optional<std::filesystem::path> source = pf.gameFile(game);
      // A card that cannot be read counts as missing: not a regular file, or larger than any
      // picture is read, so a huge one is refused at once instead of holding the window.
      FileStatus readable = source ? checkRegularFile(*source, kMaxPictureBytes)
                                   : FileStatus{kErrNotFound, "the game has no file " + game};
      if (!readable.ok())
        status = {kErrNotFound, readable.message};
      else
        status = copyFile(*source, pathFromUtf8(BonusTarget), kMaxPictureBytes);
    }
  }
  if (status.ok()) {
    SceneStep = kCopied;
    return;
  }
  BonusFailure = status;
  Message(0, failureLine(status.code), 0);
  InputKey = 0;
  SceneStep = kFailed;
}

void Form::数字変換(int File_No) {
  DigitText = std::to_string(File_No);
}

}  // namespace zel
