// Placeholder definitions until the music and sound procedures land; deleted by that work.
#include "app/form.h"

namespace zel {
void Form::Midiplay(const std::string&, int) {}
void Form::midistop() {}
void Form::midiw_Timer() {}
void Form::Soundpl(int) {}
void Form::voicepl(int) {}
void Form::Soundst() {}
}  // namespace zel
