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
    c.Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center);
  }
  bool isTrigger = false;
  Vec3 center{0, 0, 0};

  // The nearest hit of a world-space ray on this shape within maxDistance.
  virtual bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const = 0;
  // A bounding sphere in world space, for contacts.
  virtual float BoundingRadius() const = 0;
  // From the shape's centre down to its lowest point, for resting on surfaces.
  virtual float HalfHeight() const = 0;
  Vec3 WorldCenter() const { return transform().TransformPoint(center); }
  Rigidbody* attachedRigidbody() const;

  void OnEnable() override;
  void OnDisable() override;
};

class SphereCollider : public Collider {
 public:
  static constexpr const char* kClassName = "SphereCollider";
  static void Describe(ClassInfo<SphereCollider>& c) {
    c.Inherit<Collider>().Field("radius", &SphereCollider::radius);
  }
  float radius = 0.5f;
  float WorldRadius() const;
  bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
  float BoundingRadius() const override { return WorldRadius(); }
  float HalfHeight() const override;
};

class BoxCollider : public Collider {
 public:
  static constexpr const char* kClassName = "BoxCollider";
  static void Describe(ClassInfo<BoxCollider>& c) { c.Inherit<Collider>().Field("size", &BoxCollider::size); }
  Vec3 size{1, 1, 1};
  bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
  float BoundingRadius() const override;
  float HalfHeight() const override;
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
  bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
  float BoundingRadius() const override;
  float HalfHeight() const override;
};

struct Collision {
  Collider* collider = nullptr;  // the other one
  Vec3 point{0};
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

class Rigidbody : public Component {
 public:
  static constexpr const char* kClassName = "Rigidbody";
  static void Describe(ClassInfo<Rigidbody>& c) {
    c.Field("mass", &Rigidbody::mass).Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic).Field("drag", &Rigidbody::drag);
  }
  float mass = 1;
  bool useGravity = true;
  bool isKinematic = false;
  float drag = 0;
  Vec3 velocity{0, 0, 0};
  Vec3 angularVelocity{0, 0, 0};
  bool resting = false;

  void AddForce(const Vec3& force, bool impulse = false);
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
