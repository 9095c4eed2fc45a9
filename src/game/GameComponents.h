#pragma once

namespace game {
// Makes the engine's and the game's component classes known to scene files.
void RegisterGameComponents();
}  // namespace game
