#include "engine/physics/Physics.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <tuple>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Lanes.h"

namespace engine {

namespace {
constexpr float kSlop = 0.004f;            // overlap left alone, and the look-ahead of discrete bodies
constexpr float kTouch = 0.005f;           // closer than this counts as touching for the callbacks
constexpr float kBounceThreshold = 1.0f;   // slower hits do not bounce
constexpr float kPushBack = 0.2f;          // share of an overlap removed each step
constexpr float kMaxPushSpeed = 1.0f;      // fastest an overlap is pushed apart
// A body made in play inside others glides to a free place at most this fast,
// and at most twice its own width a second, giving up after a while.
constexpr float kGlideSpeed = 0.5f;
constexpr float kGlideRate = 2.0f;
constexpr float kGlideTimeout = 1.5f;
constexpr int kMaxGlides = 3;
constexpr int kRoomRings = 4;              // it looks for room up to two widths away, in half widths,
constexpr int kRoomLevels = 3;             // on what it stands on, or on top of the others
constexpr int kVelocityIterations = 20;
constexpr int kPushIterations = 5;
constexpr float kSleepSpeed = 0.03f;
constexpr float kSleepSpin = 0.1f;
constexpr float kSleepAfter = 0.5f;        // seconds of stillness before a body sleeps
constexpr float kStillToStandOn = 0.1f;    // seconds of stillness before a body may be given a place on it
// A ball's turning is resisted where it presses on something, up to this
// share of its push times its radius: a meatball rolls to a stop on the
// pan instead of spinning on its spot for ever (and keeping its heap awake).
constexpr float kRollingResistance = 0.02f;
// Last step's push of a pair is taken at the nearest of its points within this.
constexpr float kMatchDistance = 0.01f;
const float kMatchSquare = LeastSquareFor(kMatchDistance);
}  // namespace

// ---- shapes of the colliders ----

Rigidbody* Collider::attachedRigidbody() const {
  // Asked of every collider every step; the answer changes only with the
  // parents or their components.
  if (_bodyLayout == GameObject::LayoutVersion()) return _body;
  _body = nullptr;
  for (const Transform* t = &transform(); t && !_body; t = t->parent()) _body = t->gameObject().GetComponent<Rigidbody>();
  _bodyLayout = GameObject::LayoutVersion();
  return _body;
}
void Collider::OnEnable() { world().Service<Physics>().Register(this); }
void Collider::OnDisable() { world().Service<Physics>().Unregister(this); }

bool Collider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  return RaycastShape(ray, WorldShape(), maxDistance, hit);
}

Vec3 Collider::ClosestPoint(const Vec3& world) const { return ClosestPointOnShape(WorldShape(), world); }

// A shape's centre and axes in the world, and its object's lossy scale.
static Shape Placed(Shape::Kind kind, const Transform& t, const Vec3& localCenter, Vec3& scale) {
  Shape s;
  s.kind = kind;
  Quat rotation;
  t.Place(localCenter, s.center, rotation, scale);
  s.axes = glm::mat3_cast(rotation);
  return s;
}

static float SphereRadius(float radius, const Vec3& lossyScale) {
  Vec3 s = glm::abs(lossyScale);
  return radius * std::max({s.x, s.y, s.z});
}
float SphereCollider::WorldRadius() const { return SphereRadius(radius, transform().lossyScale()); }
float SphereCollider::HalfHeight() const { return WorldRadius(); }
Shape SphereCollider::WorldShape() const {
  Vec3 scale;
  Shape s = Placed(Shape::Kind::Sphere, transform(), center, scale);
  s.radius = SphereRadius(radius, scale);
  return s;
}

static Shape BoxShape(const Transform& t, const Vec3& localCenter, const Vec3& size) {
  Vec3 scale;
  Shape s = Placed(Shape::Kind::Box, t, localCenter, scale);
  s.half = glm::abs(size * scale) * 0.5f;
  return s;
}

float BoxCollider::HalfHeight() const { return size.y * 0.5f * std::fabs(transform().lossyScale().y); }
float BoxCollider::BoundingRadius() const { return glm::length(size * glm::abs(transform().lossyScale())) * 0.5f; }
Shape BoxCollider::WorldShape() const { return BoxShape(transform(), center, size); }
bool BoxCollider::Contains(const Vec3& world) const {
  Vec3 p = transform().InverseTransformPoint(world) - center;
  Vec3 h = size * 0.5f;
  return std::fabs(p.x) <= h.x && std::fabs(p.y) <= h.y && std::fabs(p.z) <= h.z;
}

float CapsuleCollider::HalfHeight() const { return height * 0.5f * std::fabs(transform().lossyScale().y); }
float CapsuleCollider::BoundingRadius() const {
  Vec3 s = glm::abs(transform().lossyScale());
  return std::max(radius * std::max(s.x, s.z), height * 0.5f * s.y);
}
Shape CapsuleCollider::WorldShape() const {
  Vec3 scale;
  Shape s = Placed(Shape::Kind::Capsule, transform(), center, scale);
  Vec3 sc = glm::abs(scale);
  s.radius = radius * std::max(sc.x, sc.z);
  s.halfSegment = std::max(0.0f, height * 0.5f * sc.y - s.radius);
  return s;
}

Shape MeshCollider::WorldShape() const { return BoxShape(transform(), center, size); }
float MeshCollider::HalfHeight() const { return WorldShape().half.y; }
float MeshCollider::BoundingRadius() const { return glm::length(WorldShape().half); }

// ---- bodies ----

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  if (isKinematic || mass <= 0) return;
  velocity += mode == ForceMode::Impulse ? force / mass : force / mass * World::kFixedStep;
  WakeUp();
}

void Rigidbody::AddExplosionForce(float strength, const Vec3& centre, float radius, float upwardsModifier,
                                  ForceMode mode) {
  if (isKinematic || mass <= 0) return;
  const Collider* own = GetComponent<Collider>();
  Vec3 at = own ? own->WorldCenter() : transform().position();
  Vec3 nearest = own ? own->ClosestPoint(centre) : at;
  float distance = glm::length(nearest - centre);
  if (radius > 0 && distance > radius) return;
  float falloff = radius > 0 ? 1 - distance / radius : 1;
  Vec3 from = centre - Vec3(0, upwardsModifier, 0);
  Vec3 dir = at - from;
  float len = glm::length(dir);
  dir = len > 1e-6f ? dir / len : Vec3(0, 1, 0);
  AddForce(dir * (strength * falloff), mode);
}

void Rigidbody::WakeUp() {
  resting = false;
  _sleepTime = 0;
}

void Rigidbody::Sleep() {
  resting = true;
  velocity = Vec3(0);
  angularVelocity = Vec3(0);
  _lastPosition = transform().position();
  _lastRotation = transform().rotation();
}

void Rigidbody::Awake() {
  if (_continuousField) collisionDetectionMode = CollisionDetection::ContinuousDynamic;
  world().Service<Physics>().MarkLinksStale();  // colliders below may move with this one now
}
void Rigidbody::OnDestroy() { world().Service<Physics>().MarkLinksStale(); }
void Rigidbody::OnEnable() {
  _fresh = true;
  _laidOut = world().sceneGoingLive();
  _gliding = false;
  _glideOnBody = false;
  _glides = 0;
  world().Service<Physics>().Register(this);
}
void Rigidbody::OnDisable() {
  world().Service<Physics>().Unregister(this);
  _hasLastPose = false;
}

// ---- the solver ----

struct Physics::BodyState {
  Rigidbody* rb = nullptr;
  Vec3 com{0};      // centre of mass, world
  Vec3 offset{0};   // centre of mass minus the object's position
  Quat rotation{1, 0, 0, 0};
  Vec3 v{0}, w{0};  // velocity and spin
  Vec3 pv{0}, pw{0};  // the overlap push of this step, not kept as speed
  float invMass = 0;
  glm::mat3 invInertia{0.0f};
  float mass = 0;
  const Collider* own = nullptr;  // the collider its mass is spread over, if any
  bool dynamic = false;   // pushed by contacts (awake and not kinematic)
  bool canMove = false;   // not kinematic: may wake
  bool supported = false; // touched something solid this step
  bool placing = false;   // made inside others this step, its place not yet found
};

struct Physics::ShapeEntry {
  Collider* collider = nullptr;
  int id = 0;  // the collider's instance number
  float friction = 0, bounciness = 0;
  Shape shape;
  Vec3 lo{0}, hi{0};
  int body = -1;
  float margin = 0;
  bool trigger = false;
  bool still = false;  // the same shape and margin, bit for bit, as last step
};

struct Physics::CachedManifold {
  bool hit = false;
  Manifold manifold;
};

