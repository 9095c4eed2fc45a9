#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"

namespace engine {

static constexpr Vec3 kGravity{0, -9.81f, 0};

// ---- shapes ----

Rigidbody* Collider::attachedRigidbody() const {
  for (const Transform* t = &transform(); t; t = t->parent())
    if (auto* b = t->gameObject().GetComponent<Rigidbody>()) return b;
  return nullptr;
}
void Collider::OnEnable() { world().physics().Register(this); }
void Collider::OnDisable() { world().physics().Unregister(this); }

float SphereCollider::WorldRadius() const {
  Vec3 s = glm::abs(transform().lossyScale());
  return radius * std::max({s.x, s.y, s.z});
}

static bool RaySphere(const Ray& ray, const Vec3& c, float r, float maxDistance, RaycastHit& hit) {
  Vec3 oc = ray.origin - c;
  float b = glm::dot(oc, ray.direction);
  float cc = glm::dot(oc, oc) - r * r;
  float disc = b * b - cc;
  if (disc < 0) return false;
  float s = std::sqrt(disc);
  float t = -b - s;
  if (t < 0) t = -b + s;
  if (t < 0 || t > maxDistance) return false;
  hit.distance = t;
  hit.point = ray.origin + ray.direction * t;
  hit.normal = glm::normalize(hit.point - c);
  return true;
}

bool SphereCollider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  return RaySphere(ray, WorldCenter(), WorldRadius(), maxDistance, hit);
}

bool BoxCollider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  // Slab test in the box's local space (scale included), distances back in world units.
  Mat4 toLocal = glm::inverse(transform().localToWorldMatrix());
  Vec3 o = Vec3(toLocal * Vec4(ray.origin, 1)) - center;
  Vec3 d = Vec3(toLocal * Vec4(ray.direction, 0));
  Vec3 half = size * 0.5f;
  float tmin = -1e30f, tmax = 1e30f;
  int axis = 0;
  float sign = 1;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < 1e-9f) {
      if (o[i] < -half[i] || o[i] > half[i]) return false;
      continue;
    }
    float t1 = (-half[i] - o[i]) / d[i], t2 = (half[i] - o[i]) / d[i];
    float s = -1;
    if (t1 > t2) {
      std::swap(t1, t2);
      s = 1;
    }
    if (t1 > tmin) {
      tmin = t1;
      axis = i;
      sign = s;
    }
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return false;
  }
  float t = tmin >= 0 ? tmin : tmax;
  if (t < 0) return false;
  // Local t is in units of the world ray's direction, so it is a world distance.
  if (t > maxDistance) return false;
  hit.distance = t;
  hit.point = ray.origin + ray.direction * t;
  Vec3 n(0);
  n[axis] = sign;
  hit.normal = glm::normalize(transform().rotation() * n);
  return true;
}

float SphereCollider::HalfHeight() const { return WorldRadius(); }
float BoxCollider::HalfHeight() const { return size.y * 0.5f * std::fabs(transform().lossyScale().y); }
float CapsuleCollider::HalfHeight() const { return height * 0.5f * std::fabs(transform().lossyScale().y); }

float BoxCollider::BoundingRadius() const { return glm::length(size * glm::abs(transform().lossyScale())) * 0.5f; }

bool BoxCollider::Contains(const Vec3& world) const {
  Vec3 p = transform().InverseTransformPoint(world) - center;
  Vec3 h = size * 0.5f;
  return std::fabs(p.x) <= h.x && std::fabs(p.y) <= h.y && std::fabs(p.z) <= h.z;
}

bool CapsuleCollider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  // Sample the capsule as the nearest of its end spheres and a swept core.
  Vec3 s = glm::abs(transform().lossyScale());
  float r = radius * std::max(s.x, s.z);
  float half = std::max(0.0f, height * 0.5f * s.y - r);
  Vec3 c = WorldCenter();
  Vec3 axis = transform().up();
  Vec3 a = c - axis * half, b = c + axis * half;
  bool any = false;
  RaycastHit best;
  best.distance = maxDistance;
  RaycastHit h;
  if (RaySphere(ray, a, r, best.distance, h)) { best = h; any = true; }
  if (RaySphere(ray, b, r, best.distance, h)) { best = h; any = true; }
  // Infinite cylinder around the axis, limited to the segment.
  Vec3 d = ray.direction - axis * glm::dot(ray.direction, axis);
  Vec3 o = (ray.origin - a) - axis * glm::dot(ray.origin - a, axis);
  float A = glm::dot(d, d), B = 2 * glm::dot(o, d), C = glm::dot(o, o) - r * r;
  float disc = B * B - 4 * A * C;
  if (A > 1e-9f && disc >= 0) {
    float t = (-B - std::sqrt(disc)) / (2 * A);
    if (t >= 0 && t < best.distance) {
      Vec3 p = ray.origin + ray.direction * t;
      float along = glm::dot(p - a, axis);
      if (along >= 0 && along <= 2 * half) {
        best.distance = t;
        best.point = p;
        best.normal = glm::normalize((p - a) - axis * along);
        any = true;
      }
    }
  }
  if (any) hit = best;
  return any;
}

float CapsuleCollider::BoundingRadius() const {
  Vec3 s = glm::abs(transform().lossyScale());
  return std::max(radius * std::max(s.x, s.z), height * 0.5f * s.y);
}

void Rigidbody::AddForce(const Vec3& force, bool impulse) {
  if (isKinematic || mass <= 0) return;
  velocity += impulse ? force / mass : force / mass * World::kFixedStep;
  resting = false;
}
void Rigidbody::OnEnable() { world().physics().Register(this); }
void Rigidbody::OnDisable() { world().physics().Unregister(this); }

