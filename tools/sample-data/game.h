// The game folder being written, and the pieces that fill it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "writers.h"

namespace sample {

class GameFolder {
 public:
  explicit GameFolder(std::filesystem::path root) : root_(std::move(root)) {}

  const std::filesystem::path& root() const { return root_; }
  // Game paths use '/' here; the file is written under the root.
  void write(const std::string& gamePath, const std::string& bytes);
  // Writes a picture and keeps a copy for the contact sheet.
  void writePicture(const std::string& gamePath, const std::string& bytes, const RgbImage& image);
  // Keeps a picture for the contact sheet only.
  void show(const std::string& label, const RgbImage& image) {
    pictures_.push_back({label, image});
  }

  struct Shown {
    std::string name;
    RgbImage image;
  };
  const std::vector<Shown>& pictures() const { return pictures_; }
  size_t bytesWritten() const { return bytes_; }

 private:
  std::filesystem::path root_;
  std::vector<Shown> pictures_;
  size_t bytes_ = 0;
};

void writeFont(GameFolder& game, const std::filesystem::path& sourceDir);
void writeScreens(GameFolder& game);  // menus, panels, help bars, banners, button, notice
void writeHost(GameFolder& game);     // the host character's portraits and mask
void writeScenery(GameFolder& game);  // backgrounds and event pictures
void writeCards(GameFolder& game);    // the portrait cards
void writeMusic(GameFolder& game);
void writeSounds(GameFolder& game);
// The program's icon in the hicolor sizes 48, 128 and 256: DIR/NxN/apps/zelmana.png. Needs the
// host's portrait, so it comes after writeHost.
void writeIcons(const GameFolder& game, const std::filesystem::path& dir);

// One PNG with every picture written, each scaled down under its name.
RgbImage contactSheet(const std::vector<GameFolder::Shown>& pictures);

}  // namespace sample
