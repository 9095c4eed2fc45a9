/*
 * Adds cutting strokes to the shared drag. Update first lets Movement place the tool, then starts
 * a stroke on a press and ends it on a lift, or a little later after a quick tap. StartCutting and
 * StopCutting switch the blade and replace each other's tweens on the tool and its soket. While a
 * stroke runs, RotatePosition turns the tool to suit its side of the view and swaps the x limits
 * that the next drag step uses.
 */
#include "game/tools/KnifeNewMovement.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/kits/Fracture.h"
#include "engine/tween/Tweens.h"
#include "game/core/Extensions.h"

namespace game {

engine::Ref<KnifeNewMovement> KnifeNewMovement::Instance;

void KnifeNewMovement::Describe(engine::ClassInfo<KnifeNewMovement>& c) {
  c.Inherit<KnifeNewController>()
      .Field("y_CutPosition", &KnifeNewMovement::y_CutPosition)
      .Field("x_CutRotate", &KnifeNewMovement::x_CutRotate)
      .Field("newX", &KnifeNewMovement::newX)
      .Field("soket", &KnifeNewMovement::soket)
      .Field("cutArea", &KnifeNewMovement::cutArea)
      .Field("cutHalf", &KnifeNewMovement::cutHalf)
      .Call("StartCutting", &KnifeNewMovement::StartCutting)
      .Call("StopCutting", &KnifeNewMovement::StopCutting)
      .Call("RotatePosition", &KnifeNewMovement::RotatePosition);
}

void KnifeNewMovement::OnCreated() {
  // The first one created keeps the Instance while it lives; later ones leave it alone.
  if (!Instance) Instance = this;
  // RotatePosition overwrites limitX, so the designer's range is saved here to be put back.
  oldX = limitX;
}

void KnifeNewMovement::Update() {
  Movement();
  if (ready && !pressOnButton) {
    if (world().pointer().down) {
      StartCutting();
      _strokeFrom = world().time();
      // A new press cancels a chop still waiting to end, which would otherwise stop the new stroke
      // halfway. Any negative value means that none is waiting.
      _chopUntil = -1;
    }
    if (world().pointer().up) {
      // A quick tap is a chop: the blade still comes down and cuts, where
      // the finger tapped.
      if (world().time() - _strokeFrom < kShortestChop) {
        // The end is counted from the press, not the lift, so a tap's stroke lasts about as long
        // as the shortest allowed one.
        _chopUntil = _strokeFrom + kShortestChop;
        _chopAt = world().pointer().position;
      } else {
        StopCutting();
      }
      // Clearing this makes the next drag read the tool's depth afresh.
      move = false;
    }
  }
  if (_chopUntil >= 0 && world().time() >= _chopUntil) {
    _chopUntil = -1;
    StopCutting();
  } else if (_chopUntil >= 0 && ready && cam) {
    // The finger is already up and Movement would return early, so the step is called directly
    // with the remembered tap point.
    Follow(_chopAt);
  }
  if (isFresh) RotatePosition();
}

// The blade cuts while a stroke runs, and only then: a press that a button
// takes (COOK!) starts no stroke, so it cuts nothing.
static void SetBladeCutting(engine::Transform* soket, bool on) {
  if (!soket) return;
  if (auto* blade = soket->gameObject().GetComponentInChildren<engine::FractureBlade>(true)) blade->cutting = on;
}

void KnifeNewMovement::StartCutting() {
  isFresh = true;
  SetBladeCutting(soket.Get(), true);
  // An earlier stroke's tween may still be raising or lowering the tool; left alive, it would
  // fight over the same height.
  engine::KillTweensOf(gameObject());
  if (soket) engine::KillTweensOf(soket->gameObject());
  if (soket) soket->localRotation = engine::Quat(1, 0, 0, 0);
  engine::Transform* t = &transform();
  world().Service<engine::TweenService>()
      .To<float>([t] { return t->localPosition.y; }, [t](float y) { t->localPosition.y = y; }, y_CutPosition, 0.1f)
      .SetTarget(&gameObject(), gameObject().LifeToken())
      .SetEase(engine::Ease::OutBounce);
  // The swing runs from no rotation to 25 degrees and back without end, so it lasts until its
  // tweens are killed.
  if (soket)
    engine::TweenLocalRotation(*soket, engine::EulerDegrees({25, 0, 0}), 0.1f)
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Yoyo);
}

void KnifeNewMovement::StopCutting() {
  engine::KillTweensOf(gameObject());
  // The endless swing has to be killed before the rotation is reset, or it would write over it.
  if (soket) engine::KillTweensOf(soket->gameObject());
  isFresh = false;
  SetBladeCutting(soket.Get(), false);
  if (soket) soket->localRotation = engine::Quat(1, 0, 0, 0);
  engine::Transform* t = &transform();
  world().Service<engine::TweenService>()
      .To<float>([t] { return t->localPosition.y; }, [t](float y) { t->localPosition.y = y; }, -0.1f, 0.2f)
      .SetTarget(&gameObject(), gameObject().LifeToken());
}

engine::Vec3 KnifeNewMovement::Confine(const engine::Vec3& target) const {
  // Without an area, or with a half size of zero or less, the tool is not confined.
  if (!cutArea || cutHalf.x <= 0 || cutHalf.y <= 0) return target;
  return Support::KeepInArea(target, *cutArea, cutHalf);
}

void KnifeNewMovement::RotatePosition() {
  if (!cam) return;
  float vx = cam->WorldToViewportPoint(transform().position()).x;
  engine::Quat target;
  // At a view x of 0.3 the tool turns towards 200 degrees and takes newX; at 0.5 it turns towards
  // 160 and gets its saved range back.
  if (vx > 0.35f) {
    target = engine::EulerDegrees({0, 160, 0});
    limitX = oldX;
  } else {
    target = engine::EulerDegrees({0, 200, 0});
    limitX = newX;
  }
  // At 60 frames a second this is about a sixth of the remaining turn per frame; the clamp stops a
  // long frame from turning past the target.
  float f = std::clamp(world().deltaTime() * 10.0f, 0.0f, 1.0f);
  transform().localRotation = Nlerp(transform().localRotation, target, f);
}

}  // namespace game
