// The kinds of step that every scene is made of. A scene does one step per tick and keeps its
// place in SceneStep; these are the steps that several scenes share.
#pragma once

#include <string>

#include "app/form.h"

namespace zel::scene {

inline constexpr const char* kHostRoom = "graphic\\background\\S_Storage1.dsj";
inline constexpr const char* kHostTheme = "midi\\Myrtes_theme.dsm";
inline constexpr const char* kHostSmiling = "charact\\Myrte_2.dsg";
inline constexpr const char* kHostWaving = "charact\\Myrte_3.dsg";
inline constexpr const char* kHostMask = "charact\\Myrte_1m.dsg";
inline constexpr const char* kEndingMusic = "midi\\fin.dsm";

// Opening step of the host-character scenes and notices: their music from the start, and the
// host's room revealed out of black. Waits for the effect at step 2.
inline void openHostRoom(Form& f, const std::string& music) {
  f.midistop();
  f.Midiplay(music, 1);
  f.grpl(kHostRoom);
  f.画面エフェクト初期(1);
  f.SceneStep = 2;
}

// The host stands centred in her room; the room is restored first, so an earlier portrait goes.
inline void showHost(Form& f, const char* portrait) {
  f.キャラクター立ち絵出現(portrait, kHostMask, -1, 0);
}

// First line of a host scene: an empty window, the host, then the line.
inline void firstHostLine(Form& f, int line) {
  f.メッセージウインドゥ出現();
  showHost(f, kHostSmiling);
  f.Message(0, line, 0);
}

// Opening step of the stories: their music, and the screen black at once, without an effect.
inline void openBlack(Form& f, const std::string& music) {
  f.midistop();
  f.Midiplay(music, 1);
  f.grpl2("");
  f.SceneStep = 2;
}

// A scene break's new picture: new music and the picture revealed out of black. Waits for the
// effect at `next`.
inline void revealPicture(Form& f, const std::string& music, const std::string& picture, int next) {
  f.Midiplay(music, 1);
  f.grpl(picture);
  f.画面エフェクト初期(1);
  f.SceneStep = next;
}

// The "終わり" line: the ending music once, the line without the advance button. The wait at
// `next` follows.
inline void endingLine(Form& f, int scenarioId, int line, int next) {
  f.midistop();
  f.Midiplay(kEndingMusic, 0);
  f.Message(scenarioId, line, 1);
  f.SceneStep = next;
}

// The wait after the "終わり" line: a key held down or the ending music played out (or never
// opened) moves on. The key stays recorded for whatever comes next.
inline void endingWait(Form& f) {
  if (f.InputKey == 0 && f.MusicPlaying) return;
  f.midistop();
  ++f.SceneStep;
}

}  // namespace zel::scene