// What the contact loop reads and writes of a body, packed together. The
// first record is the fixed world (no speed, never pushed); pushes on a
// body that is not pushed this step go to the second, which nothing reads,
// so the loop needs no branch for either.
struct alignas(16) Physics::SolverBody {
  Vec3 v{0};
  float invMass = 0;
  Vec3 w{0};
  glm::mat3 invInertia{0.0f};
};
// The loop moves a body's speed and its spin as two rows of four floats;
// its inverse mass and inertia are read as rows too.
static_assert(sizeof(Physics::SolverBody) == 64 && offsetof(Physics::SolverBody, w) == 16);
static_assert(offsetof(Physics::SolverBody, invMass) + 4 == offsetof(Physics::SolverBody, w) &&
              offsetof(Physics::SolverBody, invInertia) + 36 == sizeof(Physics::SolverBody));

struct Physics::RollingPart {
  float lever = 0;
  glm::mat3 mass{0.0f};
  Vec3 jr{0};
};

namespace {
constexpr int kFixedWorld = 0, kUnread = 1, kFirstBody = 2;
constexpr int kRecord = int(sizeof(Physics::SolverBody));

uint64_t PairKey(int idA, int idB) { return uint64_t(uint32_t(idA)) << 32 | uint32_t(idB); }
size_t HashPair(uint64_t key) { return size_t((key * 0x9E3779B97F4A7C15ull) >> 29); }

bool SameBits(const Shape& x, const Shape& y) {
  static_assert(sizeof(Shape) == 72, "a shape is compared byte for byte: no padding");
  return std::memcmp(&x, &y, sizeof(Shape)) == 0;
}
}  // namespace

void Physics::PairIndex::Clear(size_t expected) {
  size_t size = 64;
  while (size < expected * 2) size *= 2;
  // The room this step needs, emptied: a table grown once for a crowd is
  // not cleared whole at every step after it.
  _slots.assign(size, Slot{});
  _used = 0;
}

void Physics::PairIndex::Put(uint64_t key, int value) {
  if ((_used + 1) * 2 > _slots.size()) {
    std::vector<Slot> old;
    old.swap(_slots);
    _slots.assign(std::max<size_t>(64, old.size() * 2), Slot{});
    _used = 0;
    for (const Slot& slot : old)
      if (slot.key) Put(slot.key, slot.value);
  }
  size_t mask = _slots.size() - 1;
  for (size_t i = HashPair(key) & mask;; i = (i + 1) & mask) {
    if (_slots[i].key == key) {
      _slots[i].value = value;
      return;
    }
    if (!_slots[i].key) {
      _slots[i] = {key, value};
      ++_used;
      return;
    }
  }
}

int Physics::PairIndex::Find(uint64_t key) const {
  if (_slots.empty()) return -1;
  size_t mask = _slots.size() - 1;
  for (size_t i = HashPair(key) & mask; _slots[i].key; i = (i + 1) & mask)
    if (_slots[i].key == key) return _slots[i].value;
  return -1;
}

struct Physics::Contact {
  int a = -1, b = -1;
  bool frozen = false;  // between sleeping or fixed bodies only
  int idA = 0, idB = 0;  // the colliders' instance numbers, to find last step's push
  Vec3 point{0};
  Vec3 n{0}, ra{0}, rb{0}, t1{0}, t2{0};
  float separation = 0;
  float normalMass = 0;  // worked out with the contact loop's batches
  float target = 0;  // the normal speed the contact aims for
  float friction = 0;
  float jn = 0, jt1 = 0, jt2 = 0, jp = 0;
  float rolling = 0;  // a ball's lever against turning: the resistance times its radius
};
// The contact loop's batches read each vector with the float after it, and
// the pushes as the rows (target, friction, jn, jt1) and (jn, jt1, jt2, jp).
static_assert(offsetof(Physics::Contact, t2) + 16 <= sizeof(Physics::Contact) &&
              offsetof(Physics::Contact, friction) == offsetof(Physics::Contact, target) + 4 &&
              offsetof(Physics::Contact, jn) == offsetof(Physics::Contact, friction) + 4 &&
              offsetof(Physics::Contact, jt1) == offsetof(Physics::Contact, jn) + 4 &&
              offsetof(Physics::Contact, jt2) == offsetof(Physics::Contact, jt1) + 4 &&
              offsetof(Physics::Contact, jp) == offsetof(Physics::Contact, jt2) + 4);


void Physics::Register(Collider* c) {
  if (std::find(_colliders.begin(), _colliders.end(), c) == _colliders.end()) _colliders.push_back(c);
  MarkLinksStale();
}
void Physics::Unregister(Collider* c) {
  _colliders.erase(std::remove(_colliders.begin(), _colliders.end(), c), _colliders.end());
  MarkLinksStale();
}
void Physics::Register(Rigidbody* b) {
  if (std::find(_bodies.begin(), _bodies.end(), b) == _bodies.end()) _bodies.push_back(b);
  MarkLinksStale();
}
void Physics::Unregister(Rigidbody* b) {
  _bodies.erase(std::remove(_bodies.begin(), _bodies.end(), b), _bodies.end());
  MarkLinksStale();
}

void Physics::RelinkIfStale() {
  if (!_linksStale) return;
  _linksStale = false;
  for (Rigidbody* rb : _bodies) rb->_ownColliders.clear();
  // A body's own colliders in the order of its object's components.
  for (Rigidbody* rb : _bodies)
    for (const auto& comp : rb->gameObject().components())
      if (auto* c = dynamic_cast<Collider*>(comp.get());
          c && std::find(_colliders.begin(), _colliders.end(), c) != _colliders.end())
        rb->_ownColliders.push_back(c);
}

static glm::mat3 Diagonal(const Vec3& d) {
  glm::mat3 m(0.0f);
  m[0][0] = d.x;
  m[1][1] = d.y;
  m[2][2] = d.z;
  return m;
}

static Vec3 InertiaOf(const Shape& s, float mass) {
  switch (s.kind) {
    case Shape::Kind::Sphere: {
      float i = 0.4f * mass * s.radius * s.radius;
      return Vec3(i);
    }
    case Shape::Kind::Box: {
      Vec3 e = s.half * 2.0f;
      Vec3 e2 = e * e;
      return Vec3(e2.y + e2.z, e2.x + e2.z, e2.x + e2.y) * (mass / 12.0f);
    }
    case Shape::Kind::Capsule: {
      // A cylinder of the capsule's full length.
      float r2 = s.radius * s.radius;
      float h = 2 * (s.halfSegment + s.radius);
      float side = mass * (3 * r2 + h * h) / 12.0f;
      return Vec3(side, 0.5f * mass * r2, side);
    }
  }
  return Vec3(mass * 0.01f);
}

static Vec3 ShapeExtent(const Shape& s) {
  switch (s.kind) {
    case Shape::Kind::Sphere: return Vec3(s.radius);
    case Shape::Kind::Capsule: return glm::abs(s.axes[1]) * s.halfSegment + Vec3(s.radius);
    case Shape::Kind::Box: return glm::abs(s.axes[0]) * s.half.x + glm::abs(s.axes[1]) * s.half.y + glm::abs(s.axes[2]) * s.half.z;
  }
  return Vec3(0);
}

void Physics::GatherBodies(float dt) {
  _states.clear();
  for (Rigidbody* rb : _bodies) {
    rb->_stateIndex = -1;
    if (rb->IsDestroying() || !rb->isActiveAndEnabled()) continue;
    Transform& t = rb->transform();
    BodyState s;
    s.rb = rb;
    const Collider* own = nullptr;
    for (const Collider* c : rb->_ownColliders)
      if (!c->isTrigger && c->enabled()) {
        own = c;
        break;
      }
    Vec3 position = t.position();
    s.rotation = t.rotation();
    s.com = own ? own->WorldCenter() : position;
    s.offset = s.com - position;
    s.canMove = !rb->isKinematic && rb->mass > 0;
    if (rb->isKinematic) {
      // A kinematic body's speed is how far its transform moved since the last step.
      if (rb->_hasLastPose) {
        Vec3 moved = position - rb->_lastPosition;
        if (glm::length(moved) < 0.5f) s.v = moved / dt;
        Quat turn = s.rotation * glm::inverse(rb->_lastRotation);
        if (turn.w < 0) turn = -turn;
        float angle = 2 * std::acos(std::clamp(turn.w, -1.0f, 1.0f));
        Vec3 axis(turn.x, turn.y, turn.z);
        float len = glm::length(axis);
        if (len > 1e-6f && angle < 1.5f) s.w = axis / len * (angle / dt);
      }
      rb->_hasLastPose = true;
      rb->_lastPosition = position;
      rb->_lastRotation = s.rotation;
      rb->resting = false;
    } else if (s.canMove) {
      if (rb->resting && (position != rb->_lastPosition || s.rotation != rb->_lastRotation)) rb->WakeUp();
      rb->_hasLastPose = false;
      if (!rb->resting) {
        if (rb->useGravity) rb->velocity.y += kGravity * dt;
        rb->velocity *= 1.0f / (1.0f + rb->drag * dt);
        rb->angularVelocity *= 1.0f / (1.0f + rb->angularDrag * dt);
      }
      s.mass = rb->mass;
      s.own = own;  // its inertia is worked out when it is pushed (MakeDynamic)
    }
    rb->_stateIndex = int(_states.size());
    _states.push_back(s);
    if (s.canMove && !rb->resting) MakeDynamic(_states.back());
  }
}

