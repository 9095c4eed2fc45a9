// The streamer's look sticks and hand reach. A stick turns a transform to a
// focus pose when a food is chosen, then to a last pose, and back once the
// meal step is over. The hand reach bends the right arm so that the hand
// meets the target the eater places at the food.
#pragma once
#include "engine/anim/Animator.h"
#include "engine/core/ClassInfo.h"

namespace game {

struct Stick {
  engine::Ref<engine::Transform> Point;
  engine::Vec3 FocusRotation{0, 0, 0};
  engine::Vec3 LastRotation{0, 0, 0};
  engine::Quat origRotation{1, 0, 0, 0};

  static void DescribeStruct(engine::StructInfo<Stick>& s) {
    s.Field("Point", &Stick::Point).Field("FocusRotation", &Stick::FocusRotation)
        .Field("LastRotation", &Stick::LastRotation);
  }

  void MoveFocus();
  void OnReset();
};

class InverseKinematic : public engine::Component, public engine::IKListener {
 public:
  static constexpr const char* kClassName = "InverseKinematic";

  engine::Ref<engine::Transform> rightHandSoket;
  engine::Ref<engine::Animator> animator;

  void SetHandSoket(engine::Transform* rightHand) { rightHandSoket = rightHand; }
  void Start() override;
  void OnAnimatorIK(int layer) override;
};

}  // namespace game
