// The pointing hand of the first food request: it keeps the hand clip
// playing from the moment a request has stood for a second until the
// player taps a food, then removes itself for the rest of the level.
#pragma once
#include "engine/core/ClassInfo.h"
#include "engine/ui/Canvas.h"

namespace game {

class TutorialController : public engine::Component {
 public:
  static constexpr const char* kClassName = "TutorialController";
  static void Describe(engine::ClassInfo<TutorialController>& c);

  engine::Ref<engine::CanvasGroup> canvasGroup;
  engine::Ref<engine::GameObject> hand;

  void Update() override;
};

}  // namespace game
