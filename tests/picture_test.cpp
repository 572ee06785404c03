#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/surface.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

fs::path picture(const char* name) {
  return fs::path(ZELMANA_FIXTURES) / "pictures" / name;
}

std::vector<char> bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int channelDistance(uint32_t a, uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift <= 16; shift += 8)
    worst = std::max(worst, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
  return worst;
}

// The fixture picture: 8 x 8 quadrants red, green / blue, white over a grey ramp row.
struct Probe {
  int x, y;
  uint32_t color;
};
constexpr Probe kProbes[] = {
    {4, 4, rgb(255, 0, 0)},       {12, 4, rgb(0, 255, 0)},  {4, 12, rgb(0, 0, 255)},
    {12, 12, rgb(255, 255, 255)}, {0, 0, rgb(255, 0, 0)},   {15, 15, rgb(255, 255, 255)},
    {0, 16, rgb(0, 0, 0)},        {3, 16, rgb(51, 51, 51)}, {15, 16, rgb(255, 255, 255)},
};

struct Format {
  const char* file;
  int tolerance;  // lossy formats come back near, not exact
};
constexpr Format kFormats[] = {
    {"png.dsg", 0},
    {"bmp24.dsj", 0},
    {"bmp8.dsg", 0},
    {"bmp_rle8.", 0},
    {"gif.dsj", 0},
    {"jpeg.dsg", 8},
    {"jpeg_progressive.dsj", 8},
};

TEST(Picture, EveryFormatLoadsByContentWhateverItsName) {
  for (const auto& f : kFormats) {
    Surface s;
    s.frame = 2;
    s.autoSize = true;
    s.setSize(32, 32);
    const PictureResult r = s.loadPicture(picture(f.file));
    ASSERT_TRUE(r.ok) << f.file << ": " << r.error;
    EXPECT_EQ(s.innerWidth(), 16) << f.file;
    EXPECT_EQ(s.innerHeight(), 17) << f.file;
    EXPECT_EQ(s.width(), 20) << f.file;  // the picture plus its frame
    EXPECT_EQ(s.height(), 21) << f.file;
    for (const auto& p : kProbes) {
      EXPECT_LE(channelDistance(s.pixel(p.x, p.y), p.color), f.tolerance)
          << f.file << " at " << p.x << "," << p.y << ": " << std::hex << s.pixel(p.x, p.y);
      EXPECT_EQ(s.pixel(p.x, p.y) >> 24, 0u) << f.file;
    }
  }
}

TEST(Picture, FixedSizeSurfacesShowThePictureAtTheCornerOverTheBackColour) {
  const uint32_t back = rgb(10, 20, 30);
  struct Case {
    int w, h;
  } cases[] = {{24, 20}, {10, 30}, {6, 5}};
  for (const auto& c : cases) {
    Surface s;
    s.backColor = back;
    s.setInnerSize(c.w, c.h);
    s.drawMode = kDrawInvert;
    s.fillBox(0, 0, c.w, c.h, 0);  // drawing made before the load is replaced
    ASSERT_TRUE(s.loadPicture(picture("png.dsg")).ok);
    ASSERT_EQ(s.innerWidth(), c.w);
    ASSERT_EQ(s.innerHeight(), c.h);
    EXPECT_EQ(s.pixel(0, 0), rgb(255, 0, 0));
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        if (x >= 16 || y >= 17) {
          ASSERT_EQ(s.pixel(x, y), back) << c.w << "x" << c.h;
        }
    if (c.w > 12 && c.h > 12) {
      EXPECT_EQ(s.pixel(12, 12), rgb(255, 255, 255));
    }
  }
}

TEST(Picture, AnEmptyNameLoadsTheEmptyPicture) {
  for (bool autoSize : {false, true}) {
    Surface s;
    s.autoSize = autoSize;
    s.backColor = rgb(0, 0, 200);
    s.setInnerSize(5, 4);
    s.fillBox(0, 0, 4, 3, rgb(255, 255, 0));
    const PictureResult r = s.loadPicture("");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(s.innerWidth(), 5);
    EXPECT_EQ(s.innerHeight(), 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(s.pixel(x, y), rgb(0, 0, 200));
  }
}

TEST(Picture, TransparentPartsShowTheBackColour) {
  Surface s;
  s.autoSize = true;
  s.backColor = rgb(0, 128, 0);
  ASSERT_TRUE(s.loadPicture(picture("alpha.png")).ok);
  EXPECT_EQ(s.pixel(0, 0), rgb(255, 0, 0));
  EXPECT_EQ(s.pixel(1, 0), rgb(0, 128, 0));
}

TEST(Picture, AMissingFileFailsClearlyAndLeavesTheSurfaceAlone) {
  Surface s;
  s.autoSize = true;
  s.setInnerSize(3, 3);
  s.fillBox(0, 0, 2, 2, rgb(1, 2, 3));
  const fs::path missing = fs::path(ZELMANA_FIXTURES) / "pictures" / "no-such-picture.dsg";
  const PictureResult r = s.loadPicture(missing);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("no-such-picture.dsg"), std::string::npos) << r.error;
  EXPECT_EQ(s.innerWidth(), 3);
  EXPECT_EQ(s.pixel(2, 2), rgb(1, 2, 3));
  EXPECT_FALSE(s.loadPicture(fs::path(ZELMANA_FIXTURES) / "pictures").ok);  // a folder
  EXPECT_EQ(s.pixel(2, 2), rgb(1, 2, 3));
}

