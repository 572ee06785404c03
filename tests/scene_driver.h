// Plays scenes of the sample game on the headless backend in virtual time, through the real
// event loop, the way a player would: a key policy decides after every frame tick which key to
// press next, and every tick's visible outcome is written down as a trace of short entries:
//
//   "line 0:56"                     a scenario line (ID:line) came into the message window
//   "music midi\\fin.dsm once"      a piece was opened ("repeat" or "once"); "music off"
//   "sound se\\Title.wav"           a sound effect started (only when it differs from the last)
//   "open 8", "close 0"             an effect ended (or was replaced) after that many frames
//   "picture room+Myrte_2"          what the picture area shows, when it changed
//   "save"                          the save file was (re)written
//   "event 2", "transition 5"       the scene requested another scene or a transition
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/dump.h"
#include "app/form.h"
#include "app/runner.h"
#include "headless_form.h"

namespace zel::test {

inline const std::filesystem::path kSampleGame = ZELMANA_SAMPLE_GAME;
inline const char* const kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

struct TraceEntry {
  double ms;
  std::string what;
};

// The saved state a run starts from.
struct SavedState {
  SavedState(int speed = 0, int greeting = 1, int story = 1, std::string drive = "")
      : speedClass(speed), greetingSeen(greeting), storySeen(story), bonusDrive(std::move(drive)) {}
  int speedClass, greetingSeen, storySeen;
  std::string bonusDrive;
};

// Writes the save file and the font configuration with the program's own writers.
inline void writeSavedState(const std::filesystem::path& saveDir, const SavedState& s) {
  PlatformOptions o;
  o.saveDir = saveDir;
  o.headless = true;
  Platform platform(makeHeadlessBackend(""), o);
  Form form(platform);
  form.SpeedClass = s.speedClass;
  form.GreetingSeen = s.greetingSeen;
  form.StorySeen = s.storySeen;
  form.BonusDrive = s.bonusDrive;
  form.設定ファイル書き込み();
  form.フォント設定書き込み();
}

// Pictures a scene may leave in the picture area, composed from the game's files.
class KnownPictures {
 public:
  explicit KnownPictures(Platform& pf) {
    Surface black("black");
    black.setInnerSize(kClientWidth, kClientHeight);
    add("black", black);
    for (auto [name, path] : {std::pair{"author", "graphic\\event\\author.dsg"},
                              {"title", "graphic\\event\\title.dsj"},
                              {"room", "graphic\\background\\S_Storage1.dsj"},
                              {"Devil_S_1_1", "graphic\\event\\Devil_S_1_1.dsj"},
                              {"Devil_S_1_2", "graphic\\event\\Devil_S_1_2.dsj"},
                              {"Devil1", "graphic\\event\\Devil1.dsj"}}) {
      add(name, load(pf, path));
    }
    // The host centred on the bottom edge of her room, composed through her mask.
    Surface mask = load(pf, "charact\\Myrte_1m.dsg");
    for (const char* portrait : {"Myrte_2", "Myrte_3"}) {
      Surface room = load(pf, "graphic\\background\\S_Storage1.dsj");
      Surface figure = load(pf, std::string("charact\\") + portrait + ".dsg");
      int x = (736 - mask.innerWidth()) / 2, y = 544 - mask.innerHeight();
      bitBlt(room, x, y, mask.innerWidth(), mask.innerHeight(), mask, 0, 0, SRCAND);
      bitBlt(room, x, y, figure.innerWidth(), figure.innerHeight(), figure, 0, 0, SRCINVERT);
      add(std::string("room+") + portrait, room);
    }
  }

  // The name of what `image` shows, "?" when it is none of the known pictures.
  std::string name(const Surface& image) const {
    for (const auto& [name, pixels] : pictures_)
      if (pixels == clientPixels(image)) return name;
    return "?";
  }

 private:
  static Surface load(Platform& pf, const std::string& gamePath) {
    Surface s(gamePath);
    s.autoSize = true;
    auto file = pf.gameFile(gamePath);
    PictureResult r = file ? s.loadPicture(*file) : PictureResult{false, "no such file"};
    EXPECT_TRUE(r.ok) << gamePath << ": " << r.error;
    return s;
  }
  static std::vector<uint32_t> clientPixels(const Surface& s) {
    std::vector<uint32_t> out;
    out.reserve(size_t(kClientWidth) * kClientHeight);
    for (int y = 0; y < kClientHeight; ++y)
      for (int x = 0; x < kClientWidth; ++x) out.push_back(s.pixel(x, y));
    return out;
  }
  void add(const std::string& name, const Surface& s) { pictures_[name] = clientPixels(s); }

