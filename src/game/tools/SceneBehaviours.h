// Small behaviours that level designers attach to scene objects: the push
// the stirring spoon gives to food pieces, two relays that turn contacts or
// taps into events, a constant spinner, an object that keeps to a target's
// depth, and a label that always faces the way the camera looks.
#pragma once
#include <functional>
#include <vector>

#include "engine/core/ClassInfo.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"

namespace game {

// Pushes pieces tagged "Food" away from the spoon's pivot on contact.
class SpoonForce : public engine::Component, public engine::ContactListener {
 public:
  static constexpr const char* kClassName = "SpoonForce";
  static void Describe(engine::ClassInfo<SpoonForce>& c) { c.Field("pivot", &SpoonForce::pivot); }
  engine::Ref<engine::Transform> pivot;
  void OnCollisionEnter(const engine::Collision& contact) override;
};

// Raises its event when something on a chosen layer enters or touches it,
// and whenever it is tapped.
class ColliderTrigger : public engine::Component, public engine::ContactListener {
 public:
  static constexpr const char* kClassName = "ColliderTrigger";
  static void Describe(engine::ClassInfo<ColliderTrigger>& c) {
    c.Field("OnTriggerEvent", &ColliderTrigger::OnTriggerEvent).Field("layerToTrigger", &ColliderTrigger::layerToTrigger);
  }
  std::vector<engine::CallBinding> OnTriggerEvent;
  int layerToTrigger = 0;  // one bit per layer

  void OnTriggerEnter(engine::Collider& other) override { Filtered(other); }
  void OnCollisionEnter(const engine::Collision& contact) override {
    if (contact.collider) Filtered(*contact.collider);
  }
  void OnMouseDown() override;

 private:
  void Filtered(const engine::Collider& other);
  void Raise();
};

// Tells whoever listens when a trigger volume is entered or left.
class TriggerBox : public engine::Component, public engine::ContactListener {
 public:
  static constexpr const char* kClassName = "TriggerBox";
  std::function<void(bool entered, engine::Collider& other)> Trigger;
  void OnTriggerEnter(engine::Collider& other) override {
    if (Trigger) Trigger(true, other);
  }
  void OnTriggerExit(engine::Collider& other) override {
    if (Trigger) Trigger(false, other);
  }
};

enum class Axis { LEFT = 0, RIGHT = 1, UP = 2, DOWN = 3, FORWARD = 4, BACK = 5 };
// The unit vector of an axis; zero for any other value.
engine::Vec3 AxisDirection(int axis);

// Turns by `angle` degrees about its own axis every physics step.
class RotatingObject : public engine::Component {
 public:
  static constexpr const char* kClassName = "RotatingObject";
  static void Describe(engine::ClassInfo<RotatingObject>& c) {
    c.Field("angle", &RotatingObject::angle).Field("axis", &RotatingObject::axis);
  }
  float angle = 0;
  int axis = int(Axis::FORWARD);
  engine::Vec3 axisDirection{0, 0, 0};
  void Start() override { axisDirection = AxisDirection(axis); }
  void FixedUpdate() override;
};

// Keeps to the depth (world z) of a target, after the frame's other work.
class CameraTarget : public engine::Component {
 public:
  static constexpr const char* kClassName = "CameraTarget";
  static void Describe(engine::ClassInfo<CameraTarget>& c) {
    c.Field("axis", &CameraTarget::axis).Field("target", &CameraTarget::target);
  }
  int axis = int(Axis::FORWARD);
  engine::Ref<engine::Transform> target;
  engine::Vec3 axisDirection{0, 0, 0};
  void Start() override { axisDirection = AxisDirection(axis); }
  void LateUpdate() override;
};

// A label that stays parallel to the screen.
class LookAtCamera : public engine::Component {
 public:
  static constexpr const char* kClassName = "LookAtCamera";
  engine::Ref<engine::Camera> cam;
  void Start() override;
  void Update() override;
};

}  // namespace game
