/*
 * Calls each engine area's own registration function in turn, so a component class added inside
 * one of those needs no change here.
 */
#include "engine/frame/EngineComponents.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/kits/Fracture.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/UiInput.h"

namespace engine {

void RegisterEngineComponents() {
  RegisterRenderComponents();
  RegisterAudio();
  RegisterPhysicsComponents();
  RegisterUiComponents();
  RegisterAnimComponents();
  RegisterKitComponents();
}

}  // namespace engine