// ---- the world ----

void Physics::Register(Collider* c) {
  if (std::find(_colliders.begin(), _colliders.end(), c) == _colliders.end()) _colliders.push_back(c);
}
void Physics::Unregister(Collider* c) { _colliders.erase(std::remove(_colliders.begin(), _colliders.end(), c), _colliders.end()); }
void Physics::Register(Rigidbody* b) {
  if (std::find(_bodies.begin(), _bodies.end(), b) == _bodies.end()) _bodies.push_back(b);
}
void Physics::Unregister(Rigidbody* b) { _bodies.erase(std::remove(_bodies.begin(), _bodies.end(), b), _bodies.end()); }

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, unsigned layerMask) const {
  bool any = false;
  hit.distance = maxDistance;
  for (Collider* c : _colliders) {
    if (c->IsDestroying() || c->isTrigger || !c->isActiveAndEnabled()) continue;
    if (!(layerMask & (1u << unsigned(c->gameObject().layer)))) continue;
    RaycastHit h;
    if (c->Raycast(ray, hit.distance, h) && h.distance <= hit.distance) {
      hit = h;
      hit.collider = c;
      any = true;
    }
  }
  return any;
}

namespace {
void ForListeners(GameObject& go, const std::function<void(ContactListener&)>& fn) {
  std::vector<Component*> comps;
  for (auto& c : go.components()) comps.push_back(c.get());
  for (Component* c : comps)
    if (auto* l = dynamic_cast<ContactListener*>(c); l && c->isActiveAndEnabled()) fn(*l);
}
}  // namespace

void Physics::Step(float dt) {
  // Integrate the free bodies; a body rests on the first solid surface
  // below its collider (the table, a plate, the floor).
  for (Rigidbody* b : std::vector<Rigidbody*>(_bodies)) {
    if (b->IsDestroying() || !b->isActiveAndEnabled() || b->isKinematic) continue;
    if (b->useGravity) b->velocity += kGravity * dt;
    b->velocity *= 1.0f / (1.0f + b->drag * dt);
    Transform& t = b->transform();
    Vec3 pos = t.position();
    Vec3 next = pos + b->velocity * dt;
    Collider* own = b->GetComponent<Collider>();
    float half = own ? own->HalfHeight() : 0.0f;
    float lift = own ? own->WorldCenter().y - pos.y : 0.0f;  // centre above the object's origin
    if (b->velocity.y <= 0) {
      Ray down{Vec3(pos.x, pos.y + lift, pos.z), Vec3(0, -1, 0)};
      float reach = half + std::max(0.0f, pos.y - next.y) + 0.01f;
      float bestDist = reach;
      bool ground = false;
      for (Collider* c : _colliders) {
        if (c == own || c->isTrigger || !c->isActiveAndEnabled() || c->attachedRigidbody() == b) continue;
        RaycastHit h;
        if (c->Raycast(down, bestDist, h)) {
          bestDist = h.distance;
          ground = true;
        }
      }
      if (ground) {
        float groundY = down.origin.y - bestDist;
        if (next.y + lift - half <= groundY) {
          next.y = groundY + half - lift;
          b->velocity = Vec3(b->velocity.x * 0.8f, 0, b->velocity.z * 0.8f);
          b->resting = glm::length(b->velocity) < 0.01f;
        }
      }
    }
    t.SetPosition(next);
  }
  // Contacts and triggers by overlapping bounding spheres, gathered during
  // the step and handed out after it.
  std::set<std::pair<int, int>> now;
  std::vector<std::pair<Collider*, Collider*>> entered;
  for (size_t i = 0; i < _colliders.size(); ++i)
    for (size_t j = i + 1; j < _colliders.size(); ++j) {
      Collider* a = _colliders[i];
      Collider* c = _colliders[j];
      if (!a->isActiveAndEnabled() || !c->isActiveAndEnabled()) continue;
      Rigidbody* ra = a->attachedRigidbody();
      Rigidbody* rc = c->attachedRigidbody();
      if (!ra && !rc) continue;  // two static colliders never touch
      if (ra == rc) continue;
      float d = glm::length(a->WorldCenter() - c->WorldCenter());
      if (d > a->BoundingRadius() + c->BoundingRadius()) continue;
      int ia = a->GetInstanceID(), ic = c->GetInstanceID();
      std::pair<int, int> key{std::min(ia, ic), std::max(ia, ic)};
      now.insert(key);
      if (!_touching.count(key)) entered.push_back({a, c});
    }
  _touching = std::move(now);
  for (auto& [a, c] : entered) {
    Ref<Collider> ra(a), rc(c);
    auto notify = [](Collider& self, Collider& other) {
      if (self.isTrigger || other.isTrigger)
        ForListeners(self.gameObject(), [&](ContactListener& l) { l.OnTriggerEnter(other); });
      else
        ForListeners(self.gameObject(), [&](ContactListener& l) {
          l.OnCollisionEnter(Collision{&other, (self.WorldCenter() + other.WorldCenter()) * 0.5f});
        });
    };
    if (ra && rc) notify(*ra, *rc);
    if (ra && rc) notify(*rc, *ra);
  }
}

void RegisterPhysicsComponents() {
  ComponentRegistry::Add<SphereCollider>();
  ComponentRegistry::Add<BoxCollider>();
  ComponentRegistry::Add<CapsuleCollider>();
  ComponentRegistry::Add<Rigidbody>();
}

}  // namespace engine
