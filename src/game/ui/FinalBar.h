// The completed screen's progress bar towards a new food, its percentage,
// the captions and three stars. DecreaseValue drains the bar unit by unit
// while the percentage counts up, pulses "food unlocked" when the bar ran
// empty, pulses the level caption and lights the stars one after another,
// each only if the audience's mood bar ended low enough.
#pragma once
#include <string>

#include "engine/core/ClassInfo.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace game {

class FinalBar : public engine::Component {
 public:
  static constexpr const char* kClassName = "FinalBar";
  static void Describe(engine::ClassInfo<FinalBar>& c);

  // Designer-set.
  engine::Ref<engine::Slider> slider;
  int maxValue = 100;
  int decreaseValue = 0;  // units drained at the end of this level
  int value = 0;          // the part still to go when the screen opens
  engine::Ref<engine::Text> foodUnlocked;  // optional
  engine::Ref<engine::Text> levelCompleted;
  engine::Ref<engine::Image> star1;
  engine::Ref<engine::Image> star2;
  engine::Ref<engine::Image> star3;
  engine::Ref<engine::Text> percent;

  // The mood bar a star needs to stay below, star by star.
  static constexpr float kStarThresholds[3] = {75, 50, 25};

  void DecreaseValue();

  void Start() override;

 private:
  engine::Routine Drain();
  void Pulse(engine::Text& caption, const char* tweenId);
  void ShowStar(int index);
};

}  // namespace game
