// The food panel of bonus levels: a panel of food buttons that slides in
// before the first frame. While it is up the chat stays silent and the
// streamer takes no food; a good food fills the table and closes it, and
// closing it starts the chat. Its presence makes a level a bonus level.
#pragma once
#include <string>
#include <vector>

#include "engine/core/ClassInfo.h"
#include "game/ui/PanelController.h"

namespace game {

class FoodButtonController;

// One quota of the panel: how many of a food are still wanted.
struct FoodEvent {
  std::string Name;  // a food name, compared exactly
  std::string Icon;
  int Count = 0;
  static void DescribeStruct(engine::StructInfo<FoodEvent>& s) {
    s.Field("Name", &FoodEvent::Name).Field("Icon", &FoodEvent::Icon).Field("Count", &FoodEvent::Count);
  }
};

class ScrollDetect : public engine::Component {
 public:
  static constexpr const char* kClassName = "ScrollDetect";
  static void Describe(engine::ClassInfo<ScrollDetect>& c);
  static engine::Ref<ScrollDetect> Instance;

  // The panel slides between these heights of its origin above the bottom
  // edge of the screen: up (in view) and down (out of view).
  static constexpr float kShownHeight = 0;
  static constexpr float kHiddenHeight = -900;
  static constexpr float kSlideTime = 0.3f;

  // Designer-set.
  engine::Ref<engine::Transform> panelPoint;
  engine::Ref<PanelController> panel;
  int instantiateCount = 10;        // copies of a good food dropped on the table
  bool isScrollBarEnable = false;   // the panel is up: the chat and the streamer wait
  std::vector<FoodEvent> foods;     // quotas counted by CheckScrollBar

  // The buttons among the panel's active descendants, taken before the first frame.
  std::vector<engine::Ref<FoodButtonController>> buttons;

  void HidePanel();
  void CheckScrollBar(const std::string& food);

  // The panel's height above the bottom edge of the screen.
  float PanelHeight() const;

  void Awake() override;
  void Start() override;

 private:
  void ShowPanel();
  void SetPanelHeight(float height);
  std::string TweenId(const char* prefix) const { return prefix + std::to_string(GetInstanceID()); }
};

}  // namespace game