TEST(Picture, DamagedDataFailsWithoutHarm) {
  // Cut every fixture short at several places and spoil some bytes: whatever the decoder makes
  // of it, the load returns, and a failure leaves the surface as it was.
  for (const auto& f : kFormats) {
    const std::vector<char> whole = bytesOf(picture(f.file));
    ASSERT_FALSE(whole.empty()) << f.file;
    std::vector<std::vector<char>> damaged;
    for (size_t keep : {size_t(1), size_t(8), size_t(30), whole.size() / 2, whole.size() - 1})
      damaged.emplace_back(whole.begin(), whole.begin() + std::min(keep, whole.size()));
    std::vector<char> spoiled = whole;
    for (size_t i = 20; i < spoiled.size(); i += 7) spoiled[i] = char(spoiled[i] ^ 0x5A);
    damaged.push_back(spoiled);
    for (const auto& bytes : damaged) {
      Surface s;
      s.autoSize = true;
      s.setInnerSize(2, 2);
      s.setPixel(1, 1, rgb(7, 7, 7));
      const PictureResult r = s.loadPictureFromMemory(bytes.data(), bytes.size());
      if (!r.ok) {
        EXPECT_FALSE(r.error.empty());
        EXPECT_EQ(s.innerWidth(), 2);
        EXPECT_EQ(s.pixel(1, 1), rgb(7, 7, 7));
      }
    }
  }
}

TEST(Picture, TruncatedLosslessFilesAreReportedAsFailures) {
  for (const char* name : {"png.dsg", "bmp24.dsj", "bmp8.dsg", "gif.dsj"}) {
    const std::vector<char> whole = bytesOf(picture(name));
    const fs::path cut = fs::path(testing::TempDir()) / (std::string("cut-") + name);
    std::ofstream(cut, std::ios::binary).write(whole.data(), std::streamsize(whole.size() / 2));
    Surface s;
    s.autoSize = true;
    const PictureResult r = s.loadPicture(cut);
    EXPECT_FALSE(r.ok) << name;
    EXPECT_NE(r.error.find(cut.filename().string()), std::string::npos) << r.error;
    fs::remove(cut);
  }
}

TEST(Picture, AJpegCutShortShowsWhatItHoldsAndSaysSo) {
  // Cut before its end-of-image marker, or a few bytes into its last scan. (A progressive one
  // cut into a scan is refused by the decoder, which the warning says too.)
  struct Case {
    const char* name;
    size_t missing;
  };
  for (const auto& [name, missing] :
       {Case{"jpeg.dsg", 2}, Case{"jpeg.dsg", 8}, Case{"jpeg_progressive.dsj", 2}}) {
    const std::vector<char> whole = bytesOf(picture(name));
    Surface s;
    s.autoSize = true;
    const PictureResult full = s.loadPictureFromMemory(whole.data(), whole.size());
    EXPECT_TRUE(full.ok && full.error.empty()) << name << ": " << full.error;
    const fs::path cut = fs::path(testing::TempDir()) / (std::string("cut-") + name);
    std::ofstream(cut, std::ios::binary)
        .write(whole.data(), std::streamsize(whole.size() - missing));
    const PictureResult r = s.loadPicture(cut);
    EXPECT_TRUE(r.ok) << name << ": " << r.error;
    EXPECT_NE(r.error.find("cut short"), std::string::npos) << name << ": " << r.error;
    EXPECT_NE(r.error.find(cut.filename().string()), std::string::npos) << r.error;
    fs::remove(cut);
  }
}

TEST(Picture, APngChunkRunningPastTheEndFailsInsteadOfHanging) {
  // Found by fuzzing: a chunk whose length reaches beyond the file made the decoder read the
  // same bytes again forever.
  Surface s;
  s.autoSize = true;
  const PictureResult r = s.loadPicture(picture("png_chunk_past_end.dsg"));
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("truncated PNG"), std::string::npos) << r.error;
}

TEST(Picture, APictureClaimingAHugeSizeIsRefused) {
  // A GIF whose header claims 4100 x 4100 pixels over the data of a 16 x 17 one.
  Surface s;
  s.autoSize = true;
  s.setInnerSize(3, 3);
  const PictureResult r = s.loadPicture(picture("gif_too_large.dsj"));
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("too large"), std::string::npos) << r.error;
  EXPECT_EQ(s.innerWidth(), 3);
}

