/*
 * Steers a spoon by the finger or by a control on screen, and holds its bowl inside a square
 * around the pan's middle. AimPoint picks the screen point to aim for and Confine limits the world
 * position; both allow for the current offset between the spoon's own point and its bowl. StartMix
 * and StopMix run and end a looping wobble of the pivot, while RotatePosition eases that same
 * pivot towards a tilt and swaps the viewport limits by quarter.
 */
#include "game/tools/SpoonNewController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/tween/Tweens.h"

namespace game {

engine::Ref<SpoonNewController> SpoonNewController::Instance;

void SpoonNewController::Describe(engine::ClassInfo<SpoonNewController>& c) {
  c.Inherit<KnifeNewController>()
      .Field("soket", &SpoonNewController::soket)
      .Field("spoon", &SpoonNewController::spoon)
      .Field("lb_x", &SpoonNewController::lb_x).Field("lb_y", &SpoonNewController::lb_y)
      .Field("lu_x", &SpoonNewController::lu_x).Field("lu_y", &SpoonNewController::lu_y)
      .Field("ru_x", &SpoonNewController::ru_x).Field("ru_y", &SpoonNewController::ru_y)
      .Field("rb_x", &SpoonNewController::rb_x).Field("rb_y", &SpoonNewController::rb_y)
      .Field("stirControl", &SpoonNewController::stirControl)
      .Field("stirReach", &SpoonNewController::stirReach)
      .Field("stirArea", &SpoonNewController::stirArea)
      .Field("stirHalf", &SpoonNewController::stirHalf)
      .Call("Mix", &SpoonNewController::Mix)
      .Call("StartMix", &SpoonNewController::StartMix)
      .Call("StopMix", &SpoonNewController::StopMix)
      .Call("RotatePosition", &SpoonNewController::RotatePosition);
}

void SpoonNewController::OnCreated() {
  KnifeNewController::OnCreated();  // where it starts: the stirring steers from there
  // The first spoon created takes the shared slot; a later one takes it only if the reference is
  // empty by then.
  if (!Instance) Instance = this;
}

void SpoonNewController::Mix() {
  // Two separate tests, so a press and a release reported in the same frame start the wobble and
  // then end it.
  if (world().pointer().down) StartMix();
  if (world().pointer().up) {
    StopMix();
    move = false;
  }
}

engine::Vec3 SpoonNewController::BowlOffset() const {
  // Without a bowl the offset is zero, and Confine then limits the spoon's own point.
  return spoon ? spoon->position() - transform().position() : engine::Vec3(0);
}

engine::Vec2 SpoonNewController::AimPoint(const engine::Vec2& finger) const {
  if (!stirControl || stirReach <= 0 || !stirControl->gameObject().activeInHierarchy() || !cam) return finger;
  // Steer the bowl, not the spoon's own point: the bowl hangs below it, and
  // is what pushes the pieces. Its home is where it was at the start, over
  // the middle of the pan.
  auto screen = [&](const engine::Vec3& p) { return engine::Vec2(cam->WorldToScreenPoint(p)); };
  const engine::Vec3 bowl = BowlOffset();
  const engine::Vec2 bowlOnScreen = spoon ? screen(spoon->position()) - screen(transform().position()) : engine::Vec2(0);
  // With a stirReach of 3, a finger 20 pixels right of the control's middle puts the bowl 60
  // pixels right of its home. The bowl's own screen offset is taken off again at the end, because
  // the result is the aim for the spoon's point.
  engine::Vec2 bowlTarget = screen(origPosition + bowl) + (finger - engine::Vec2(stirControl->position())) * stirReach;
  return bowlTarget - bowlOnScreen;
}

engine::Vec3 SpoonNewController::Confine(const engine::Vec3& target) const {
  if (!stirArea || stirHalf <= 0) return target;
  // The absolute value keeps a mirrored area from giving a negative half, which would swap the
  // bounds and break std::clamp's rule that low is not above high.
  const float half = stirHalf * std::fabs(stirArea->lossyScale().x);
  const engine::Vec3 bowlOffset = BowlOffset();
  const engine::Vec3 middle = stirArea->position();
  engine::Vec3 out = target;
  // The bowl is clamped, then the offset is taken off to get back to the spoon's point. With the
  // middle at 0, half 1, offset 0.3 and target 0.9, the bowl would be at 1.2; it is held at 1 and
  // the spoon goes to 0.7. Height is left as it came.
  out.x = std::clamp(target.x + bowlOffset.x, middle.x - half, middle.x + half) - bowlOffset.x;
  out.z = std::clamp(target.z + bowlOffset.z, middle.z - half, middle.z + half) - bowlOffset.z;
  return out;
}

static const engine::Quat kSpoonRest() { return engine::EulerDegrees({0, 0.357f, 0}); }

void SpoonNewController::StartMix() {
  engine::KillTweensOf(gameObject());
  if (!soket) return;
  engine::KillTweensOf(soket->gameObject());
  // The old tween is killed before this reset, so that it cannot write over the rest pose and each
  // wobble swings from the same place, however the last one ended.
  soket->localRotation = kSpoonRest();
  engine::TweenLocalRotation(*soket, engine::EulerDegrees({-8, 0.327f, 0}), 0.4f)
      .SetEase(engine::Ease::Linear)
      .SetLoops(-1, engine::LoopType::Yoyo);
}

void SpoonNewController::StopMix() {
  engine::KillTweensOf(gameObject());
  if (!soket) return;
  engine::KillTweensOf(soket->gameObject());
  soket->localRotation = kSpoonRest();
}

void SpoonNewController::RotatePosition() {
  if (!cam || !soket) return;
  engine::Vec3 v = cam->WorldToViewportPoint(soket->position());
  struct Quarter {
    bool holds;
    engine::Vec3 euler;
    engine::Vec2 x, y;
  };
  // At most one row holds: v.x 0.7 with v.z 0.5 picks the second, with rb_x and rb_y. The
  // comparisons are strict, so a value of exactly 0.63 or 0.78 matches no row, and the tilt and
  // limits of the frame before stay.
  const Quarter quarters[] = {
      {v.x > 0.63f && v.z > 0.78f, {-12, -3, 16}, ru_x, ru_y},
      {v.x > 0.63f && v.z < 0.78f, {-5, -25, 20}, rb_x, rb_y},
      {v.x < 0.63f && v.z > 0.78f, {10, 2, 15}, lu_x, lu_y},
      {v.x < 0.63f && v.z < 0.78f, {18, -15, 20}, lb_x, lb_y},
  };
  for (const Quarter& q : quarters) {
    if (!q.holds) continue;
    // A frame of 0.02 s covers 0.2 of the way left to the tilt; from 0.1 s on the clamp makes it
    // the whole way and never past it. The limits below change at once.
    float f = std::clamp(world().deltaTime() * 10.0f, 0.0f, 1.0f);
    soket->localRotation = Nlerp(soket->localRotation, engine::EulerDegrees(q.euler), f);
    limitX = q.x;
    limitY = q.y;
    return;
  }
}

}  // namespace game
