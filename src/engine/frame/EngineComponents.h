#pragma once

namespace engine {
// Makes the engine's own component classes known to scene files.
void RegisterEngineComponents();
}  // namespace engine