TEST(Picture, HeadersClaimingHugePicturesAreRefusedBeforeDecoding) {
  // Found by fuzzing: a 29-byte BMP whose header asks for terabytes, a 31-byte GIF whose
  // frame asks for 4 GB that the decoder would allocate and clear, and a 37-byte GIF with
  // junk bytes before such a frame (the decoder skips them and finds the frame).
  for (const char* name :
       {"bmp_impossible_header.dsg", "gif_huge_frame.dsj", "gif_junk_before_frame.dsj"}) {
    Surface s;
    s.autoSize = true;
    s.setInnerSize(3, 3);
    const PictureResult r = s.loadPicture(picture(name));
    EXPECT_FALSE(r.ok) << name;
    EXPECT_NE(r.error.find("picture too large"), std::string::npos) << r.error;
    EXPECT_EQ(s.innerWidth(), 3) << name;
  }
}

TEST(Picture, AGifWhoseCodesWouldOverrunTheDecoderIsRefusedSafely) {
  // Found by fuzzing: 349 bytes of damaged data (a frame behind stray bytes, then LZW codes
  // that point past the code table) made SDL_image's decoder write past its buffers and
  // crash. The picture is refused with a reason and the surface keeps what it had.
  Surface s;
  s.autoSize = true;
  s.setInnerSize(3, 3);
  const PictureResult r = s.loadPicture(picture("gif_lzw_overrun.dsj"));
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("GIF"), std::string::npos) << r.error;
  EXPECT_EQ(s.innerWidth(), 3);
  EXPECT_EQ(s.innerHeight(), 3);
}

TEST(Picture, AGifDamagedInItsLastPixelsShowsWhatDecoded) {
  // Codes near the end of the data point past the code table: the rows before them decode,
  // the picture keeps its size and the rest stays black.
  const std::vector<char> file = bytesOf(picture("gif.dsj"));
  std::string cut(file.begin(), file.end());
  for (size_t i = cut.size() - 8; i < cut.size() - 3; ++i) cut[i] = char(0xFF);
  Surface s;
  s.autoSize = true;
  const PictureResult r = s.loadPictureFromMemory(cut.data(), cut.size());
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(s.innerWidth(), 16);
  EXPECT_EQ(s.innerHeight(), 17);
  EXPECT_EQ(s.pixel(0, 0), rgb(255, 0, 0));
  EXPECT_EQ(s.pixel(15, 16), rgb(0, 0, 0));
}

TEST(Picture, AJpegOfTooManyScansIsRefusedBeforeDecoding) {
  // Repeated scans each make the decoder go over the whole picture again: thousands of them
  // in a small file keep it busy for half a minute. The fixture has the ten scans encoders
  // write; its last scan is repeated to reach the limit and one beyond.
  const std::vector<char> file = bytesOf(picture("jpeg_progressive.dsj"));
  const std::string original(file.begin(), file.end());
  const size_t lastScan = original.rfind("\xFF\xDA");
  const size_t end = original.size() - 2;  // the end-of-image marker
  ASSERT_EQ(original.substr(end), "\xFF\xD9");
  const std::string scan = original.substr(lastScan, end - lastScan);
  struct Case {
    int repeats;  // of the last scan: 10 + repeats scans in all
    bool read;
  };
  for (const Case& c : {Case{0, true}, Case{54, true}, Case{55, false}, Case{5000, false}}) {
    std::string bytes = original.substr(0, end);
    for (int i = 0; i < c.repeats; ++i) bytes += scan;
    bytes += "\xFF\xD9";
    Surface s;
    s.autoSize = true;
    const PictureResult r = s.loadPictureFromMemory(bytes.data(), bytes.size());
    EXPECT_EQ(r.ok, c.read) << c.repeats << ": " << r.error;
    if (!c.read) {
      EXPECT_NE(r.error.find("scans"), std::string::npos) << r.error;
    }
  }
}

TEST(Picture, ADamagedPngIsOneReasonAndNoLibraryNoise) {
  // A chunk type spoiled inside the file: the decoder's reason is part of the result, and
  // nothing of the library reaches stderr.
  std::vector<char> bytes = bytesOf(picture("png.dsg"));
  ASSERT_GT(bytes.size(), 42u);
  bytes[40] = bytes[41] = 0;
  Surface s;
  ::testing::internal::CaptureStderr();
  const PictureResult r = s.loadPictureFromMemory(bytes.data(), bytes.size());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("invalid chunk type"), std::string::npos) << r.error;
}

TEST(Picture, BytesThatAreNoPictureFail) {
  const std::string text = "D_System. is a save file, not a picture\r\n";
  Surface s;
  EXPECT_FALSE(s.loadPictureFromMemory(text.data(), text.size()).ok);
  EXPECT_FALSE(s.loadPictureFromMemory(text.data(), 0).ok);
  // Formats that no picture of the program comes in are not read, even when a decoder exists.
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'>"
      "<rect width='4' height='4' fill='red'/></svg>";
  const PictureResult r = s.loadPictureFromMemory(svg.data(), svg.size());
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("not a BMP, GIF, JPEG or PNG"), std::string::npos) << r.error;
}

}  // namespace
}  // namespace zel
