// The pointing hand of the first food request: from the moment a request
// has stood for a second until the player taps a food, it points at the food
// the chat asks for and keeps the hand clip playing; then it removes itself
// for the rest of the level.
#pragma once
#include "engine/core/ClassInfo.h"
#include "engine/ui/Canvas.h"

namespace game {

class CommentsController;

class TutorialController : public engine::Component {
 public:
  static constexpr const char* kClassName = "TutorialController";
  static void Describe(engine::ClassInfo<TutorialController>& c);

  engine::Ref<engine::CanvasGroup> canvasGroup;
  engine::Ref<engine::GameObject> hand;

  // Where the fingertip of the hand picture is, as a share of its size from
  // its middle: the finger points up, a little left of the middle.
  static constexpr float kFingertipX = -0.085f, kFingertipY = -0.465f;

  void Update() override;

 private:
  void PointAtRequestedFood(const CommentsController& feed);
};

}  // namespace game
