// A level is a short file under content/levels/: its kind (eating, bonus or
// cooking), its streamer, its foods and where they stand, how many wanted
// foods fill the face, the food panel or the shelf, the final bar. The
// shared parts a level is made of (camera, game manager with its screens,
// chat, studio, streamer, food panel, kitchen) are files under
// templates/parts/, written by scripts/make_scenes.py. ComposeLevel puts a
// level's parts together with its numbers into the scene document the
// engine builds; docs/LEVELS.md lists every field.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Content.h"

namespace game {

// The scene of a level file; null, with every problem (file and field) in
// errors, when the level is wrong or names a part, food or streamer that
// does not exist.
std::shared_ptr<const nlohmann::json> ComposeLevel(engine::Content& content, const std::string& file,
                                                   const nlohmann::json& level, std::vector<std::string>& errors);

// Lets the content folder turn level files into scenes.
void RegisterLevelComposer();

}  // namespace game
