// One number for the state of a run: every object of the loaded scenes (its
// path, name, tag, layer, whether it is active, its transform), every
// component's class, enabled flag and described fields, the game time and
// frame count, and the shared random generator. Two runs with the same
// fingerprint ended in the same state; a changed fingerprint is a changed
// game, on purpose or not. Floats count by their exact bits.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/World.h"

namespace app {

uint64_t Fingerprint(engine::World& world);
// As the programs print it: 16 hexadecimal digits.
std::string FingerprintText(engine::World& world);

}  // namespace app
