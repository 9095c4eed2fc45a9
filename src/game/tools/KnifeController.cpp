/*
 * Switches the first child object on when chopping starts and off when it stops, and keeps a flag
 * in step with it.
 */
#include "game/tools/KnifeController.h"

#include "engine/core/Object.h"

namespace game {

void KnifeController::Describe(engine::ClassInfo<KnifeController>& c) {
  c.Field("animator", &KnifeController::animator)
      .Field("hitLayers", &KnifeController::hitLayers)
      .Field("_referencePoint", &KnifeController::_referencePoint)
      .Field("minPos", &KnifeController::minPos)
      .Field("maxPos", &KnifeController::maxPos)
      .Field("angleCut", &KnifeController::angleCut)
      .Call("StartChopping", &KnifeController::StartChopping)
      .Call("StopChopping", &KnifeController::StopChopping);
}

void KnifeController::StartChopping() {
  _isUsingKnife = true;
  // The child count is tested first, so without children only the flag changes. The controller's
  // own object is never switched, nor are any further children.
  if (transform().childCount() > 0) transform().GetChild(0)->gameObject().SetActive(true);
}

void KnifeController::StopChopping() {
  _isUsingKnife = false;
  if (transform().childCount() > 0) transform().GetChild(0)->gameObject().SetActive(false);
}

}  // namespace game