void Physics::MakeDynamic(BodyState& s) {
  if (s.rb->resting) s.rb->WakeUp();
  s.dynamic = true;
  s.invMass = 1.0f / s.rb->mass;
  // Nothing has moved since the bodies were gathered: the shape is the one
  // of the step's start.
  Shape shape = s.own ? s.own->WorldShape() : Shape{};
  if (!s.own) shape.radius = 0.05f;
  const Vec3 inertia = glm::max(InertiaOf(shape, s.rb->mass), Vec3(1e-9f));
  const Vec3 invInertiaLocal = 1.0f / inertia;
  s.invInertia = shape.axes * Diagonal(invInertiaLocal) * glm::transpose(shape.axes);
  s.v = s.rb->velocity;
  s.w = s.rb->angularVelocity;
}

void Physics::GatherShapes(float dt) {
  std::swap(_shapes, _shapesBefore);
  _shapes.clear();
  for (Collider* c : _colliders) {
    if (c->IsDestroying() || !c->isActiveAndEnabled()) continue;
    ShapeEntry e;
    e.collider = c;
    e.id = c->GetInstanceID();
    e.friction = c->friction;
    e.bounciness = c->bounciness;
    e.shape = c->WorldShape();
    e.trigger = c->isTrigger;
    Rigidbody* rb = c->attachedRigidbody();
    e.body = rb ? rb->_stateIndex : -1;
    e.margin = kSlop * 0.5f;
    if (e.body >= 0) {
      const BodyState& s = _states[size_t(e.body)];
      // Bodies in a continuous mode, and kinematic ones, look ahead by the
      // distance they travel this step, so they stop at a surface instead
      // of passing through it.
      bool lookAhead = !s.canMove || s.rb->collisionDetectionMode != CollisionDetection::Discrete;
      if (lookAhead) {
        Vec3 extent = ShapeExtent(e.shape);
        float spinReach = glm::length(s.w) * glm::length(extent) * dt;
        e.margin += glm::length(s.v) * dt + spinReach;
      }
    }
    if (size_t before = size_t(c->_shapeIndex); before < _shapesBefore.size()) {
      const ShapeEntry& last = _shapesBefore[before];
      e.still = last.collider == c && std::memcmp(&last.margin, &e.margin, sizeof(float)) == 0 &&
                SameBits(last.shape, e.shape);
      if (e.still) {  // its bounds are last step's, bit for bit
        e.lo = last.lo;
        e.hi = last.hi;
      }
    }
    if (!e.still) {
      Vec3 extent = ShapeExtent(e.shape) + Vec3(e.margin);
      e.lo = e.shape.center - extent;
      e.hi = e.shape.center + extent;
    }
    c->_shapeIndex = int(_shapes.size());
    _shapes.push_back(e);
  }
}

void Physics::AddTouch(const ShapeEntry& a, const ShapeEntry& b, bool trigger, const Manifold& m) {
  TouchPair p;
  bool swap = a.id > b.id;
  const ShapeEntry& first = swap ? b : a;
  const ShapeEntry& second = swap ? a : b;
  p.idA = first.id;
  p.idB = second.id;
  p.colliderA = first.collider;
  p.colliderB = second.collider;
  p.trigger = trigger;
  p.point = m.count > 0 ? m.points[0].point : (a.shape.center + b.shape.center) * 0.5f;
  p.normal = swap ? -m.normal : m.normal;  // from the first collider to the second
  Vec3 va(0), vb(0);
  if (first.body >= 0) va = _states[size_t(first.body)].v;
  if (second.body >= 0) vb = _states[size_t(second.body)].v;
  p.relativeVelocity = vb - va;
  _touching.push_back(p);
}

// The thickness of a shape at its thinnest.
static float ShapeDepth(const Shape& s) {
  if (s.kind == Shape::Kind::Box) return 2 * std::min({s.half.x, s.half.y, s.half.z});
  return 2 * s.radius;
}

void Physics::KeepLastContacts() {
  // Last step's contacts stay for the warm start, found by their pair.
  std::swap(_contacts, _lastContacts);
  _contacts.clear();
  _lastPairs.Clear(_lastPairCount);
  _lastPairCount = 0;
  for (size_t i = 0; i < _lastContacts.size(); ++i) {
    const Contact& c = _lastContacts[i];
    if (i == 0 || c.idA != _lastContacts[i - 1].idA || c.idB != _lastContacts[i - 1].idB) {
      _lastPairs.Put(PairKey(c.idA, c.idB), int(i));
      ++_lastPairCount;
    }
  }
}

void Physics::FindPairs() {
  KeepLastContacts();
  std::swap(_manifolds, _manifoldsBefore);
  std::swap(_manifoldIndex, _manifoldIndexBefore);
  _manifolds.clear();
  _manifoldIndex.Clear(_manifoldsBefore.size());
  auto moving = [&](const ShapeEntry& e) { return e.body >= 0 && _states[size_t(e.body)].dynamic; };
  std::swap(_ignored, _ignoredBefore);
  _ignored.clear();
  _newcomers.clear();
  _newcomerPairs.clear();
  _touching.clear();
  _order.clear();
  for (size_t i = 0; i < _shapes.size(); ++i) _order.push_back(int(i));
  std::sort(_order.begin(), _order.end(), [&](int x, int y) {
    float ax = _shapes[size_t(x)].lo.x, bx = _shapes[size_t(y)].lo.x;
    return ax != bx ? ax < bx : x < y;
  });
  // Two fixed colliders never touch, so from a fixed one the sweep goes
  // straight to the next shape of a body (most of a kitchen is fixed).
  const size_t count = _order.size();
  _nextBody.assign(count + 1, count);
  for (size_t k = count; k-- > 0;) _nextBody[k] = _shapes[size_t(_order[k])].body >= 0 ? k : _nextBody[k + 1];
  Manifold m;  // each pair's, filled afresh (or from the cache) before it is read
  for (size_t oi = 0; oi < count; ++oi) {
    const ShapeEntry& ea = _shapes[size_t(_order[oi])];
    const bool fixedA = ea.body < 0;
    for (size_t oj = fixedA ? _nextBody[oi + 1] : oi + 1; oj < count; oj = fixedA ? _nextBody[oj + 1] : oj + 1) {
      const ShapeEntry& eb = _shapes[size_t(_order[oj])];
      if (eb.lo.x > ea.hi.x) break;
      if (eb.lo.y > ea.hi.y || eb.hi.y < ea.lo.y || eb.lo.z > ea.hi.z || eb.hi.z < ea.lo.z) continue;
      if (ea.body < 0 && eb.body < 0) continue;
      if (ea.body == eb.body) continue;
      // Keep the pair in registration order, so the solver's order does not
      // depend on where the shapes happen to lie.
      bool aFirst = _order[oi] < _order[oj];
      const ShapeEntry& a = aFirst ? ea : eb;
      const ShapeEntry& b = aFirst ? eb : ea;
      // Shapes at rest (a sleeping heap on the pan) touch as they did last step.
      uint64_t key = PairKey(a.id, b.id);
      int cached = a.still && b.still ? _manifoldIndexBefore.Find(key) : -1;
      m.normal = Vec3(0, 1, 0);
      bool hit = cached >= 0 ? _manifoldsBefore[size_t(cached)].hit : CollideShapes(a.shape, b.shape, a.margin + b.margin, m);
      if (cached >= 0) m = _manifoldsBefore[size_t(cached)].manifold;
      if (!moving(a) && !moving(b)) {
        _manifoldIndex.Put(key, int(_manifolds.size()));
        _manifolds.push_back({hit, m});
      }
      if (!hit) continue;
      float deepest = 1e30f;
      for (int k = 0; k < m.count; ++k) deepest = std::min(deepest, m.points[k].separation);
      // Bodies inside each other from the start. A body made in play deep
      // inside another (copies of a food dropped on one spot, a food dropped
      // into one lying there, meatballs made among others) glides to the
      // nearest free place on what it stands on, gently, passing through the
      // others on its way: what lay there first is not shoved, and a heap
      // spreads over the table instead of bursting. The rest pass through
      // each other until they are apart: foods a scene lays out touching,
      // the pieces of a cut (they part by themselves), a held or fixed body
      // made deep inside another. A body made only dipping into one that was
      // there before is pushed out.
      if (a.body >= 0 && b.body >= 0 && !a.trigger && !b.trigger) {
        const Rigidbody& ra = *_states[size_t(a.body)].rb;
        const Rigidbody& rb = *_states[size_t(b.body)].rb;
        if (ra._gliding || rb._gliding) continue;
        if (deepest < 0) {
          std::pair<int, int> pair{a.id, b.id};
          bool bothMove = _states[size_t(a.body)].canMove && _states[size_t(b.body)].canMove;
          bool deep = -deepest > 0.5f * std::min(ShapeDepth(a.shape), ShapeDepth(b.shape));
          bool ignored = std::binary_search(_ignoredBefore.begin(), _ignoredBefore.end(), pair);
          bool laidOut = ra._fresh && rb._fresh && ra._laidOut && rb._laidOut;
          // Of two made together, only copies made on one spot: the pieces of
          // a cut lie side by side and part by themselves.
          auto madeInside = [&] {
            if (ra._fresh != rb._fresh) return true;
            Vec3 extentA = ShapeExtent(a.shape), extentB = ShapeExtent(b.shape);
            float narrower = std::min(std::min(extentA.x, extentA.z), std::min(extentB.x, extentB.z));
            return glm::length(a.shape.center - b.shape.center) < narrower;
          };
          if (!ignored && !laidOut && bothMove && (ra._fresh || rb._fresh) && deep && madeInside()) {
            for (int side : {a.body, b.body})
              if (_states[size_t(side)].rb->_fresh) {
                _newcomers.push_back(side);
                _newcomerPairs.push_back({side, pair});
              }
            continue;
          }
          if (ignored || (ra._fresh && rb._fresh) || ((ra._fresh || rb._fresh) && deep)) {
            _ignored.push_back(pair);
            continue;
          }
        }
      }
      if (a.trigger || b.trigger) {
        if (deepest < 0) AddTouch(a, b, true, m);
        continue;
      }
      BodyState* sa = a.body >= 0 ? &_states[size_t(a.body)] : nullptr;
      BodyState* sb = b.body >= 0 ? &_states[size_t(b.body)] : nullptr;
      if (deepest <= kTouch) {
        AddTouch(a, b, false, m);
        if (sa) sa->supported = true;
        if (sb) sb->supported = true;
      }
      // A sleeping body wakes when something moving reaches it.
      auto speed = [](const BodyState* s) { return s ? glm::length(s->v) + glm::length(s->w) * 0.05f : 0.0f; };
      if (deepest <= kTouch) {
        if (sa && !sa->dynamic && sa->canMove && speed(sb) > kSleepSpeed) MakeDynamic(*sa);
        if (sb && !sb->dynamic && sb->canMove && speed(sa) > kSleepSpeed) MakeDynamic(*sb);
      }
      // Contacts of sleeping bodies are kept, unsolved, so they wake with their pushes.
      if (!(sa && sa->canMove) && !(sb && sb->canMove)) continue;
      float friction = 0.5f * (a.friction + b.friction);
      float bounce = 0.5f * (a.bounciness + b.bounciness);
      float ball = 0;  // the radius of the smaller ball of the two, if either is one
      for (const Shape* round : {&a.shape, &b.shape})
        if (round->kind == Shape::Kind::Sphere) ball = ball > 0 ? std::min(ball, round->radius) : round->radius;
      for (int k = 0; k < m.count; ++k) {
        Contact& c = _contacts.emplace_back();
        c.a = a.body;
        c.b = b.body;
        c.idA = a.id;
        c.idB = b.id;
        c.point = m.points[k].point;
        c.n = m.normal;
        c.separation = m.points[k].separation;
        c.friction = friction;
        c.rolling = kRollingResistance * ball;
        c.ra = m.points[k].point - (sa ? sa->com : m.points[k].point);
        c.rb = m.points[k].point - (sb ? sb->com : m.points[k].point);
        // The bounce is kept in target until the contacts are prepared.
        c.target = bounce;
      }
    }
  }
  PlaceNewcomers();
  std::sort(_ignored.begin(), _ignored.end());
  bool anyFresh = false;
  for (BodyState& s : _states) anyFresh |= std::exchange(s.rb->_fresh, false) || s.rb->_gliding;
  // A sleeping body whose support went away falls again.
  for (BodyState& s : _states)
    if (!s.dynamic && s.canMove && !s.supported) MakeDynamic(s);
  // Nothing moved, woke, was made or began to pass through another: the
  // next step with the same bodies and shapes finds the same.
  _pairsSettled = !anyFresh && _newcomers.empty() && _ignored == _ignoredBefore &&
                  std::none_of(_states.begin(), _states.end(), [](const BodyState& s) { return s.dynamic; });
  if (_pairsSettled) _settledStates = _states;
}

