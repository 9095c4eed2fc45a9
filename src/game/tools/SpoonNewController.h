// The stirring spoon: a drag tool with the spoon's constants that follows
// the finger over the pan while the cooking phase allows it. Its pivot can
// wobble like a stirring hand and tilt by the quarter of the pan it is in,
// each quarter with its own range of movement.
#pragma once
#include "game/tools/KnifeNewController.h"

namespace game {

class SpoonNewController : public KnifeNewController {
 public:
  static constexpr const char* kClassName = "SpoonNewController";
  static void Describe(engine::ClassInfo<SpoonNewController>& c);
  static engine::Ref<SpoonNewController> Instance;

  engine::Ref<engine::Transform> soket;  // the pivot that wobbles and tilts
  engine::Ref<engine::Transform> spoon;
  // Viewport ranges (min, max) of each quarter: left/right, near (b) / far (u).
  engine::Vec2 lb_x{0, 1}, lb_y{0, 1};
  engine::Vec2 lu_x{0, 1}, lu_y{0, 1};
  engine::Vec2 ru_x{0, 1}, ru_y{0, 1};
  engine::Vec2 rb_x{0, 1}, rb_y{0, 1};
  // The stirring control on screen: while it is held, the finger's offset
  // from its middle, times `stirReach`, steers the spoon from where it
  // started, so a small circle on the control stirs the whole pan. Without
  // it the spoon follows the finger itself.
  engine::Ref<engine::Transform> stirControl;
  float stirReach = 0;
  // The bowl keeps inside a square of half side `stirHalf` (in the units of
  // `stirArea`, the pan's middle) so it never squeezes a piece into a wall.
  engine::Ref<engine::Transform> stirArea;
  float stirHalf = 0;
  engine::Vec3 Confine(const engine::Vec3& target) const override;

  void Mix();
  void StartMix();
  void StopMix();
  void RotatePosition();

  void Update() override { Movement(); }
  engine::Vec2 AimPoint(const engine::Vec2& finger) const override;
  // Steered from the control, the spoon goes at most part of the way on a
  // slow frame: a jump would knock a piece through the pan's wall.
  float MaxStep() const override { return stirControl && stirReach > 0 ? 0.4f : 1.0f; }

 protected:
  void OnCreated() override;

 private:
  // Where the bowl (what pushes the pieces) is from the spoon's own point.
  engine::Vec3 BowlOffset() const;
};

}  // namespace game
