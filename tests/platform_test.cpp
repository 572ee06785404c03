// Platform services: the headless audio output in virtual time and the default folders.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "files_test_util.h"

namespace zel {
namespace {

uint32_t le32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

// The WAV's data size, after checking that its header agrees with the file.
uint32_t checkedWavDataBytes(const std::filesystem::path& file) {
  std::string wav = testing::readBytes(file);
  EXPECT_GE(wav.size(), 44u);
  if (wav.size() < 44) return 0;
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(le32(wav, 24), 44100u);      // frames per second
  EXPECT_EQ(le32(wav, 28), 44100u * 4);  // bytes per second: stereo, 16-bit
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(le32(wav, 4), wav.size() - 8);
  EXPECT_EQ(le32(wav, 40), wav.size() - 44);
  return le32(wav, 40);
}

TEST(HeadlessAudio, RendersEveryFrameOfVirtualTimeIntoAValidWav) {
  testing::TempDir dir;
  auto wavFile = dir / "out.wav";
  {
    PlatformOptions options;
    options.saveDir = dir.path();
    std::string error;
    auto backend = makeHeadlessBackend(wavFile.string(), &error);
    ASSERT_TRUE(backend) << error;
    Platform pf(std::move(backend), options);
    std::vector<InputEvent> events;
    // 64 steps of 15.625 ms: 689.0625 frames each, so the fractions must add up, not be lost.
    for (int step = 1; step <= 64; ++step) pf.backend().waitUntil(step * 15.625, events);
    for (int step = 1; step <= 100; ++step) pf.backend().waitUntil(1000 + step * 10, events);
    // Already flushed once the first second is out: the file is a valid WAV meanwhile.
    EXPECT_GT(checkedWavDataBytes(wavFile), 0u);
  }
  EXPECT_EQ(checkedWavDataBytes(wavFile), 88200u * 4);  // 2 s, patched on close
}

TEST(HeadlessAudio, AnUncreatableWavIsReported) {
  std::string error;
  EXPECT_FALSE(makeHeadlessBackend("/nonexistent-folder/out.wav", &error));
  EXPECT_NE(error.find("/nonexistent-folder/out.wav"), std::string::npos) << error;
}

class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~EnvVar() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DefaultFolders, SaveFolderIsTheGameFolderWhenWritableElseTheUsersDataFolder) {
  testing::TempDir dir;
  EXPECT_EQ(defaultSaveDir(dir.path()), dir.path());

  auto missingGame = dir / "not-there";
  {
    EnvVar xdg("XDG_DATA_HOME", (dir / "xdg").c_str());
    auto save = defaultSaveDir(missingGame);
    EXPECT_EQ(save, dir / "xdg" / "zelmana");
    EXPECT_TRUE(std::filesystem::is_directory(save)) << "created on demand";
  }
  {
    EnvVar xdg("XDG_DATA_HOME", "relative/is/ignored");
    EnvVar home("HOME", dir.path().c_str());
    EXPECT_EQ(defaultSaveDir(missingGame), dir / ".local" / "share" / "zelmana");
  }
}

TEST(DefaultFolders, TheUsersSaveFolderNeedsAnAbsoluteXdgPathOrAHome) {
  testing::TempDir dir;
  EnvVar xdg("XDG_DATA_HOME", (dir / "xdg").c_str());
  EnvVar home("HOME", nullptr);
  EXPECT_EQ(userSaveDir(), dir / "xdg" / "zelmana");
  {
    EnvVar relative("XDG_DATA_HOME", "relative");
    EXPECT_EQ(userSaveDir(), std::filesystem::path());
    // With nowhere of the user's, a game folder that cannot be written is all there is.
    EXPECT_EQ(defaultSaveDir(dir / "not-there"), dir / "not-there");
  }
}

}  // namespace
}  // namespace zel