namespace {
template <class V>
bool Same(const V& x, const V& y) {
  return std::memcmp(&x, &y, sizeof(V)) == 0;
}
}  // namespace

bool Physics::SameAsSettled() const {
  if (!_pairsSettled || _states.size() != _settledStates.size() || _shapes.size() != _shapesBefore.size()) return false;
  for (size_t i = 0; i < _states.size(); ++i) {
    const BodyState &s = _states[i], &last = _settledStates[i];
    if (s.rb != last.rb || s.dynamic || s.canMove != last.canMove || s.own != last.own || s.rb->_fresh || s.rb->_gliding ||
        !Same(s.com, last.com) || !Same(s.offset, last.offset) || !Same(s.rotation, last.rotation) || !Same(s.v, last.v) ||
        !Same(s.w, last.w) || !Same(s.mass, last.mass))
      return false;
  }
  for (size_t i = 0; i < _shapes.size(); ++i) {
    const ShapeEntry &e = _shapes[i], &last = _shapesBefore[i];
    if (!e.still || e.collider != last.collider || e.id != last.id || e.body != last.body || e.trigger != last.trigger ||
        !Same(e.friction, last.friction) || !Same(e.bounciness, last.bounciness))
      return false;
  }
  return true;
}

void Physics::KeepSettledPairs() {
  KeepLastContacts();
  // The contacts as the shape tests would make them again: last step's,
  // without the pushes that the warm start gave them.
  _contacts = _lastContacts;
  for (Contact& c : _contacts) c.jn = c.jt1 = c.jt2 = 0;
  for (size_t i = 0; i < _states.size(); ++i) _states[i].supported = _settledStates[i].supported;
}

// Where a gliding body's centre of mass is going, in the world.
Vec3 Physics::GlideTarget(const Rigidbody& rb) {
  const Transform* parent = rb.transform().parent();
  return parent ? parent->TransformPoint(rb._glideTo) : rb._glideTo;
}

// How wide a shape is across the level, at its widest.
static float LevelWidth(const Shape& s) {
  Vec3 e = ShapeExtent(s);
  return 2 * std::max(e.x, e.z);
}

// Gives each body made inside others this step the nearest free place to
// glide to, in the order they were made, each keeping clear of the places
// given before it; one with no room passes through the others instead.
void Physics::PlaceNewcomers() {
  auto made = [&](int x, int y) { return _states[size_t(x)].rb->GetInstanceID() < _states[size_t(y)].rb->GetInstanceID(); };
  std::sort(_newcomers.begin(), _newcomers.end(), made);
  _newcomers.erase(std::unique(_newcomers.begin(), _newcomers.end()), _newcomers.end());
  if (_newcomers.empty()) return;
  for (int i : _newcomers) _states[size_t(i)].placing = true;
  // The places of the bodies still gliding are taken.
  _taken.clear();
  for (const ShapeEntry& e : _shapes)
    if (e.body >= 0 && !e.trigger && _states[size_t(e.body)].rb->_gliding) {
      const BodyState& s = _states[size_t(e.body)];
      Shape there = e.shape;
      there.center += GlideTarget(*s.rb) - s.com;
      _taken.push_back({there, s.rb->_glideOn.Get()});
    }
  for (int i : _newcomers) {
    BodyState& s = _states[size_t(i)];
    const ShapeEntry* self = nullptr;
    for (const ShapeEntry& e : _shapes)
      if (e.body == i && !e.trigger) {
        self = &e;
        break;
      }
    Vec3 place;
    Rigidbody* on = nullptr;
    if (self && FreePlace(*self, place, on)) {
      Rigidbody& rb = *s.rb;
      rb._gliding = true;
      Vec3 to = s.com + (place - self->shape.center);
      const Transform* parent = rb.transform().parent();
      rb._glideTo = parent ? parent->InverseTransformPoint(to) : to;
      rb._glideTime = 0;
      rb._glideSpeed = std::min(kGlideSpeed, kGlideRate * LevelWidth(self->shape));
      rb._glideOn = on;
      rb._glideOnBody = on != nullptr;
      Shape there = self->shape;
      there.center = place;
      _taken.push_back({there, on});
    } else {
      for (const auto& [body, key] : _newcomerPairs)
        if (body == i) _ignored.push_back(key);
    }
    s.placing = false;
  }
}

