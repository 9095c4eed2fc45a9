// The streamer's look sticks. A stick turns a transform to a
// focus pose when a food is chosen, then to a last pose, and back once the
// meal step is over.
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

}  // namespace game
