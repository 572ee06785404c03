#include "app/form.h"

namespace zel {

Form::Form(Platform& platform) : pf(platform) {}

}  // namespace zel