// The nearest place, on rings of half its width around it, where a body
// overlaps nothing but what it stands on and has something lying still
// under it; when there is none, the same on top of the others. Where the
// scene has an eye, a place where it can be seen comes first. `on` is the
// body the place stands on, or null when it stands on something fixed.
bool Physics::FreePlace(const ShapeEntry& self, Vec3& place, Rigidbody*& on) const {
  Vec3 extent = ShapeExtent(self.shape);
  float width = LevelWidth(self.shape);
  const float allowed = std::max(kSlop, 0.1f * ShapeDepth(self.shape));  // a touch, not an overlap
  auto counts = [&](const ShapeEntry& e) {
    if (e.trigger || e.body == self.body) return false;
    if (e.body < 0) return true;
    const BodyState& o = _states[size_t(e.body)];
    return !o.rb->_gliding && !o.placing;
  };
  // It keeps a quarter of its width from walls and rims, so that what
  // rolls up to it there does not lift it over them.
  const float wallGap = 0.25f * width;
  auto blocked = [&](const Shape& at) {
    Vec3 lo = at.center - extent - Vec3(wallGap), hi = at.center + extent + Vec3(wallGap);
    Manifold m;
    auto overlaps = [&](const Shape& other, bool fixed) {
      float keep = fixed ? wallGap : -allowed;  // the nearest it may come
      if (!CollideShapes(at, other, std::max(keep, 0.0f), m)) return false;
      float deepest = 1e30f;
      for (int k = 0; k < m.count; ++k) deepest = std::min(deepest, m.points[k].separation);
      if (deepest >= keep) return false;
      return !(fixed && m.normal.y < -0.7f);  // what it stands on (the normal points from it to the other)
    };
    for (const ShapeEntry& e : _shapes) {
      if (!counts(e) || e.lo.x > hi.x || e.hi.x < lo.x || e.lo.y > hi.y || e.hi.y < lo.y || e.lo.z > hi.z || e.hi.z < lo.z) continue;
      if (overlaps(e.shape, e.body < 0)) return true;
    }
    for (const TakenPlace& t : _taken)
      if (overlaps(t.shape, false)) return true;
    return false;
  };
  // The fixed thing under a point (a table, a plate, a board): a new place
  // stays over the same one, so nothing glides off the plate it was made on.
  auto groundUnder = [&](const Vec3& point) -> const Collider* {
    Ray down{point, Vec3(0, -1, 0)};
    const Collider* ground = nullptr;
    float nearest = 1e30f;
    RaycastHit hit;
    for (const ShapeEntry& e : _shapes) {
      bool fixed = e.body < 0 || !_states[size_t(e.body)].canMove;
      if (!e.trigger && fixed && RaycastShape(down, e.shape, nearest, hit) && hit.distance < nearest) {
        nearest = hit.distance;
        ground = e.collider;
      }
    }
    return ground;
  };
  const Collider* ground = groundUnder(self.shape.center);
  // Nothing fixed (a wall, the pan's side) between it and the place.
  auto clearWay = [&](const Shape& at) {
    Vec3 way = at.center - self.shape.center;
    float length = glm::length(way);
    if (length < 1e-4f) return true;
    Ray path{self.shape.center, way / length};
    RaycastHit hit;
    for (const ShapeEntry& e : _shapes)
      if (!e.trigger && (e.body < 0 || !_states[size_t(e.body)].canMove) && RaycastShape(path, e.shape, length, hit) &&
          hit.distance > 0)
        return false;
    return true;
  };
  // Only what lies still holds it: over a heap still falling or tumbling
  // it would be left hanging when the heap has settled below.
  auto still = [&](const ShapeEntry& e) {
    if (e.body < 0) return true;
    const BodyState& o = _states[size_t(e.body)];
    return !o.dynamic || o.rb->_sleepTime >= kStillToStandOn;  // fixed, asleep or lying still
  };
  const float reach = extent.y + std::max(0.02f, 0.5f * extent.y);
  auto standsOnSomething = [&](const Shape& at) {
    // The same ground under its middle and out towards its edges: it does
    // not hang over the edge of the table.
    if (ground)
      for (Vec3 out : {Vec3(0), Vec3(extent.x, 0, 0), Vec3(-extent.x, 0, 0), Vec3(0, 0, extent.z), Vec3(0, 0, -extent.z)})
        if (groundUnder(at.center + 0.6f * out) != ground) return false;
    Ray down{at.center, Vec3(0, -1, 0)};
    RaycastHit hit;
    for (const ShapeEntry& e : _shapes)
      if (counts(e) && still(e) && RaycastShape(down, e.shape, reach, hit)) return true;
    for (const TakenPlace& t : _taken)
      if (RaycastShape(down, t.shape, reach, hit)) return true;
    return false;
  };
  // What the place stands on, nearest under its middle: a body (or the
  // body under another's place), or null for something fixed.
  auto bodyUnder = [&](const Shape& at) -> Rigidbody* {
    Ray down{at.center, Vec3(0, -1, 0)};
    float nearest = reach;
    Rigidbody* under = nullptr;
    RaycastHit hit;
    for (const ShapeEntry& e : _shapes)
      if (counts(e) && still(e) && RaycastShape(down, e.shape, nearest, hit) && hit.distance < nearest) {
        nearest = hit.distance;
        under = e.body >= 0 && _states[size_t(e.body)].canMove ? _states[size_t(e.body)].rb : nullptr;
      }
    for (const TakenPlace& t : _taken)
      if (RaycastShape(down, t.shape, nearest, hit) && hit.distance < nearest) {
        nearest = hit.distance;
        under = t.on;
      }
    return under;
  };
  // Nothing stands between the eye and its middle.
  auto inSight = [&](const Shape& at) {
    Vec3 toward = at.center - _eye;
    float distance = glm::length(toward);
    if (distance < 1e-4f) return true;
    Ray sight{_eye, toward / distance};
    RaycastHit hit;
    float before = distance - std::min({extent.x, extent.y, extent.z});
    for (const ShapeEntry& e : _shapes)
      if (counts(e) && e.body >= 0 && RaycastShape(sight, e.shape, before, hit)) return false;
    for (const TakenPlace& t : _taken)
      if (RaycastShape(sight, t.shape, before, hit)) return false;
    return true;
  };
  // Not further from the eye than it was made: behind the others (or the
  // streamer) it would be hidden.
  auto level = [](Vec3 v) { return Vec2(v.x, v.z); };
  float farthest = glm::length(level(self.shape.center - _eye)) + 0.5f * width;
  auto nearEnough = [&](const Shape& at) { return !_hasEye || glm::length(level(at.center - _eye)) <= farthest; };
  // A start of its own round the rings, the same every run of the scene
  // (instance numbers go on from run to run; the order of the bodies does not).
  float turn = 2.39996f * float(self.body);
  // A ball on top of others would roll off: it stays on the ground.
  int storeys = self.shape.kind == Shape::Kind::Sphere ? 1 : kRoomLevels;
  for (int pass = _hasEye ? 0 : 1; pass < 2; ++pass)  // first a place where it can be seen
    for (int storey = 0; storey < storeys; ++storey)
      for (int ring = 0; ring <= kRoomRings; ++ring) {
        int around = ring == 0 ? 1 : 6 * ring;
        for (int k = 0; k < around; ++k) {
          float angle = turn + 6.2831853f * float(k) / float(around);
          Shape at = self.shape;
          at.center += Vec3(std::cos(angle), 0, std::sin(angle)) * (0.5f * width * float(ring)) +
                       Vec3(0, 2 * extent.y * float(storey), 0);
          if (nearEnough(at) && !blocked(at) && standsOnSomething(at) && clearWay(at) && (pass == 1 || inSight(at))) {
            place = at.center;
            on = bodyUnder(at);
            return true;
          }
        }
      }
  return false;
}

namespace {
inline Vec3 VelocityAt(const Physics::BodyState* s, const Vec3& r) { return s ? s->v + glm::cross(s->w, r) : Vec3(0); }
inline Vec3 PushAt(const Physics::BodyState* s, const Vec3& r) { return s ? s->pv + glm::cross(s->pw, r) : Vec3(0); }
inline void Apply(Physics::BodyState* s, const Vec3& r, const Vec3& impulse, float sign) {
  if (!s || !s->dynamic) return;
  s->v += impulse * (s->invMass * sign);
  s->w += s->invInertia * glm::cross(r, impulse) * sign;
}
inline void ApplyPush(Physics::BodyState* s, const Vec3& r, const Vec3& impulse, float sign) {
  if (!s || !s->dynamic) return;
  s->pv += impulse * (s->invMass * sign);
  (void)r;  // overlaps are pushed out along the normal only: turning them out tips piles over
}
}  // namespace