  std::map<std::string, std::vector<uint32_t>> pictures_;
};

// A run of the program on the sample game with its own save folder.
class SceneDriver {
 public:
  // Which key to press next, after a frame tick; 0 for none. A key is held for one tick; a
  // negative code presses that key and holds it to the end of the run.
  using KeyPolicy = std::function<int(const Form&)>;

  explicit SceneDriver(const SavedState& saved = {}) : saved_(saved) {
    writeSavedState(saveDir_.path(), saved);
    PlatformOptions o;
    o.gameDir = kSampleGame;
    o.saveDir = saveDir_.path();
    o.headless = true;
    o.audio.soundfont = kSoundFont;
    o.audio.soundFontWaitMs = -1;  // music from its first tick, the same on every machine
    // The machine's own removable media never count in a test.
    o.removableMedia = [] { return std::vector<std::filesystem::path>{}; };
    platform_ = std::make_unique<Platform>(makeHeadlessBackend(""), o);
    form_ = std::make_unique<Form>(*platform_);
  }

  Form& form() { return *form_; }
  Platform& platform() { return *platform_; }
  std::filesystem::path saveFile(const std::string& name) const { return saveDir_.path() / name; }
  const std::vector<TraceEntry>& trace() const { return trace_; }

  // The trace without times, from the first entry that equals `from` when given; sounds
  // only when asked for.
  std::vector<std::string> what(const std::string& from = "", bool sounds = false) const {
    std::vector<std::string> out;
    for (const TraceEntry& e : trace_) {
      if (!sounds && e.what.rfind("sound ", 0) == 0) continue;
      if (!out.empty() || from.empty() || e.what == from) out.push_back(e.what);
    }
    return out;
  }
  // The time of the first entry `what` (after the first entry `after`, when given); -1 when
  // there is none.
  double timeOf(const std::string& what, const std::string& after = "") const {
    bool started = after.empty();
    for (const TraceEntry& e : trace_) {
      started = started || e.what == after;
      if (started && e.what == what) return e.ms;
    }
    return -1;
  }

  // Starts the program (start-up requests the copyright notice); `start`, when given, then
  // sets the state a scene is entered with and requests it.
  // Runs until `done` holds after a tick, or `limitMs` of virtual time; false on the limit.
  bool run(const KeyPolicy& keys, const std::function<bool(const Form&)>& done,
           const std::function<void(Form&)>& start = {}, double limitMs = 600000) {
    Program program(*this, keys, done, start);
    Runner runner(program, *platform_);
    ScriptCommand until;
    until.kind = ScriptCommand::Kind::Until;
    until.path = "Done";
    until.value = "1";
    until.ms = limitMs;
    Script script{until};
    return runner.run(&script) == kExitOk;
  }

  // Holds `key` down from the start of the run, as a key pressed before the first picture.
  void holdFromStart(int key) { heldFromStart_ = key; }

  // A player who presses Enter whenever nothing is held.
  static int pressEnter(const Form&) { return VK_RETURN; }
  static int pressNothing(const Form&) { return 0; }

 private:
  class Program final : public zel::Program {
   public:
    Program(SceneDriver& d, KeyPolicy keys, std::function<bool(const Form&)> done,
            std::function<void(Form&)> start)
        : d_(d),
          inner_(*d.form_),
          keys_(std::move(keys)),
          done_(std::move(done)),
          start_(std::move(start)) {}
    void load() override {
      inner_.load();
      d_.pictures_ = std::make_unique<KnownPictures>(d_.platform());
      if (start_) start_(*d_.form_);
      if (d_.heldFromStart_) inject(InputEvent::Kind::KeyDown, d_.heldFromStart_);
      d_.observe(true);
    }
    void frameTick() override {
      inner_.frameTick();
      d_.observe(false);
      if (d_.heldFromStart_ || holding_) return;
      if (held_) {
        inject(InputEvent::Kind::KeyUp, held_);
        held_ = 0;
      } else if (int key = keys_(*d_.form_)) {
        inject(InputEvent::Kind::KeyDown, key < 0 ? -key : key);
        if (key < 0)
          holding_ = true;
        else
          held_ = key;
      }
    }
    void musicTick() override {
      inner_.musicTick();
      d_.observeMusic();
    }
    void keyDown(int keyCode, int shift) override { inner_.keyDown(keyCode, shift); }
    void keyUp(int keyCode, int shift) override { inner_.keyUp(keyCode, shift); }
    void paint() override { inner_.paint(); }
    bool unload() override { return inner_.unload(); }
    std::string dumpJson() const override { return inner_.dumpJson(); }
    std::optional<std::string> dumpField(std::string_view name) const override {
      if (name == "Done") return done_(*d_.form_) ? "1" : "0";
      return inner_.dumpField(name);
    }

