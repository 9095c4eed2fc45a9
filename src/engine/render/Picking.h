// What is under a finger. A screen point (pixels of the 540x960 game
// screen, origin top left) becomes a ray through the main camera, and the
// nearest collider on the layers of the mask within the distance answers.
// The frame's taps on colliders and every behaviour that looks under the
// finger go through here, so how a finger becomes a ray is said once.
#pragma once
#include "engine/core/Math.h"
#include "engine/physics/Physics.h"

namespace engine {

class World;

// False when nothing is hit or there is no main camera.
bool PickAt(World& world, const Vec2& screenPoint, RaycastHit& hit, float maxDistance, unsigned layerMask = ~0u);
// The same at the pointer's position in this frame.
bool PickUnderPointer(World& world, RaycastHit& hit, float maxDistance, unsigned layerMask = ~0u);

}  // namespace engine
