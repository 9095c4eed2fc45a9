/*
 * Adds the food components, the hand reach and the three streamer controllers to the engine's
 * component registry in one call. Stick is left out because it is a plain struct that the
 * controllers hold as a field, not a component.
 */
#include "game/eater/EaterComponents.h"

#include "game/cooking/TargetFood.h"
#include "game/eater/PlayerController.h"
#include "game/eater/PlayerControllerV2.h"
#include "game/eater/PlayerControllerV3.h"
#include "game/eater/Stick.h"

namespace game {

void RegisterEaterComponents() {
  using engine::ComponentRegistry;
  ComponentRegistry::Add<TargetFood>();
  ComponentRegistry::Add<ShelvedFood>();
  ComponentRegistry::Add<ChoppingBlock>();
  ComponentRegistry::Add<Uneatable>();
  ComponentRegistry::Add<InverseKinematic>();
  ComponentRegistry::Add<PlayerControllerV2>();
  ComponentRegistry::Add<PlayerController>();
  ComponentRegistry::Add<PlayerControllerV3>();
}

}  // namespace game
