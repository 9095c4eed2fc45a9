#include "game/audience/BarController.h"

#include "engine/core/Log.h"

namespace game {

engine::Ref<BarController> BarController::Instance;

namespace {
constexpr float kStepTime = 0.01f;
constexpr float kHappyStep = 1;   // a right food walks the bar down a unit a step
constexpr float kSadStep = 0.1f;  // a wrong food walks it up a tenth a step
}  // namespace

void BarController::Describe(engine::ClassInfo<BarController>& c) {
  c.Field("slider", &BarController::slider).Field("handleParticle", &BarController::handleParticle);
}

void BarController::Awake() {
  if (!Instance) Instance = this;
}

void BarController::Start() {
  if (slider) {
    slider->minValue = 0;
    slider->maxValue = 100;
    slider->SetValue(100);
  } else {
    engine::Log::Error(transform().Path() + ": BarController has no slider; the mood bar shows nothing");
  }
  OnSadEvent.Subscribe([this] { DisplayToState(); });
  OnHappyEvent.Subscribe([this] { DisplayToState(); });
}

void BarController::HappyState(float value) {
  isHappy = true;
  isSad = false;
  StartRoutine(Happy(value));
  engine::Log::Warning("Bar yükselmeli");
}

void BarController::SadState(float value) {
  isHappy = false;
  isSad = true;
  StartRoutine(Sad(value));
}

engine::Routine BarController::Happy(float value) {
  for (float i = 0; i < value; i += 1) {
    if (slider) slider->SetValue(slider->value() - kHappyStep);
    if (handleParticle && !handleParticle->isPlaying()) handleParticle->Play();
    OnHappyEvent.Raise();
    if (isSad) {
      // A wrong food took over after this step.
      if (handleParticle) handleParticle->Stop();
      co_return;
    }
    co_await engine::WaitSeconds(kStepTime);
  }
}

engine::Routine BarController::Sad(float value) {
  for (float i = 0; i < value; i += 1) {
    if (slider) slider->SetValue(slider->value() + kSadStep);
    if (handleParticle) handleParticle->Stop();
    OnSadEvent.Raise();
    if (isHappy) co_return;
    co_await engine::WaitSeconds(kStepTime);
  }
}

void BarController::DisplayToState() {
  // Re-applies the value so the slider's fill and handle follow it.
  if (slider) slider->SetValue(slider->value());
}

}  // namespace game
