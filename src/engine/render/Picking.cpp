/*
 * Turns a screen point into a physics raycast through the main camera, and finds the thing a part
 * belongs to by walking up its parents.
 */
#include "engine/render/Picking.h"

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"

namespace engine {

bool IsPickable(const GameObject& object) {
  return object.GetComponent<Rigidbody>() || object.GetComponent<Collider>();
}

const Transform* PickableOwner(const Transform& t) {
  // The walk starts at t itself, so a part with its own collider answers before a body above it.
  for (const Transform* p = &t; p; p = p->parent())
    if (IsPickable(p->gameObject())) return p;
  return nullptr;
}

bool PickAt(World& world, const Vec2& screenPoint, RaycastHit& hit, float maxDistance, unsigned layerMask) {
  const Camera* camera = Camera::Main(world);
  if (!camera) return false;
  return world.Service<Physics>().Raycast(camera->ScreenPointToRay(screenPoint), hit, maxDistance, layerMask);
}

bool PickUnderPointer(World& world, RaycastHit& hit, float maxDistance, unsigned layerMask) {
  return PickAt(world, world.pointer().position, hit, maxDistance, layerMask);
}

}  // namespace engine