   private:
    void inject(InputEvent::Kind kind, int key) {
      InputEvent e;
      e.kind = kind;
      e.keyCode = key;
      d_.platform().backend().inject(e);
    }
    SceneDriver& d_;
    FormProgram inner_;
    KeyPolicy keys_;
    std::function<bool(const Form&)> done_;
    std::function<void(Form&)> start_;
    int held_ = 0;
    bool holding_ = false;
  };

  void note(const std::string& what) { trace_.push_back({platform_->now(), what}); }

  // Scenario ID and line of a text, as "ID:line"; the text itself when no line holds it. A
  // text that several lines hold ("終わり") is named from the scenario of the line before.
  std::string lineName(const std::string& text) {
    if (lineNames_.empty()) {
      for (int id = 0; id < 15; ++id)
        for (int line = 0; line < 301; ++line) {
          const std::string& t = form_->ScenarioTable[size_t(id)][size_t(line)];
          if (!t.empty()) lineNames_[t].push_back({id, line});
        }
    }
    auto it = lineNames_.find(text);
    if (it == lineNames_.end()) return "'" + text + "'";
    std::pair<int, int> chosen = it->second.front();
    for (const auto& candidate : it->second)
      if (candidate.first == scenario_) chosen = candidate;
    scenario_ = chosen.first;
    return std::to_string(chosen.first) + ":" + std::to_string(chosen.second);
  }

  void observeMusic() {
    const Form& f = *form_;
    std::string music =
        f.MusicFile.empty() ? "off" : f.MusicFile + (f.MusicRepeat == 1 ? " repeat" : " once");
    if (music != music_) note("music " + (music_ = music));
  }

  void observe(bool first) {
    const Form& f = *form_;
    observeMusic();
    if (f.LastSound != sound_ && !f.LastSound.empty()) note("sound " + (sound_ = f.LastSound));

    bool effectEnded = false;
    if (f.EffectKind != effectKind_ && f.EffectKind != 0) {
      if (effectKind_ != 0) note(effectName(effectKind_) + " " + std::to_string(frames_));
      frames_ = 0;
    } else if (f.EffectPos != effectPos_ && effectKind_ != 0) {
      ++frames_;
      if (f.EffectKind == 0) {
        note(effectName(effectKind_) + " " + std::to_string(frames_));
        effectEnded = true;
      }
    }
    effectKind_ = f.EffectKind;
    effectPos_ = f.EffectPos;

    bool lineChanged = f.MessageText != message_;
    if (lineChanged || effectEnded) {
      std::string picture = pictures_->name(platform_->window.image);
      if (picture != picture_) note("picture " + (picture_ = picture));
    }
    if (lineChanged) note("line " + lineName(message_ = f.MessageText));

    struct stat st {};
    ino_t inode = stat(saveFile("D_System").c_str(), &st) == 0 ? st.st_ino : 0;
    if (!first && inode != saveInode_) note("save");
    saveInode_ = inode;

    if (!first && f.RunMode != runMode_ && f.RunMode == 6)
      note("transition " + std::to_string(f.TransitionNo));
    if (!first && f.RunMode == 4 && (f.EventNo != eventNo_ || runMode_ != 4))
      note("event " + std::to_string(f.EventNo));
    runMode_ = f.RunMode;
    eventNo_ = f.EventNo;
  }

  static std::string effectName(int kind) { return kind == 1 ? "open" : "close"; }

  SavedState saved_;
  TempDir saveDir_;
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<Form> form_;
  std::unique_ptr<KnownPictures> pictures_;
  std::vector<TraceEntry> trace_;
  std::map<std::string, std::vector<std::pair<int, int>>> lineNames_;
  int scenario_ = -1;  // of the last line shown
  int heldFromStart_ = 0;

  std::string music_ = "off", sound_, message_, picture_;
  int effectKind_ = 0, frames_ = 0, runMode_ = 0, eventNo_ = 0;
  double effectPos_ = 0;
  ino_t saveInode_ = 0;
};

// Trace entries "line ID:first" .. "line ID:last".
inline std::vector<std::string> lines(int id, int first, int last) {
  std::vector<std::string> out;
  for (int line = first; line <= last; ++line)
    out.push_back("line " + std::to_string(id) + ":" + std::to_string(line));
  return out;
}

// Joins pieces of an expected trace.
inline std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace zel::test
