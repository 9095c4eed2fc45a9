/*
 * Turns a transform through two chained tweens of 0.8 seconds and back in 0.2. The pose to return
 * to must be in origRotation before OnReset runs; MoveFocus stores it itself.
 */
#include "game/eater/Stick.h"

#include "engine/tween/Tweens.h"

namespace game {

void Stick::MoveFocus() {
  if (!Point) return;
  origRotation = Point->localRotation;
  engine::Ref<engine::Transform> point = Point;
  // Copied into the callback, which therefore does not depend on the Stick still existing.
  engine::Quat last = engine::EulerDegrees(LastRotation);
  engine::TweenLocalRotation(*Point, engine::EulerDegrees(FocusRotation), 0.8f)
      .OnComplete([point, last] {
        if (point) engine::TweenLocalRotation(*point, last, 0.8f);
      });
}

void Stick::OnReset() {
  if (!Point) return;
  engine::TweenLocalRotation(*Point, origRotation, 0.2f);
}

}  // namespace game
