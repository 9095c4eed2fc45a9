/*
 * Keeps each world's enabled rigs in a sorted list and copies the leading rig's pose to the main
 * camera. Enabling and disabling edit the list; LateUpdate moves the rig first, then checks
 * whether it leads. Rigs that do not lead still follow their targets.
 */
#include "engine/kits/VirtualCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"

namespace engine {

void VirtualCamera::SnapToTarget() {
  if (!follow) return;
  transform().SetPosition(follow->position());
  transform().SetRotation(follow->rotation());
}

void CameraRigs::Enabled(VirtualCamera& rig) {
  // Sorted by creation, not by time of enabling, so switching a rig off and on does not change who
  // wins a tie.
  auto at = std::upper_bound(_enabled.begin(), _enabled.end(), rig.CreationOrder(),
                             [](uint64_t order, const VirtualCamera* r) { return order < r->CreationOrder(); });
  _enabled.insert(at, &rig);
}

void CameraRigs::Disabled(VirtualCamera& rig) { _enabled.erase(std::remove(_enabled.begin(), _enabled.end(), &rig), _enabled.end()); }

VirtualCamera* CameraRigs::Live() const {
  // The priority is a plain field the designer sets: read it each time.
  VirtualCamera* live = nullptr;
  // The strict comparison keeps the earlier rig: priorities 5, 7, 7 give the second.
  for (VirtualCamera* rig : _enabled)
    if (!rig->IsDestroying() && rig->isActiveAndEnabled() && (!live || rig->priority > live->priority)) live = rig;
  return live;
}

void VirtualCamera::OnEnable() { world().Service<CameraRigs>().Enabled(*this); }
void VirtualCamera::OnDisable() { world().Service<CameraRigs>().Disabled(*this); }

bool VirtualCamera::IsLive() const { return isActiveAndEnabled() && world().Service<CameraRigs>().Live() == this; }

void VirtualCamera::LateUpdate() {
  if (follow) {
    float dt = world().deltaTime();
    // Two steps of dt / 2 close as much of a fixed gap as one of dt, so the frame rate does not
    // change the pace.
    float f = smoothing > 0 ? 1 - std::exp(-dt / smoothing) : 1;
    Transform& t = transform();
    if (f >= 1) {
      SnapToTarget();
    } else {
      t.SetPosition(glm::mix(t.position(), follow->position(), f));
      t.SetRotation(glm::slerp(t.rotation(), follow->rotation(), f));
    }
  }
  // The main camera's object is the one tagged "MainCamera".
  GameObject* cam = world().FindWithTag("MainCamera");
  // A rig on the main camera's own object has already moved it.
  if (!cam || cam == &gameObject() || !IsLive()) return;
  cam->transform().SetPosition(transform().position());
  cam->transform().SetRotation(transform().rotation());
}

}  // namespace engine
