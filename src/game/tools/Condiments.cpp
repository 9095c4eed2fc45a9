/*
 * Slides an object along a line while it is touched, and separately clamps objects into a box.
 * OnTouch sets the flag that OnDrag tests every frame; OnTouchExit clears it and restores the pose
 * that Start recorded. Restrain shares no state with them.
 */
#include "game/tools/Condiments.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Picking.h"

namespace game {

void Condiments::Describe(engine::ClassInfo<Condiments>& c) {
  c.Field("restrainer", &Condiments::restrainer)
      .Field("isDragged", &Condiments::isDragged)
      .Field("effects", &Condiments::effects)
      .Call("OnTouch", &Condiments::OnTouch)
      .Call("OnTouchExit", &Condiments::OnTouchExit);
}

void Condiments::Start() {
  ogPos = transform().position();
  ogRot = transform().eulerAngles();
}

void Condiments::OnTouch() {
  isDragged = true;
  transform().SetRotation(engine::EulerDegrees({ogRot.x, ogRot.y, -180}));
}

void Condiments::OnTouchExit() {
  isDragged = false;
  transform().SetPosition(ogPos);
  transform().SetRotation(engine::EulerDegrees(ogRot));
  if (effects) effects->SetActive(false);
}

void Condiments::OnDrag() {
  if (!isDragged) return;
  // Layers 0, 1, 3 and 4: the surfaces a bottle can pour over.
  constexpr unsigned kPourSurfaces = 27;
  engine::RaycastHit hit;
  // When the ray hits nothing, the object and its effect stay as the last hit left them.
  if (!engine::PickUnderPointer(world(), hit, 1000, kPourSurfaces)) return;
  engine::Log::Info(hit.collider->gameObject().name);
  engine::Log::Info("hit");
  engine::Vec3 line = restrainer ? restrainer->transform().position() : transform().position();
  // Only x follows the hit; y and z come from the restrainer, or from the object itself without
  // one.
  transform().SetPosition({hit.point.x, line.y, line.z});
  if (effects) effects->SetActive(true);
}

void TransformRestrainer::Restrain() {
  if (!reference) return;
  engine::Vec3 p = transform().position();
  engine::Vec3 r = reference->transform().position();
  engine::Vec3 lo = reference->min, hi = reference->max;
  // min is a distance subtracted from the reference: with r.x 2, lo.x 1 and hi.x 3, x stays within
  // 1 to 5.
  p.x = p.x < r.x - lo.x ? r.x - lo.x : p.x > r.x + hi.x ? r.x + hi.x : p.x;
  p.y = std::max(p.y, r.y + hi.y);
  p.z = p.z < r.z - lo.z ? r.z - lo.z : p.z > r.z + hi.z ? r.z + hi.z : p.z;
  transform().SetPosition(p);
}

}  // namespace game
