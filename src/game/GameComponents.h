#pragma once

namespace game {
// Makes the game's component classes known to scene files (the app makes
// the engine's known too).
void RegisterGameComponents();
}  // namespace game
