// Colliders and rigid bodies. Shapes are placed by their object's transform
// (position, rotation, scale) plus a local centre.
#pragma once
#include "engine/core/ClassInfo.h"
#include "engine/physics/Physics.h"

namespace engine {

class Collider : public Component {
 public:
  static constexpr const char* kClassName = "Collider";
  static void Describe(ClassInfo<Collider>& c) {
    c.Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center)
        .Field("bounciness", &Collider::bounciness).Field("friction", &Collider::friction);
  }
  bool isTrigger = false;
  Vec3 center{0, 0, 0};
  // Surface of the shape: 0 keeps no speed along the normal after a hit, 1
  // keeps all of it; friction is the ratio of sideways to normal push. Two
  // touching shapes use the mean of their values.
  float bounciness = 0;
  float friction = 0.6f;

  // The nearest hit of a world-space ray on this shape within maxDistance.
  virtual bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const;
  // A bounding sphere in world space, for contacts.
  virtual float BoundingRadius() const = 0;
  // From the shape's centre down to its lowest point, for resting on surfaces.
  virtual float HalfHeight() const = 0;
  // The shape in world space, as the solver and the overlap tests see it.
  virtual Shape WorldShape() const = 0;
  Vec3 WorldCenter() const { return transform().TransformPoint(center); }
  // The point of the shape nearest to a world point (the point itself when inside).
  Vec3 ClosestPoint(const Vec3& world) const;
  Rigidbody* attachedRigidbody() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Physics;
  int _shapeIndex = -1;  // its record in the last step's shapes
  // The body found by the last walk up the parents, and the layout it was found in.
  mutable Rigidbody* _body = nullptr;
  mutable uint64_t _bodyLayout = 0;
};

class SphereCollider : public Collider {
 public:
  static constexpr const char* kClassName = "SphereCollider";
  static void Describe(ClassInfo<SphereCollider>& c) {
    c.Inherit<Collider>().Field("radius", &SphereCollider::radius);
  }
  float radius = 0.5f;
  float WorldRadius() const;
  float BoundingRadius() const override { return WorldRadius(); }
  float HalfHeight() const override;
  Shape WorldShape() const override;
};

class BoxCollider : public Collider {
 public:
  static constexpr const char* kClassName = "BoxCollider";
  static void Describe(ClassInfo<BoxCollider>& c) { c.Inherit<Collider>().Field("size", &BoxCollider::size); }
  Vec3 size{1, 1, 1};
  float BoundingRadius() const override;
  float HalfHeight() const override;
  Shape WorldShape() const override;
  // Is a world point inside the box?
  bool Contains(const Vec3& world) const;
};

// A capsule along the object's local y axis.
class CapsuleCollider : public Collider {
 public:
  static constexpr const char* kClassName = "CapsuleCollider";
  static void Describe(ClassInfo<CapsuleCollider>& c) {
    c.Inherit<Collider>().Field("radius", &CapsuleCollider::radius).Field("height", &CapsuleCollider::height);
  }
  float radius = 0.5f;
  float height = 2;
  float BoundingRadius() const override;
  float HalfHeight() const override;
  Shape WorldShape() const override;
};

// A collider shaped like the object's mesh, which the solver takes as the
// mesh's bounds: a box of `size` around `center`, in the object's local
// space (the scene writes the bounds of the shape it stands for). `convex`
// is kept for the game, which switches pieces to convex before they tumble.
class MeshCollider : public Collider {
 public:
  static constexpr const char* kClassName = "MeshCollider";
  static void Describe(ClassInfo<MeshCollider>& c) {
    c.Inherit<Collider>().Field("convex", &MeshCollider::convex).Field("size", &MeshCollider::size);
  }
  bool convex = false;
  Vec3 size{1, 1, 1};
  float BoundingRadius() const override;
  float HalfHeight() const override;
  Shape WorldShape() const override;
};

struct Collision {
  Collider* collider = nullptr;  // the other one
  Vec3 point{0};
  Vec3 normal{0, 1, 0};          // from the other collider towards this one
  Vec3 relativeVelocity{0};      // this one's velocity minus the other's at the first touch
};

// Contact and trigger callbacks reach every behaviour on the object that
// derives from this.
class ContactListener {
 public:
  virtual ~ContactListener() = default;
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
};

enum class ForceMode { Force, Impulse };
// Discrete checks for contacts where the bodies are after each step, so a
// small fast body can pass through a thin shape; the continuous modes look
// ahead along the body's motion so it stops at the surface instead.
enum class CollisionDetection { Discrete, Continuous, ContinuousDynamic };

class Rigidbody : public Component {
 public:
  static constexpr const char* kClassName = "Rigidbody";
  static void Describe(ClassInfo<Rigidbody>& c) {
    c.Field("mass", &Rigidbody::mass).Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic).Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag).Field("continuous", &Rigidbody::_continuousField);
  }
  float mass = 1;
  bool useGravity = true;
  // Moved only by its transform; pushes dynamic bodies and is never pushed.
  bool isKinematic = false;
  float drag = 0;
  float angularDrag = 0.05f;
  Vec3 velocity{0, 0, 0};
  Vec3 angularVelocity{0, 0, 0};  // radians a second, world axes
  CollisionDetection collisionDetectionMode = CollisionDetection::Discrete;
  // Set while the body sleeps (it has come to rest on something).
  bool resting = false;

  // A force (over one physics step) or an instant change of momentum.
  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddForce(const Vec3& force, bool impulse) { AddForce(force, impulse ? ForceMode::Impulse : ForceMode::Force); }
  // A push away from a centre, strongest there and fading to nothing at the
  // radius (no fading when the radius is 0). The upwards modifier lowers the
  // apparent centre, which lifts the bodies it pushes.
  void AddExplosionForce(float strength, const Vec3& centre, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);
  bool IsSleeping() const { return resting; }
  void WakeUp();
  void Sleep();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class Physics;
  std::vector<Collider*> _ownColliders;  // the registered colliders of its object, in component order
  bool _continuousField = false;  // scene files: true starts in continuous dynamic detection
  float _sleepTime = 0;
  int _stateIndex = -1;  // this body's record in the running step
  bool _fresh = false;   // not yet through a step since it was enabled
  bool _laidOut = false; // enabled as its scene went live: part of the scene's layout, not made in play
  // Made in play inside other bodies, it glides to the nearest free place
  // on what it stands on, passing through the others on its way.
  bool _gliding = false;
  Vec3 _glideTo{0};      // where its centre of mass is going, in its parent's space (it goes along if that moves)
  float _glideTime = 0;
  float _glideSpeed = 0;
  int _glides = 0;       // glides since it was enabled
  // What its place stands on, when that is a body: should it move or go
  // before the glide ends, it lets go rather than be left hanging.
  Ref<Rigidbody> _glideOn;
  bool _glideOnBody = false;
  bool _hasLastPose = false;  // kinematic bodies: the pose of the last step, for their speed
  Vec3 _lastPosition{0};
  Quat _lastRotation{1, 0, 0, 0};
};

}  // namespace engine
