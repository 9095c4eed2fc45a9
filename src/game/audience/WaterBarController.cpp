/*
 * Fills the slider when the component starts, then lowers it by one unit every 0.01 s on request,
 * so a drop of 30 takes about 0.3 s.
 */
#include "game/audience/WaterBarController.h"

namespace game {

engine::Ref<WaterBarController> WaterBarController::Instance;

void WaterBarController::Describe(engine::ClassInfo<WaterBarController>& c) {
  c.Field("slider", &WaterBarController::slider);
}

void WaterBarController::Awake() {
  if (!Instance) Instance = this;
}

void WaterBarController::Start() {
  if (!slider) return;
  slider->maxValue = 100;
  slider->minValue = 0;
  slider->SetValue(slider->maxValue);
}

// Overlapping calls each run their own routine, so their drops add up.
void WaterBarController::Decrease(int decreaseDegree) { StartRoutine(DecreaseValue(decreaseDegree)); }

engine::Routine WaterBarController::DecreaseValue(int decreaseDegree) {
  for (int i = 0; i < decreaseDegree; ++i) {
    if (slider) slider->SetValue(slider->value() - 1);
    co_await engine::WaitSeconds(0.01f);
  }
}

}  // namespace game
