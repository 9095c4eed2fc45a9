/*
 * Finds a recipe by name in parsed JSON and has a SoundSynth render or just measure it, returning
 * a null clip and an error text on failure.
 */
#include "engine/audio/ClipLibrary.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/audio/SoundSynth.h"

namespace engine {

AudioClipRef SynthesizeClipByName(const nlohmann::json& recipes, const std::string& name, bool withSamples,
                                  const std::string& file, std::string& error) {
  if (!recipes.is_object() || !recipes.contains("clips") || !recipes["clips"].is_array()) {
    error = file + ": needs a \"clips\" list";
    return nullptr;
  }
  for (const auto& recipe : recipes["clips"]) {
    // Entries that aren't objects or lack a name are passed over. The first match decides: if its
    // synthesis throws, later duplicates aren't tried.
    if (!recipe.is_object() || !recipe.contains("name") || recipe["name"] != name) continue;
    try {
      SoundSynth synth(file);
      return std::make_shared<const AudioClipData>(withSamples ? synth.Synthesize(recipe) : synth.Measure(recipe));
    } catch (const std::runtime_error& e) {
      error = e.what();
      return nullptr;
    }
  }
  error = file + ": no sound clip \"" + name + "\"";
  return nullptr;
}

}  // namespace engine
