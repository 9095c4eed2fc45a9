// A second bar, the water bar: starts full and can be lowered one unit per
// step. Nothing in the game lowers it yet; scenes and clips may.
#pragma once
#include "engine/core/ClassInfo.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"

namespace game {

class WaterBarController : public engine::Component {
 public:
  static constexpr const char* kClassName = "WaterBarController";
  static void Describe(engine::ClassInfo<WaterBarController>& c);

  static engine::Ref<WaterBarController> Instance;

  engine::Ref<engine::Slider> slider;

  void Decrease(int decreaseDegree);

  void Awake() override;
  void Start() override;

 private:
  engine::Routine DecreaseValue(int decreaseDegree);
};

}  // namespace game
