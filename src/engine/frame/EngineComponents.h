#pragma once

namespace engine {
// Makes the component classes of every engine service known to scene files.
void RegisterEngineComponents();
}  // namespace engine
