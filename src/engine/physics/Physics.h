// Rigid bodies, colliders, ray casts, contacts and triggers.
//
// The solver runs at the world's fixed step: gravity and drag, contacts
// found between shapes (with a look-ahead for bodies in continuous mode),
// sequential impulses for the contacts with restitution and friction, a
// separate push that removes overlaps without adding speed, then the new
// poses. Bodies that stay still for a while sleep until something touches
// them. The contact and trigger callbacks gathered during the step are
// handed out after it. Everything runs in registration order, so a run is
// the same for the same scene and input; the working arrays keep their
// capacity, so a steady step allocates nothing.
#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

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

// A collider's shape in world space.
struct Shape {
  enum class Kind { Sphere, Capsule, Box };
  Kind kind = Kind::Sphere;
  Vec3 center{0};
  glm::mat3 axes{1.0f};  // columns: the shape's x, y and z axes
  Vec3 half{0};          // box: half extents along the axes
  float radius = 0;      // sphere and capsule
  float halfSegment = 0; // capsule: half the length of its core along axes[1]
};

// The nearest hit of a ray on a shape within maxDistance.
bool RaycastShape(const Ray& ray, const Shape& shape, float maxDistance, RaycastHit& hit);
// The point of a shape nearest to a world point (the point itself when inside).
Vec3 ClosestPointOnShape(const Shape& shape, const Vec3& point);

// The least float whose square root, rounded, is not below `root`: for
// every float s, std::sqrt(s) < root exactly when s < LeastSquareFor(root),
// so a length is compared with a bound without taking its root.
float LeastSquareFor(float root);

// Contact points between two shapes, with the normal pointing from a to b.
struct ContactPoint {
  Vec3 point{0};
  float separation = 0;  // negative when the shapes overlap
};
struct Manifold {
  Vec3 normal{0, 1, 0};
  int count = 0;
  ContactPoint points[8];
};
// Fills the manifold with the points closer than margin; false when there are none.
bool CollideShapes(const Shape& a, const Shape& b, float margin, Manifold& out);

