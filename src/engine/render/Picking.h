// What is under a finger. A screen point (pixels of the 540x960 game
// screen, origin top left) becomes a ray through the main camera, and the
// nearest collider on the layers of the mask within the distance answers.
// The frame's taps on colliders and every behaviour that looks under the
// finger go through here, so how a finger becomes a ray is said once.
//
// What a finger picks is a thing as a whole: an object with a collider (a
// ray stops on it) or with a body (its colliders are its parts). The
// highlight of a chosen thing glows over the whole of it: the painter asks
// PickableOwner which thing a drawn part belongs to.
#pragma once
#include "engine/core/Math.h"
#include "engine/physics/Physics.h"

namespace engine {

class GameObject;
class Transform;
class World;

// Can a finger pick this object: does it carry a collider or a body?
bool IsPickable(const GameObject& object);
// The nearest object at or above t that a finger can pick, or nullptr.
const Transform* PickableOwner(const Transform& t);

// False when nothing is hit or there is no main camera.
bool PickAt(World& world, const Vec2& screenPoint, RaycastHit& hit, float maxDistance, unsigned layerMask = ~0u);
// The same at the pointer's position in this frame.
bool PickUnderPointer(World& world, RaycastHit& hit, float maxDistance, unsigned layerMask = ~0u);

}  // namespace engine
