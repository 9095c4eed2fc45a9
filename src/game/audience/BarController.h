// The audience's mood bar: a slider from 0 to 100 that starts full. Lower is
// better. A right food walks it down one unit per step with the handle
// effect playing; a wrong food walks it up by 0.1 per step. A request in one
// direction stops a running fill of the other direction after its next step.
#pragma once
#include "engine/core/ClassInfo.h"
#include "engine/core/Routine.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "game/audience/Signal.h"

namespace game {

class BarController : public engine::Component {
 public:
  static constexpr const char* kClassName = "BarController";
  static void Describe(engine::ClassInfo<BarController>& c);

  static engine::Ref<BarController> Instance;

  engine::Ref<engine::Slider> slider;
  engine::Ref<engine::ParticleEffect> handleParticle;
  bool isHappy = false;
  bool isSad = false;
  Signal OnSadEvent;
  Signal OnHappyEvent;

  // The bar's value, or the full 100 when the scene gives no slider.
  float Value() const { return slider ? slider->value() : 100.0f; }

  void HappyState(float value);
  void SadState(float value);

  void Awake() override;
  void Start() override;

 private:
  void DisplayToState();
  engine::Routine Happy(float value);
  engine::Routine Sad(float value);
};

}  // namespace game