void Physics::SolveContacts(float dt) {
  auto body = [&](int i) -> BodyState* { return i >= 0 ? &_states[size_t(i)] : nullptr; };
  for (size_t i = 0; i < _contacts.size(); ++i) {
    Contact& c = _contacts[i];
    // A kinematic body pushes with its own speed; only awake bodies are pushed.
    BodyState* a = body(c.a);
    BodyState* b = body(c.b);
    c.frozen = !(a && a->dynamic) && !(b && b->dynamic);
    // The points of one pair share their normal, and so their tangents.
    if (const Contact* before = i > 0 ? &_contacts[i - 1] : nullptr; before && std::memcmp(&before->n, &c.n, sizeof c.n) == 0) {
      c.t1 = before->t1;
      c.t2 = before->t2;
    } else {
      c.t1 = std::fabs(c.n.x) < 0.57f ? glm::normalize(glm::cross(c.n, Vec3(1, 0, 0)))
                                       : glm::normalize(glm::cross(c.n, Vec3(0, 1, 0)));
      c.t2 = glm::cross(c.n, c.t1);
    }
    if (c.frozen) continue;  // kept only for its pushes
    float vn = glm::dot(VelocityAt(b, c.rb) - VelocityAt(a, c.ra), c.n);
    float bounce = c.target;
    if (bounce > 0 && vn < -kBounceThreshold && c.separation < -vn * dt) c.target = -bounce * vn;
    else if (c.separation > 0) c.target = -c.separation / dt;  // may close the gap, no more
    else c.target = 0;
  }
  // Start from last step's pushes at the same places, so resting contacts
  // settle over steps instead of being worked out anew each one.
  uint64_t pair = 0;
  int first = -1;
  for (Contact& c : _contacts) {
    if (uint64_t key = PairKey(c.idA, c.idB); key != pair) {  // the points of a pair come one after another
      pair = key;
      first = _lastPairs.Find(key);
    }
    if (first < 0) continue;
    const Contact* best = nullptr;
    float bestDistance = kMatchDistance;
    for (size_t i = size_t(first); i < _lastContacts.size(); ++i) {
      const Contact& last = _lastContacts[i];
      if (last.idA != c.idA || last.idB != c.idB) break;
      float d = 0;
      if (last.point != c.point) {
        Vec3 gap = last.point - c.point;
        float square = glm::dot(gap, gap);
        if (!(square < kMatchSquare)) continue;  // no nearer than the farthest match: not taken
        d = std::sqrt(square);
      }
      if (d < bestDistance && glm::dot(last.n, c.n) > 0.95f) {
        bestDistance = d;
        best = &last;
        if (d == 0) break;  // none nearer
      }
    }
    if (!best) continue;
    c.jn = best->jn;
    c.jt1 = glm::dot(best->t1 * best->jt1 + best->t2 * best->jt2, c.t1);
    c.jt2 = glm::dot(best->t1 * best->jt1 + best->t2 * best->jt2, c.t2);
    if (c.frozen) continue;
    Vec3 p = c.n * c.jn + c.t1 * c.jt1 + c.t2 * c.jt2;
    Apply(body(c.a), c.ra, p, -1);
    Apply(body(c.b), c.rb, p, 1);
  }
  SolveVelocities();
  // Overlaps are pushed apart by a separate motion that is not kept as speed.
  _overlaps.clear();
  for (size_t i = 0; i < _contacts.size(); ++i)
    if (const Contact& c = _contacts[i]; !c.frozen && c.separation < -kSlop)
      _overlaps.push_back({int(i), std::min(kPushBack * (-c.separation - kSlop) / dt, kMaxPushSpeed)});
  for (int it = 0; it < kPushIterations; ++it) {
    for (auto [index, want] : _overlaps) {
      Contact& c = _contacts[size_t(index)];
      BodyState* a = body(c.a);
      BodyState* b = body(c.b);
      float dv = glm::dot(PushAt(b, c.rb) - PushAt(a, c.ra), c.n);
      float l = -c.normalMass * (dv - want);
      float nl = std::max(c.jp + l, 0.0f);
      l = nl - c.jp;
      c.jp = nl;
      Vec3 p = c.n * l;
      ApplyPush(a, c.ra, p, -1);
      ApplyPush(b, c.rb, p, 1);
    }
  }
  // Gliding bodies go on towards their places.
  for (BodyState& s : _states) {
    Rigidbody& rb = *s.rb;
    if (!rb._gliding || !s.dynamic) continue;
    auto endGlide = [&] {
      rb._gliding = false;
      rb._glideOn.Reset();
      rb._glideOnBody = false;
      // Something may have rolled into its place meanwhile: it looks again
      // (as if just made there), a few times at most.
      if (++rb._glides < kMaxGlides) rb._fresh = true;
    };
    // What its place stands on moved or went: it lets go and falls from
    // where it is, rather than go on to a place in the air.
    if (rb._glideOnBody) {
      const Rigidbody* on = rb._glideOn.Get();
      if (!on || on->_stateIndex < 0 || (_states[size_t(on->_stateIndex)].dynamic && on->_sleepTime < kStillToStandOn)) {
        endGlide();
        continue;
      }
    }
    // It is being put down there: no speed of its own until it arrives.
    s.v = s.w = Vec3(0);
    Vec3 to = GlideTarget(rb) - s.com;
    float left = glm::length(to), step = std::min(left, rb._glideSpeed * dt);
    if (left > 1e-6f) s.pv += to * (step / left / dt);
    rb._glideTime += dt;
    if (left - step < 1e-4f || rb._glideTime > kGlideTimeout) endGlide();
  }
}

// The sequential impulses over the contacts of moving bodies. Each pass
// takes the contacts in the order they were found, but two contacts that
// share no moving body do not affect each other, so they are worked out
// side by side, four at a time, each in its own lane with the same steps
// as one alone: every body still sees its contacts in the same order, and
// the result is the same to the last bit.
using namespace lanes;

struct Physics::ContactBatch {
  // Where the bodies' records are, in bytes from the first, so that the
  // loop reaches them without scaling an index.
  int a[4], b[4];          // the bodies whose speeds are read (the fixed world in empty lanes)
  int pushA[4], pushB[4];  // the bodies pushed: the same ones when they move, else the unread record
  int contact[4];          // the contact in each lane, -1 for none
  int rolling[4];          // its record of rolling resistance, if a ball is in it
  int lanes;               // lanes taken
  bool anyRolling;         // a ball in some lane
  LaneMask movesA, movesB;
  LaneVec ra, rb, n, t1, t2;
  Lanes normalMass, tangentMass1, tangentMass2, target, friction, jn, jt1, jt2, massA, massB;
  Lanes inertiaA[9], inertiaB[9];
};

// Made and ended here, where every record of the step is whole.
Physics::Physics() = default;
Physics::~Physics() = default;

