// The streamer's hand reach: in the animator's IK pass it bends the right
// arm so that the hand meets the socket the eater places at the food, as
// much as the animation's "IK" curve says.
#pragma once
#include "engine/anim/Animator.h"
#include "engine/core/ClassInfo.h"

namespace game {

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
