// The chopping knife: a drag tool that drops to its cutting height and rocks
// its blade while the finger is down, rises back when it lifts, and turns
// its handle to the other side as it crosses 35 % of the view's width.
#pragma once
#include "game/tools/KnifeNewController.h"

namespace game {

class KnifeNewMovement : public KnifeNewController {
 public:
  static constexpr const char* kClassName = "KnifeNewMovement";
  static void Describe(engine::ClassInfo<KnifeNewMovement>& c);
  static engine::Ref<KnifeNewMovement> Instance;

  float y_CutPosition = -0.2f;  // local height at the bottom of a cut
  float x_CutRotate = 0;
  engine::Vec2 newX{0, 1};  // viewport x range while on the left part of the view
  engine::Ref<engine::Transform> soket;  // carries the blade; rocks while cutting
  engine::Vec2 oldX{0, 1};  // limitX as the designer set it: the right part's range
  bool isFresh = false;     // a cut is in progress
  // Where the knife's own point may go: a rectangle around `cutArea`,
  // `cutHalf` across (x) and deep (z) in the area's units, which keeps the
  // whole blade over the board however the knife is turned and rocks. Over
  // all of it the knife follows the finger; none set, only the view's
  // limits hold it.
  engine::Ref<engine::Transform> cutArea;
  engine::Vec2 cutHalf{0, 0};
  // The shortest stroke, in seconds: a tap shorter than this still chops.
  static constexpr double kShortestChop = 0.15;

  void StartCutting();
  void StopCutting();
  void RotatePosition();
  engine::Vec3 Confine(const engine::Vec3& target) const override;

  void Update() override;

 protected:
  void OnCreated() override;

 private:
  double _strokeFrom = 0;  // when the running stroke began
  double _chopUntil = -1;  // a tap's chop ends then; -1: none pending
  engine::Vec2 _chopAt{0, 0};  // where that tap was, on screen
};

}  // namespace game