void Physics::SolveVelocities() {
  _solverBodies.assign(_states.size() + kFirstBody, SolverBody{});
  for (size_t i = 0; i < _states.size(); ++i) {
    const BodyState& s = _states[i];
    SolverBody& body = _solverBodies[i + kFirstBody];
    body.v = s.v;
    body.w = s.w;
    body.invMass = s.invMass;
    body.invInertia = s.invInertia;
  }
  auto read = [](int i) { return i >= 0 ? i + kFirstBody : kFixedWorld; };
  auto pushed = [&](int i) { return i >= 0 && _states[size_t(i)].dynamic ? i + kFirstBody : kUnread; };
  // Each contact goes into the first batch with a free lane after the last
  // batch of any contact before it on one of its moving bodies.
  _batches.clear();
  _rolling.clear();
  _bodyBatch.assign(_solverBodies.size(), -1);
  _nextOpen.clear();  // batches that are full point on towards one with a free lane
  auto open = [&](int k) {
    int root = k;
    while (root < int(_nextOpen.size()) && _nextOpen[size_t(root)] != root) root = _nextOpen[size_t(root)];
    while (k != root) k = std::exchange(_nextOpen[size_t(k)], root);
    return root;
  };
  for (size_t index = 0; index < _contacts.size(); ++index) {
    const Contact& c = _contacts[index];
    if (c.frozen) continue;
    int pa = pushed(c.a), pb = pushed(c.b);
    int after = std::max(pa != kUnread ? _bodyBatch[size_t(pa)] : -1, pb != kUnread ? _bodyBatch[size_t(pb)] : -1);
    int k = open(after + 1);
    if (k == int(_batches.size())) {
      ContactBatch& fresh = _batches.emplace_back();
      std::memset(&fresh, 0, sizeof fresh);
      for (int lane = 0; lane < 4; ++lane) {
        fresh.a[lane] = fresh.b[lane] = kFixedWorld * kRecord;
        fresh.pushA[lane] = fresh.pushB[lane] = kUnread * kRecord;
        fresh.contact[lane] = fresh.rolling[lane] = -1;
      }
      _nextOpen.push_back(k);
    }
    if (pa != kUnread) _bodyBatch[size_t(pa)] = k;
    if (pb != kUnread) _bodyBatch[size_t(pb)] = k;
    ContactBatch& batch = _batches[size_t(k)];
    int lane = batch.lanes++;
    if (batch.lanes == 4) _nextOpen[size_t(k)] = k + 1;
    batch.contact[lane] = int(index);
    batch.a[lane] = read(c.a) * kRecord;
    batch.b[lane] = read(c.b) * kRecord;
    batch.pushA[lane] = pa * kRecord;
    batch.pushB[lane] = pb * kRecord;
    batch.movesA[lane] = pa != kUnread ? -1 : 0;
    batch.movesB[lane] = pb != kUnread ? -1 : 0;
    if (c.rolling > 0) {
      // What stops the two bodies' turning against each other.
      glm::mat3 k(0.0f);
      if (pa != kUnread) k += _states[size_t(c.a)].invInertia;
      if (pb != kUnread) k += _states[size_t(c.b)].invInertia;
      batch.rolling[lane] = int(_rolling.size());
      batch.anyRolling = true;
      _rolling.push_back({c.rolling, glm::determinant(k) > 0 ? glm::inverse(k) : glm::mat3(0.0f), Vec3(0)});
    }
  }
  // What a push along the normal and the tangents does to the speed there,
  // inverted; a body that is not pushed has no mass and no inertia in its
  // lane, so it adds a plain zero.
  const Lanes zero = Splat(0);
  // Each lane's values come as rows of four floats from its contact and its
  // bodies, turned into lanes four rows at a time; a lane with no contact
  // reads zeros (and its bodies, the fixed world and the unread record, have
  // no mass).
  static const float kNothing[4] = {};
  auto turn = [](const float* const (&row)[4], Lanes (&to)[4]) {
    for (int lane = 0; lane < 4; ++lane) std::memcpy(&to[lane], row[lane], sizeof(Lanes));
    Transpose(to[0], to[1], to[2], to[3]);
  };
  for (ContactBatch& batch : _batches) {
    auto fromContacts = [&](size_t offset, Lanes (&to)[4]) {
      const float* row[4];
      for (int lane = 0; lane < 4; ++lane)
        row[lane] = batch.contact[lane] < 0 ? kNothing
                                            : reinterpret_cast<const float*>(reinterpret_cast<const char*>(&_contacts[size_t(batch.contact[lane])]) + offset);
      turn(row, to);
    };
    auto fromBodies = [&](const int* body, size_t offset, Lanes (&to)[4]) {
      const float* row[4];
      for (int lane = 0; lane < 4; ++lane) row[lane] = reinterpret_cast<const float*>(reinterpret_cast<const char*>(_solverBodies.data()) + body[lane] + offset);
      turn(row, to);
    };
    Lanes t[4];
    for (auto [to, offset] : {std::pair{&batch.ra, offsetof(Contact, ra)}, {&batch.rb, offsetof(Contact, rb)}, {&batch.n, offsetof(Contact, n)},
                              {&batch.t1, offsetof(Contact, t1)}, {&batch.t2, offsetof(Contact, t2)}}) {
      fromContacts(offset, t);
      *to = {t[0], t[1], t[2]};
    }
    fromContacts(offsetof(Contact, target), t);  // target, friction, jn, jt1
    batch.target = t[0];
    batch.friction = t[1];
    fromContacts(offsetof(Contact, jn), t);  // jn, jt1, jt2, jp
    batch.jn = t[0];
    batch.jt1 = t[1];
    batch.jt2 = t[2];
    for (auto [body, mass, inertia] : {std::tuple{batch.pushA, &batch.massA, batch.inertiaA}, {batch.pushB, &batch.massB, batch.inertiaB}}) {
      fromBodies(body, offsetof(SolverBody, invMass), t);  // the inverse mass, then the spin
      *mass = t[0];
      fromBodies(body, offsetof(SolverBody, invInertia), t);  // its columns, flattened: 0-3
      std::copy(t, t + 4, inertia);
      fromBodies(body, offsetof(SolverBody, invInertia) + 4 * sizeof(float), t);  // 4-7
      std::copy(t, t + 4, inertia + 4);
      fromBodies(body, offsetof(SolverBody, invInertia) + 5 * sizeof(float), t);  // 5-8
      inertia[8] = t[3];
    }
    auto inverseMass = [&](const LaneVec& along) {
      LaneVec rnA = Cross(batch.ra, along), rnB = Cross(batch.rb, along);
      Lanes k = (batch.massA + Dot(rnA, Times(batch.inertiaA, rnA))) + (batch.massB + Dot(rnB, Times(batch.inertiaB, rnB)));
      return Select(k > zero, 1 / k, zero);
    };
    batch.normalMass = inverseMass(batch.n);
    batch.tangentMass1 = inverseMass(batch.t1);
    batch.tangentMass2 = inverseMass(batch.t2);
    for (int lane = 0; lane < batch.lanes; ++lane) _contacts[size_t(batch.contact[lane])].normalMass = batch.normalMass[lane];
  }
  SolverBody* bodies = _solverBodies.data();
  // A body's speed and spin come as the rows (v, its inverse mass) and (w,
  // the first of its inertia), which go back unchanged with them.
  struct Loaded {
    LaneVec v, w;
    Lanes vRest, wRest;
  };
  auto load = [&](const int* index, Loaded& to) {
    Lanes v[4], w[4];
    for (int lane = 0; lane < 4; ++lane) {
      const char* from = reinterpret_cast<const char*>(bodies) + index[lane];
      std::memcpy(&v[lane], from, sizeof(Lanes));
      std::memcpy(&w[lane], from + offsetof(SolverBody, w), sizeof(Lanes));
    }
    Transpose(v[0], v[1], v[2], v[3]);
    Transpose(w[0], w[1], w[2], w[3]);
    to = {{v[0], v[1], v[2]}, {w[0], w[1], w[2]}, v[3], w[3]};
  };
  auto store = [&](const int* index, const Loaded& from) {
    Lanes v[4] = {from.v.x, from.v.y, from.v.z, from.vRest}, w[4] = {from.w.x, from.w.y, from.w.z, from.wRest};
    Transpose(v[0], v[1], v[2], v[3]);
    Transpose(w[0], w[1], w[2], w[3]);
    for (int lane = 0; lane < 4; ++lane) {
      char* to = reinterpret_cast<char*>(bodies) + index[lane];
      std::memcpy(to, &v[lane], sizeof(Lanes));
      std::memcpy(to + offsetof(SolverBody, w), &w[lane], sizeof(Lanes));
    }
  };
  // Takes a change away from the speeds of the bodies that move; the
  // others lose a plain zero, which leaves every value as it was.
  auto lose = [](LaneMask moves, LaneVec& v, LaneVec& w, const LaneVec& change, const LaneVec& spin) {
    v = {v.x - Only(moves, change.x), v.y - Only(moves, change.y), v.z - Only(moves, change.z)};
    w = {w.x - Only(moves, spin.x), w.y - Only(moves, spin.y), w.z - Only(moves, spin.z)};
  };
  auto record = [&](int at) -> SolverBody& { return *reinterpret_cast<SolverBody*>(reinterpret_cast<char*>(bodies) + at); };
  for (int it = 0; it < kVelocityIterations; ++it) {
    for (ContactBatch& c : _batches) {
      Loaded a, b;
      load(c.a, a);
      load(c.b, b);
      LaneVec &av = a.v, &aw = a.w, &bv = b.v, &bw = b.w;
      auto relative = [&] {
        LaneVec vb = VelocityAt(bv, bw, c.rb), va = VelocityAt(av, aw, c.ra);
        return LaneVec{vb.x - va.x, vb.y - va.y, vb.z - va.z};
      };
      auto apply = [&](const LaneVec& p) {
        LaneVec da{p.x * c.massA, p.y * c.massA, p.z * c.massA}, db{p.x * c.massB, p.y * c.massB, p.z * c.massB};
        LaneVec sa = Times(c.inertiaA, Cross(c.ra, p)), sb = Times(c.inertiaB, Cross(c.rb, p));
        lose(c.movesA, av, aw, da, sa);
        lose(c.movesB, bv, bw, {-db.x, -db.y, -db.z}, {-sb.x, -sb.y, -sb.z});
      };
      // Friction, bounded by the normal push of the last pass.
      LaneVec dv = relative();
      Lanes limit = c.friction * c.jn, low = -limit;
      Lanes n1 = c.jt1 + -c.tangentMass1 * Dot(dv, c.t1);
      n1 = Select(n1 < low, low, Select(limit < n1, limit, n1));
      Lanes l1 = n1 - c.jt1;
      c.jt1 = n1;
      Lanes n2 = c.jt2 + -c.tangentMass2 * Dot(dv, c.t2);
      n2 = Select(n2 < low, low, Select(limit < n2, limit, n2));
      Lanes l2 = n2 - c.jt2;
      c.jt2 = n2;
      apply({c.t1.x * l1 + c.t2.x * l2, c.t1.y * l1 + c.t2.y * l2, c.t1.z * l1 + c.t2.z * l2});
      // The normal push: never pulls.
      dv = relative();
      Lanes nn = c.jn + -c.normalMass * (Dot(dv, c.n) - c.target);
      nn = Select(nn < zero, zero, nn);
      Lanes ln = nn - c.jn;
      c.jn = nn;
      apply({c.n.x * ln, c.n.y * ln, c.n.z * ln});
      store(c.pushA, a);
      store(c.pushB, b);
      // A ball's rolling and spinning, bounded by how hard it presses now.
      if (!c.anyRolling) continue;
      for (int lane = 0; lane < 4; ++lane) {
        if (c.rolling[lane] < 0) continue;
        RollingPart& r = _rolling[size_t(c.rolling[lane])];
        SolverBody& pushA = record(c.pushA[lane]);
        SolverBody& pushB = record(c.pushB[lane]);
        Vec3 turn = record(c.b[lane]).w - record(c.a[lane]).w;
        Vec3 total = r.jr - r.mass * turn;
        float limit = r.lever * c.jn[lane], length = glm::length(total);
        if (length > limit) total *= limit / length;
        Vec3 lr = total - r.jr;
        r.jr = total;
        pushA.w -= pushA.invInertia * lr;
        pushB.w += pushB.invInertia * lr;
      }
    }
  }
  for (size_t i = 0; i < _states.size(); ++i) {
    BodyState& s = _states[i];
    if (!s.dynamic) continue;
    s.v = _solverBodies[i + kFirstBody].v;
    s.w = _solverBodies[i + kFirstBody].w;
  }
  for (const ContactBatch& batch : _batches)
    for (int lane = 0; lane < 4; ++lane) {
      if (batch.contact[lane] < 0) continue;
      Contact& c = _contacts[size_t(batch.contact[lane])];
      c.jn = batch.jn[lane];
      c.jt1 = batch.jt1[lane];
      c.jt2 = batch.jt2[lane];
    }
}

