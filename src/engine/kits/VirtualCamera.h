// The camera rig: a virtual camera follows a target's pose with smoothing,
// and while it is enabled the main camera (the object tagged "MainCamera")
// takes its pose every frame. With
// several enabled, the one of the highest priority leads (the first of them
// on a tie). Disabled, it leaves the main camera where it is.
#pragma once
#include <vector>

#include "engine/core/ClassInfo.h"

namespace engine {

class VirtualCamera;

// The rigs of a world that are enabled on active objects, kept as they are
// enabled and disabled, in the order the world took them in: the live one
// is found among these few, never by a search of the whole world.
class CameraRigs {
 public:
  void Enabled(VirtualCamera& rig);
  void Disabled(VirtualCamera& rig);
  // The rig of the highest priority (the first of them on a tie), or none.
  VirtualCamera* Live() const;

 private:
  std::vector<VirtualCamera*> _enabled;
};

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
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
};

}  // namespace engine
