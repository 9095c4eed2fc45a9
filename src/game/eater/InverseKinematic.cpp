/*
 * Start caches the animator, and each IK pass then copies the socket's pose to the animator's hand
 * goal. Nothing happens while either the animator or the socket is missing.
 */
#include "game/eater/InverseKinematic.h"

namespace game {

void InverseKinematic::Start() { animator = GetComponent<engine::Animator>(); }

void InverseKinematic::OnAnimatorIK(int) {
  if (!rightHandSoket || !animator) return;
  float weight = animator->GetFloat("IK");
  animator->SetIKPositionWeight(weight);
  animator->SetIKRotationWeight(weight);
  animator->SetIKPosition(rightHandSoket->position());
  animator->SetIKRotation(engine::EulerDegrees(rightHandSoket->eulerAngles()));
}

}  // namespace game
