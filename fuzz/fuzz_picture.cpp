// Picture loading from arbitrary bytes: into an auto-size surface and into a fixed-size framed
// one. Seed it with tests/fixtures/pictures.
#include <cstddef>
#include <cstdint>

#include "platform/surface.h"

// A damaged header can ask the decoder for an impossible allocation; in a real run malloc
// returns null and the load fails cleanly, so the fuzzer's allocator does the same.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zel::Surface autoSized;
  autoSized.autoSize = true;
  autoSized.frame = 2;
  autoSized.loadPictureFromMemory(data, size);

  zel::Surface fixed;
  fixed.backColor = zel::rgb(10, 20, 30);
  fixed.setInnerSize(24, 12);
  fixed.loadPictureFromMemory(data, size);
  return 0;
}
