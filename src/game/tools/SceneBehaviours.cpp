/*
 * Gives scene objects small reactions driven by engine callbacks: contacts and taps push food or
 * raise events, while physics steps and frames turn or move the object itself. Contacts must pass
 * a layer test before the event is raised, whereas a tap raises it directly.
 */
#include "game/tools/SceneBehaviours.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace game {

void SpoonForce::OnCollisionEnter(const engine::Collision& contact) {
  engine::Log::Info("COLLISION WORKING");
  if (!contact.collider || !contact.collider->gameObject().CompareTag("Food") || !pivot) return;
  if (engine::Rigidbody* body = contact.collider->gameObject().GetComponent<engine::Rigidbody>())
    body->AddExplosionForce(4, pivot->position(), 1, 0, engine::ForceMode::Force);
}

void ColliderTrigger::Filtered(const engine::Collider& other) {
  // The layer mask holds one bit per layer: the other object's layer must be among them.
  int layer = other.gameObject().layer;
  // A mask of 5 (bits 0 and 2) passes layers 0 and 2 and drops layer 1; a mask of 0 passes none.
  // The range test comes first because shifting a 32-bit value by a negative count or by 32 and
  // more is undefined.
  if (layer >= 0 && layer < 32 && (unsigned(layerToTrigger) >> unsigned(layer)) & 1u) Raise();
}

void ColliderTrigger::OnMouseDown() {
  engine::Log::Info("Triggering " + gameObject().name);
  Raise();
}

void ColliderTrigger::Raise() {
  for (const engine::CallBinding& b : OnTriggerEvent) b.Invoke();
}

engine::Vec3 AxisDirection(int axis) {
  switch (Axis(axis)) {
    case Axis::LEFT: return {-1, 0, 0};
    case Axis::RIGHT: return {1, 0, 0};
    case Axis::UP: return {0, 1, 0};
    case Axis::DOWN: return {0, -1, 0};
    case Axis::FORWARD: return {0, 0, 1};
    case Axis::BACK: return {0, 0, -1};
  }
  return {0, 0, 0};
}

void RotatingObject::FixedUpdate() {
  // The direction is zero before Start has run and for an axis number outside 0 to 5; there is
  // then no axis to turn about.
  if (glm::length(axisDirection) < 0.5f) return;
  // Multiplying on the right turns about the object's own axis, not its parent's. Normalizing each
  // step keeps rounding errors from building up.
  transform().localRotation =
      glm::normalize(transform().localRotation * glm::angleAxis(glm::radians(angle), axisDirection));
}

void CameraTarget::LateUpdate() {
  if (!target) return;
  engine::Vec3 p = transform().position();
  transform().SetPosition(transform().rotation() * engine::Vec3(p.x, p.y, target->position().z));
}

void LookAtCamera::Start() { cam = engine::Camera::Main(world()); }

void LookAtCamera::Update() {
  if (!cam) return;
  transform().LookAt(transform().position() + cam->transform().forward(), cam->transform().up());
}

}  // namespace game
