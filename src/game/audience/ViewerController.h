// The viewer counter: starts at 20, climbs viewer by viewer after the food
// the chat asked for and falls viewer by viewer after a wrong one, flashing
// green or red and pulsing at each shown step. A request in one direction
// stops a running change of the other direction at its next step.
#pragma once
#include "engine/core/ClassInfo.h"
#include "engine/core/Routine.h"
#include "engine/ui/Image.h"
#include "game/audience/Signal.h"

namespace game {

class ViewerController : public engine::Component {
 public:
  static constexpr const char* kClassName = "ViewerController";
  static void Describe(engine::ClassInfo<ViewerController>& c);

  static engine::Ref<ViewerController> Instance;

  engine::Ref<engine::Text> viewerText;
  int viewerCount = 20;
  Signal OnViewerIncrease;
  Signal OnViewerDecrease;
  bool decreasable = false;  // a fall is under way
  bool increaseble = false;  // a climb is under way

  void IncreaseViewer(int value);
  void DecreaseViewer(int value);

  void Awake() override;
  void Start() override;

 private:
  void DisplayToViewerCount();
  void Flash(const engine::Color& color);
  engine::Routine Increase(int value, float minDuration, float maxDuration);
  engine::Routine Decrease(int value, float minDuration, float maxDuration);
};

}  // namespace game
