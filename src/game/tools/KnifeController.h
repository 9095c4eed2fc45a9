// Shows or hides the chopping knife's working part while chopping; its
// animator and limits are the designer's.
#pragma once
#include "engine/anim/Animator.h"
#include "engine/core/ClassInfo.h"

namespace game {

class KnifeController : public engine::Component {
 public:
  static constexpr const char* kClassName = "KnifeController";
  static void Describe(engine::ClassInfo<KnifeController>& c);

  engine::Ref<engine::Animator> animator;
  bool _isUsingKnife = false;
  int hitLayers = 0;
  engine::Ref<engine::Transform> _referencePoint;
  engine::Vec3 minPos{0, 0, 0};
  engine::Vec3 maxPos{0, 0, 0};
  float angleCut = 30;

  void StartChopping();
  void StopChopping();
};

}  // namespace game
