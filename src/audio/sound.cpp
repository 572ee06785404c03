// Sound effects and voices: WAV files on the one effect voice; a new sound replaces the one
// playing.
#include "app/form.h"

namespace zel {
namespace {

// Plays a game path on the effect voice. A name that is missing or not a sound (an empty
// table entry names the bare folder) still stops the sound playing, since a new sound always
// takes the one voice; the scene goes on in silence, and a named file that cannot be played
// is warned of once.
void playEffect(Platform& pf, const std::string& gamePath, bool named) {
  std::optional<std::filesystem::path> file = pf.gameFile(gamePath);
  const bool played = file && pf.audio().playSound(*file);
  if (!file) pf.audio().playSound({});
  if (!played && named) pf.warnOnce("cannot play sound " + gamePath);
}

}  // namespace

void Form::Soundpl(int 効果音ID) {
  const bool known = 効果音ID >= 0 && size_t(効果音ID) < SoundNameTable.size();
  const std::string name = known ? SoundNameTable[size_t(効果音ID)] : std::string();
  LastSound = "se\\" + name;
  playEffect(pf, LastSound, !name.empty());
}

void Form::voicepl(int 効果音ID) {
  const bool known = 効果音ID >= 0 && size_t(効果音ID) < VoiceNameTable.size();
  const std::string name = known ? VoiceNameTable[size_t(効果音ID)] : std::string();
  LastSound = "voice\\" + name;
  playEffect(pf, LastSound, !name.empty());
}

void Form::Soundst() {
  pf.audio().playSound({});
}

}  // namespace zel