class Physics {
 public:
  Physics();
  ~Physics();
  // One fixed step: the solver, then the contact and trigger callbacks
  // gathered during the step.
  void Step(float dt);
  // The nearest hit of active colliders on the layers of the mask.
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = 1e9f, unsigned layerMask = ~0u) const;
  // The active, solid or trigger colliders that overlap a collider (not itself,
  // nor the others of its body), in registration order; with `wanted`, only
  // those it holds for, asked first, before a collider's shape is worked out
  // (it must not change anything).
  void Overlap(const Collider& collider, std::vector<Collider*>& out,
               const std::function<bool(const Collider&)>& wanted = {}) const;

  void Register(Collider* c);
  void Unregister(Collider* c);
  void Register(Rigidbody* b);
  void Unregister(Rigidbody* b);
  const std::vector<Collider*>& colliders() const { return _colliders; }
  // Each body's own colliders are worked out again when a collider or body
  // comes or goes; this says they may have changed some other way. Either
  // way, the next step tests every pair afresh.
  void MarkLinksStale() {
    _linksStale = true;
    _pairsSettled = false;
  }
  // Where the scene is looked at from (the main camera), if anywhere: a body
  // made inside others goes to a place where it can be seen.
  void SetEye(const Vec3& eye) {
    _eye = eye;
    _hasEye = true;
  }
  void ClearEye() { _hasEye = false; }

  // Wall-clock seconds of each stage of the last step, when measured.
  struct StageTimes {
    double gather = 0, pairs = 0, solve = 0, integrate = 0, events = 0;
  };
  void MeasureStages(bool on) { _measureStages = on; }
  const StageTimes& lastStageTimes() const { return _stageTimes; }

  static constexpr float kGravity = -9.81f;

  // The solver's working records (defined with the solver).
  struct BodyState;
  struct ShapeEntry;
  struct Contact;
  struct SolverBody;
  struct ContactBatch;
  struct RollingPart;
  struct CachedManifold;
  // Pairs of colliders (their instance numbers) to the index of a record.
  class PairIndex {
   public:
    void Clear(size_t expected);
    void Put(uint64_t key, int value);
    int Find(uint64_t key) const;  // -1 when absent
   private:
    struct Slot {
      uint64_t key = 0;
      int value = -1;
    };
    std::vector<Slot> _slots;
    size_t _used = 0;
  };

 private:
  struct TouchPair {
    int idA = 0, idB = 0;  // collider instance numbers, idA < idB
    Collider* colliderA = nullptr;  // alive through the step that found the touch
    Collider* colliderB = nullptr;
    Ref<Collider> a, b;  // made when the touch begins, kept while it lasts
    bool trigger = false;
    Vec3 point{0}, normal{0, 1, 0}, relativeVelocity{0};
    bool operator<(const TouchPair& o) const { return idA != o.idA ? idA < o.idA : idB < o.idB; }
  };

  void RelinkIfStale();
  void GatherBodies(float dt);
  void GatherShapes(float dt);
  void KeepLastContacts();
  void FindPairs();
  bool SameAsSettled() const;
  void KeepSettledPairs();
  void SolveContacts(float dt);
  void SolveVelocities();
  void IntegratePoses(float dt);
  void HandOutEvents();
  static void MakeDynamic(BodyState& s);
  void AddTouch(const ShapeEntry& a, const ShapeEntry& b, bool trigger, const Manifold& m);
  void PlaceNewcomers();
  static Vec3 GlideTarget(const Rigidbody& rb);
  bool FreePlace(const ShapeEntry& self, Vec3& place, Rigidbody*& on) const;

  std::vector<Collider*> _colliders;
  std::vector<Rigidbody*> _bodies;
  // Working arrays of a step, kept between steps for their capacity.
  std::vector<BodyState> _states;
  // The bodies of the last step whose pairs were found settled (nothing
  // moving, woken, made or newly passing through), and whether it was.
  std::vector<BodyState> _settledStates;
  bool _pairsSettled = false;
  std::vector<ShapeEntry> _shapes;
  std::vector<int> _order, _island;
  std::vector<size_t> _nextBody;  // FindPairs: from each place of the sweep, the next one holding a body
  std::vector<float> _islandRest;
  // Pairs of colliders a scene laid out inside each other, or made inside
  // each other where there was no room to part: they pass through each
  // other until they are apart.
  std::vector<std::pair<int, int>> _ignored, _ignoredBefore;
  // Bodies made in play inside others this step (state indices), with the
  // pairs they were found in, to be given a free place to glide to.
  std::vector<int> _newcomers;
  std::vector<std::pair<int, std::pair<int, int>>> _newcomerPairs;
  // The places given to gliding bodies, each with the body it stands on (if one).
  struct TakenPlace {
    Shape shape;
    Rigidbody* on;
  };
  std::vector<TakenPlace> _taken;
  std::vector<ShapeEntry> _shapesBefore;
  // What the shape tests found last step for pairs whose bodies were not
  // moving: a pair of shapes that has not moved by a bit is not tested again.
  std::vector<CachedManifold> _manifolds, _manifoldsBefore;
  PairIndex _manifoldIndex, _manifoldIndexBefore;
  // Last step's contacts in the order they were found (those of a pair one
  // after another), and where each pair's begin.
  std::vector<Contact> _contacts, _lastContacts;
  PairIndex _lastPairs;
  size_t _lastPairCount = 0;
  std::vector<SolverBody> _solverBodies;
  std::vector<ContactBatch> _batches;
  std::vector<int> _bodyBatch, _nextOpen;
  std::vector<RollingPart> _rolling;
  std::vector<std::pair<int, float>> _overlaps;  // overlapping contacts of moving bodies, and the speed that parts them
  std::vector<TouchPair> _touching, _touchingBefore, _entered, _exited, _touchSorted;
  std::vector<std::pair<uint64_t, size_t>> _touchOrder;
  bool _linksStale = true;
  Vec3 _eye{0};
  bool _hasEye = false;
  bool _measureStages = false;
  StageTimes _stageTimes;
};

// Makes the physics component classes known to scene files.
void RegisterPhysicsComponents();

}  // namespace engine
