#include "engine/core/EngineComponents.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ClipPlayer.h"
#include "engine/ui/Image.h"

namespace engine {

void RegisterEngineComponents() {
  ComponentRegistry::Add<Camera>();
  ComponentRegistry::Add<MeshRenderer>();
  ComponentRegistry::Add<SkinnedMesh>();
  ComponentRegistry::Add<ParticleEffect>();
  ComponentRegistry::Add<Light>();
  ComponentRegistry::Add<AudioSource>();
  ComponentRegistry::Add<SphereCollider>();
  ComponentRegistry::Add<BoxCollider>();
  ComponentRegistry::Add<CapsuleCollider>();
  ComponentRegistry::Add<Rigidbody>();
  ComponentRegistry::Add<Canvas>();
  ComponentRegistry::Add<CanvasGroup>();
  ComponentRegistry::Add<Image>();
  ComponentRegistry::Add<Text>();
  ComponentRegistry::Add<Button>();
  ComponentRegistry::Add<Slider>();
  ComponentRegistry::Add<ClipPlayer>();
  ComponentRegistry::Add<Animator>();
}

}  // namespace engine
