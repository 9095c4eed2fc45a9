// The camera rig: a virtual camera follows a target's pose with smoothing,
// and while it is enabled the main camera (the object tagged "MainCamera")
// takes its pose every frame. With
// several enabled, the one of the highest priority leads (the first of them
// on a tie). Disabled, it leaves the main camera where it is.
#pragma once
#include "engine/core/ClassInfo.h"

namespace engine {

class VirtualCamera : public Component {
 public:
  static constexpr const char* kClassName = "VirtualCamera";
  static void Describe(ClassInfo<VirtualCamera>& c) {
    c.Field("follow", &VirtualCamera::follow).Field("smoothing", &VirtualCamera::smoothing)
        .Field("priority", &VirtualCamera::priority);
  }
  // The transform whose position and rotation the rig takes; empty: the rig
  // keeps its own transform, which may be moved by anything.
  Ref<Transform> follow;
  // Seconds the rig takes to close most (63 %) of the gap to its target; 0 snaps.
  float smoothing = 0;
  int priority = 0;

  // Moves the rig at once onto its target.
  void SnapToTarget();
  // Is this the rig the main camera follows now?
  bool IsLive() const;
  void LateUpdate() override;
};

}  // namespace engine
