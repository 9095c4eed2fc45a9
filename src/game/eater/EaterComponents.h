#pragma once

namespace game {
// Makes the streamer's classes and the food record known to scene files.
void RegisterEaterComponents();
}  // namespace game
