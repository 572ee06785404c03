// The looks of the characters who appear in more than one picture.
#pragma once

#include <string>

#include "figure.h"

namespace sample {

Look hostLook();       // ミルテ, the host
Look storyGirlLook();  // the little devil locked in the tower
Look devilLadyLook();  // the grown devil of the adult story

// The maker's copyright line, as the staff roll writes it; on the notice picture and the title.
extern const char* const kCopyrightLine;

}  // namespace sample
