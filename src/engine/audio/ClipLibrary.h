// Sound clips by name, made from the recipes of content/sounds.json.
#pragma once
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Assets.h"

namespace engine {

// The clip of that name; with samples only when withSamples is set (the
// silent device needs only the length). nullptr and an error naming the
// file and the clip when there is no such recipe or it is malformed.
AudioClipRef SynthesizeClipByName(const nlohmann::json& recipes, const std::string& name, bool withSamples,
                                  const std::string& file, std::string& error);

}  // namespace engine
