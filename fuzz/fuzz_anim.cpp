// Animation data: a clip, and the same text read as an animator controller.
#include "FuzzFiles.h"
#include "engine/anim/AnimController.h"
#include "engine/core/Content.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Write("fuzz.json", data, size);
  std::string error;
  {
    engine::Content content(fuzz::Scratch());
    content.LoadAnimClip("fuzz.json", error);
  }
  engine::Content content(fuzz::Scratch());
  engine::LoadAnimController(content, "fuzz.json", error);
  return 0;
}
