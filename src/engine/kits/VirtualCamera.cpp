#include "engine/kits/VirtualCamera.h"

#include <cmath>

#include "engine/core/World.h"

namespace engine {

void VirtualCamera::SnapToTarget() {
  if (!follow) return;
  transform().SetPosition(follow->position());
  transform().SetRotation(follow->rotation());
}

bool VirtualCamera::IsLive() const {
  if (!isActiveAndEnabled()) return false;
  for (VirtualCamera* other : world().FindObjectsOfType<VirtualCamera>())
    if (other != this && other->isActiveAndEnabled() && other->priority > priority) return false;
  for (VirtualCamera* other : world().FindObjectsOfType<VirtualCamera>()) {
    if (other == this) return true;
    if (other->isActiveAndEnabled() && other->priority == priority) return false;
  }
  return true;
}

void VirtualCamera::LateUpdate() {
  if (follow) {
    float dt = world().deltaTime();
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
  if (!cam || cam == &gameObject() || !IsLive()) return;
  cam->transform().SetPosition(transform().position());
  cam->transform().SetRotation(transform().rotation());
}

}  // namespace engine
