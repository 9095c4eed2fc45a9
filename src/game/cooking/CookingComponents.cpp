/*
 * Enters the component classes of the cooking levels in the engine's registry, one Add for each
 * class, so that scene files can refer to them.
 */
#include "game/cooking/CookingComponents.h"

#include "engine/core/ClassInfo.h"
#include "game/cooking/CookingManager.h"
#include "game/tools/Condiments.h"
#include "game/tools/Cuttable.h"
#include "game/tools/KnifeNewMovement.h"
#include "game/tools/SceneBehaviours.h"
#include "game/tools/SpoonNewController.h"

namespace game {

void RegisterCookingComponents() {
  using engine::ComponentRegistry;
  // The class is given only as a template argument, so a new component needs a line here and its
  // header among the includes above.
  ComponentRegistry::Add<CookingManager>();
  ComponentRegistry::Add<CheckToggle>();
  ComponentRegistry::Add<KnifeNewController>();
  ComponentRegistry::Add<KnifeNewMovement>();
  ComponentRegistry::Add<SpoonNewController>();
  ComponentRegistry::Add<Cuttable>();
  ComponentRegistry::Add<Force>();
  ComponentRegistry::Add<KnifeController>();
  ComponentRegistry::Add<Condiments>();
  ComponentRegistry::Add<RestrainerReference>();
  ComponentRegistry::Add<TransformRestrainer>();
  ComponentRegistry::Add<SpoonForce>();
  ComponentRegistry::Add<ColliderTrigger>();
  ComponentRegistry::Add<TriggerBox>();
  ComponentRegistry::Add<RotatingObject>();
  ComponentRegistry::Add<CameraTarget>();
  ComponentRegistry::Add<LookAtCamera>();
}

}  // namespace game
