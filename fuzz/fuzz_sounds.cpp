// A file of sound recipes, each read and synthesised.
#include <stdexcept>

#include "FuzzFiles.h"
#include "engine/audio/SoundSynth.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::Write("fuzz-sounds.json", data, size);
  try {
    engine::LoadSoundRecipes(path, true);
  } catch (const std::runtime_error&) {
    // A refused file: the message names it; nothing else to check here.
  }
  return 0;
}