void Physics::IntegratePoses(float dt) {
  for (BodyState& s : _states) {
    if (!s.dynamic) continue;
    Rigidbody* rb = s.rb;
    rb->velocity = s.v;
    rb->angularVelocity = s.w;
    Vec3 move = (s.v + s.pv) * dt;
    Vec3 spin = (s.w + s.pw) * dt;
    Transform& t = rb->transform();
    if (spin != Vec3(0)) {
      Quat q = s.rotation;
      Quat dq(0, spin.x, spin.y, spin.z);
      q = glm::normalize(q + dq * q * 0.5f);
      Vec3 offset = q * (glm::inverse(s.rotation) * s.offset);
      t.SetRotation(q);
      t.SetPosition(s.com + move - offset);
    } else if (move != Vec3(0)) {
      t.SetPosition(s.com + move - s.offset);
    }
    bool still = !rb->_gliding && glm::length(s.v) < kSleepSpeed && glm::length(s.w) < kSleepSpin;
    rb->_sleepTime = still ? rb->_sleepTime + dt : 0;
  }
  // Bodies touching each other sleep together, once all of them have been still long enough.
  _island.resize(_states.size());
  for (size_t i = 0; i < _island.size(); ++i) _island[i] = int(i);
  auto root = [&](int i) {
    while (_island[size_t(i)] != i) i = _island[size_t(i)] = _island[size_t(_island[size_t(i)])];
    return i;
  };
  for (const Contact& c : _contacts)
    if (c.a >= 0 && c.b >= 0 && _states[size_t(c.a)].canMove && _states[size_t(c.b)].canMove) _island[size_t(root(c.a))] = root(c.b);
  _islandRest.assign(_states.size(), 1e30f);
  for (size_t i = 0; i < _states.size(); ++i)
    if (_states[i].dynamic) {
      float& rest = _islandRest[size_t(root(int(i)))];
      rest = std::min(rest, _states[i].rb->_sleepTime);
    }
  for (size_t i = 0; i < _states.size(); ++i)
    if (_states[i].dynamic && _islandRest[size_t(root(int(i)))] >= kSleepAfter) _states[i].rb->Sleep();
}

namespace {
// Behaviours that listen on an object; the list is taken first, since a
// callback may add or remove components.
template <class F>
void ForListeners(GameObject& go, F&& fn) {
  static thread_local std::vector<Ref<Component>> listeners;
  size_t base = listeners.size();
  for (auto& c : go.components())
    if (dynamic_cast<ContactListener*>(c.get())) listeners.emplace_back(c.get());
  size_t end = listeners.size();
  for (size_t i = base; i < end; ++i) {
    Component* c = listeners[i].Get();
    if (c && c->isActiveAndEnabled() && !c->IsDestroying()) fn(*dynamic_cast<ContactListener*>(c));
  }
  listeners.resize(base);
}

bool Alive(const Ref<Collider>& c) { return c && !c->IsDestroying(); }
}  // namespace

void Physics::HandOutEvents() {
  // In the order of their pairs: the keys are sorted, then the touches moved
  // into their order once.
  _touchOrder.clear();
  for (size_t i = 0; i < _touching.size(); ++i) _touchOrder.push_back({PairKey(_touching[i].idA, _touching[i].idB), i});
  std::sort(_touchOrder.begin(), _touchOrder.end());
  _touchSorted.clear();
  for (auto [key, i] : _touchOrder) _touchSorted.push_back(std::move(_touching[i]));
  std::swap(_touching, _touchSorted);
  _entered.clear();
  _exited.clear();
  // A touch that goes on keeps the handles made when it began (instance
  // numbers are never given again, so the same numbers are the same colliders).
  size_t i = 0, j = 0;
  while (i < _touching.size() || j < _touchingBefore.size()) {
    if (j == _touchingBefore.size() || (i < _touching.size() && _touching[i] < _touchingBefore[j])) {
      TouchPair& p = _touching[i++];
      p.a = Ref<Collider>(p.colliderA);
      p.b = Ref<Collider>(p.colliderB);
      _entered.push_back(p);
    } else if (i == _touching.size() || _touchingBefore[j] < _touching[i]) {
      _exited.push_back(_touchingBefore[j++]);
    } else {
      _touching[i].a = std::move(_touchingBefore[j].a);
      _touching[i++].b = std::move(_touchingBefore[j++].b);
    }
  }
  std::swap(_touching, _touchingBefore);
  auto notify = [](const TouchPair& p, bool enter) {
    for (int side = 0; side < 2; ++side) {
      if (!Alive(p.a) || !Alive(p.b)) return;
      Collider& self = side == 0 ? *p.a : *p.b;
      Collider& other = side == 0 ? *p.b : *p.a;
      if (p.trigger) {
        ForListeners(self.gameObject(), [&](ContactListener& l) {
          if (enter) l.OnTriggerEnter(other);
          else l.OnTriggerExit(other);
        });
      } else {
        Collision hit{&other, p.point, side == 0 ? -p.normal : p.normal,
                      side == 0 ? -p.relativeVelocity : p.relativeVelocity};
        ForListeners(self.gameObject(), [&](ContactListener& l) {
          if (enter) l.OnCollisionEnter(hit);
          else l.OnCollisionExit(hit);
        });
      }
    }
  };
  for (const TouchPair& p : _exited) notify(p, false);
  for (const TouchPair& p : _entered) notify(p, true);
}

void Physics::Step(float dt) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point t[6];
  auto mark = [&](int stage) {
    if (_measureStages) t[stage] = Clock::now();
  };
  mark(0);
  RelinkIfStale();
  GatherBodies(dt);
  GatherShapes(dt);
  mark(1);
  // Where nothing has moved since a step that found everything at rest
  // (most of a level, once the kitchen's foods lie still), the pairs, their
  // contacts and the touches are those of that step: the shape tests and
  // the callbacks' bookkeeping are left out.
  const bool settled = SameAsSettled();
  if (settled) KeepSettledPairs();
  else FindPairs();
  mark(2);
  SolveContacts(dt);
  mark(3);
  IntegratePoses(dt);
  mark(4);
  if (!settled) HandOutEvents();  // the same touches: none begin or end
  mark(5);
  if (!_measureStages) return;
  auto seconds = [&](int from, int to) { return std::chrono::duration<double>(t[to] - t[from]).count(); };
  _stageTimes = {seconds(0, 1), seconds(1, 2), seconds(2, 3), seconds(3, 4), seconds(4, 5)};
}

// ---- queries ----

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

void Physics::Overlap(const Collider& collider, std::vector<Collider*>& out,
                      const std::function<bool(const Collider&)>& wanted) const {
  out.clear();
  if (!collider.isActiveAndEnabled()) return;
  Shape self = collider.WorldShape();
  Rigidbody* own = collider.attachedRigidbody();
  float reach = glm::length(ShapeExtent(self));
  for (Collider* c : _colliders) {
    if (c == &collider || c->IsDestroying() || !c->isActiveAndEnabled()) continue;
    if (own && c->attachedRigidbody() == own) continue;
    if (wanted && !wanted(*c)) continue;
    Shape other = c->WorldShape();
    if (glm::length(other.center - self.center) > reach + glm::length(ShapeExtent(other))) continue;
    Manifold m;
    if (!CollideShapes(self, other, 0, m)) continue;
    for (int k = 0; k < m.count; ++k)
      if (m.points[k].separation < 0) {
        out.push_back(c);
        break;
      }
  }
}

void RegisterPhysicsComponents() {
  ComponentRegistry::Add<SphereCollider>();
  ComponentRegistry::Add<BoxCollider>();
  ComponentRegistry::Add<CapsuleCollider>();
  ComponentRegistry::Add<MeshCollider>();
  ComponentRegistry::Add<Rigidbody>();
}

}  // namespace engine
