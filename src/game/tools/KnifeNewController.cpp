/*
 * Moves a tool towards the finger, one step per frame. Movement decides whether a press belongs to
 * the tool and reads its depth when a drag begins; Follow then does the step. Follow turns the
 * finger into a world point, clamps it in the view, applies the height lock, Confine and the other
 * locks, and glides part of the way. Both share zCoord, which has to be set before
 * GetWorldPosition can give a useful point.
 */
#include "game/tools/KnifeNewController.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/ui/UiInput.h"

namespace game {

using engine::Vec2;
using engine::Vec3;

void KnifeNewController::Describe(engine::ClassInfo<KnifeNewController>& c) {
  c.Field("startPosition", &KnifeNewController::startPosition)
      .Field("startRotation", &KnifeNewController::startRotation)
      .Field("limitX", &KnifeNewController::limitX)
      .Field("limitY", &KnifeNewController::limitY)
      .Field("deadZone", &KnifeNewController::deadZone)
      .Field("lockX", &KnifeNewController::lockX)
      .Field("lockY", &KnifeNewController::lockY)
      .Field("lockZ", &KnifeNewController::lockZ)
      .Field("isSpoon", &KnifeNewController::isSpoon)
      .Field("ready", &KnifeNewController::ready)
      .Field("cam", &KnifeNewController::cam);
}

void KnifeNewController::Awake() { OnCreated(); }

void KnifeNewController::OnCreated() {
  origPosition = transform().position();
  origRotation = transform().rotation();
}

Vec3 KnifeNewController::GetWorldPosition(const Vec2& screen) const {
  return cam->ScreenToWorldPoint(Vec3(screen.x, screen.y, zCoord));
}

void KnifeNewController::Movement() {
  const engine::PointerState& finger = world().pointer();
  // Ownership is decided only in the frame the finger goes down, so a drag that later slides over
  // a button still moves the tool.
  if (finger.down) pressOnButton = engine::UiInput::ButtonAt(world(), finger.position) != nullptr;
  if (pressOnButton) {
    if (finger.up || !finger.held) pressOnButton = false;
    return;
  }
  if (!ready || !cam) return;
  // The dead zone is tested on every step, so a finger that strays into it pauses the tool where
  // it is.
  if (engine::Camera::ScreenYFromBottom(finger.position.y) < deadZone) return;
  engine::Transform& t = transform();
  // The depth is taken once, at the first step of a drag. The flag is not cleared here: the
  // derived tool has to reset it when the finger lifts.
  if (!move) {
    move = true;
    fingerUp = t.position();
    fingerDown = Vec3(finger.position, 0);
    zCoord = cam->WorldToScreenPoint(t.position()).z;
    offset = t.position() - GetWorldPosition(finger.position);
  }
  if (!finger.held) return;
  Follow(finger.position);
}

void KnifeNewController::Follow(const Vec2& finger) {
  engine::Transform& t = transform();
  fingerDown = Vec3(finger, 0);
  // The aim is shifted along world z, by less for the spoon than for the knife, before it is
  // clamped.
  Vec3 aim = GetWorldPosition(AimPoint(finger)) + Vec3(0, 0, 1) * (isSpoon ? 0.05f : 0.35f);
  Vec3 v = cam->WorldToViewportPoint(aim);
  float vy = engine::Camera::ViewportYFromBottom(v.y);
  v.x = v.x < limitX.x ? limitX.x : v.x > limitX.y ? limitX.y : v.x;
  vy = vy < limitY.x ? limitY.x : vy > limitY.y ? limitY.y : vy;
  v.y = engine::Camera::ViewportYFromBottom(vy);  // the same flip takes it back
  Vec3 current = t.position();
  Vec3 target = cam->ViewportToWorldPoint(v);
  if (lockY) {
    // A tool that keeps its height goes where the camera's line through the
    // clamped point meets that height, so it shows inside its limits. (Only
    // replacing its height would slide it along the line, out of the limits
    // and off the block when the finger goes far.)
    Vec3 eye = cam->transform().position();
    Vec3 line = target - eye;
    // With the eye at height 3, the tool at 1 and the target at 0, the factor is (1 - 3) / -3, two
    // thirds of the line. The test keeps out level lines, which would divide by almost zero, and
    // points behind the eye.
    if (line.y < -1e-6f && current.y < eye.y) target = eye + line * ((current.y - eye.y) / line.y);
    target.y = current.y;
  }
  target = Confine(target);
  // The locks come after Confine, so a locked axis keeps its value whatever Confine returns.
  if (lockX) target.x = current.x;
  if (lockZ) target.z = current.z;
  // At 60 frames a second the knife covers a third of the remaining way each frame. A frame of 0.1
  // s would give 2 and overshoot, hence the clamp.
  float factor = std::clamp(world().deltaTime() * (isSpoon ? 15.0f : 20.0f), 0.0f, MaxStep());
  t.SetPosition(current + (target - current) * factor);
  fingerUp = fingerDown;
  // The depth is read again because the step may have changed it, and the next frame's aim is
  // worked out from it.
  zCoord = cam->WorldToScreenPoint(t.position()).z;
  offset = t.position() - GetWorldPosition(finger);
}

}  // namespace game
