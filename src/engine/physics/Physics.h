// Rigid bodies, colliders, ray casts, contacts and triggers.
#pragma once
#include <set>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class World;
class Collider;
class Rigidbody;

struct RaycastHit {
  Collider* collider = nullptr;
  Vec3 point{0};
  Vec3 normal{0};
  float distance = 0;
};

class Physics {
 public:
  explicit Physics(World& world) : _world(world) {}
  // One fixed step: integrate bodies, resolve resting contacts, then hand
  // out the contact and trigger callbacks gathered during the step.
  void Step(float dt);
  // The nearest hit of active colliders on the layers of the mask.
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = 1e9f, unsigned layerMask = ~0u) const;

  void Register(Collider* c);
  void Unregister(Collider* c);
  void Register(Rigidbody* b);
  void Unregister(Rigidbody* b);
  const std::vector<Collider*>& colliders() const { return _colliders; }

 private:
  World& _world;
  std::vector<Collider*> _colliders;
  std::vector<Rigidbody*> _bodies;
  std::set<std::pair<int, int>> _touching;  // pairs of collider instance numbers in contact
};

// Makes the physics component classes known to scene files.
void RegisterPhysicsComponents();

}  // namespace engine
