#include "game/GameComponents.h"

#include "game/cooking/CookingComponents.h"
#include "game/cooking/CookingManager.h"
#include "game/audience/AudienceComponents.h"
#include "game/core/AudioManager.h"
#include "game/core/GameManager.h"
#include "game/core/LevelFile.h"
#include "game/core/Timer.h"
#include "game/core/Transition.h"
#include "game/eater/EaterComponents.h"
#include "game/ui/FoodButtonController.h"
#include "game/ui/ScrollDetect.h"
#include "game/ui/SettingsToggles.h"
#include "game/ui/UIController.h"

namespace game {

engine::Ref<CookingManager> CookingManager::instance;

void RegisterGameComponents() {
  using engine::ComponentRegistry;
  ComponentRegistry::Add<GameManager>();
  ComponentRegistry::Add<Timer>();
  ComponentRegistry::Add<Transition>();
  ComponentRegistry::Add<Loader>();
  ComponentRegistry::Add<AudioManager>();
  ComponentRegistry::Add<UIController>();
  ComponentRegistry::Add<ScrollDetect>();
  ComponentRegistry::Add<PanelController>();
  ComponentRegistry::Add<FoodButtonController>();
  ComponentRegistry::Add<SettingsToggles>();
  RegisterEaterComponents();
  RegisterAudienceComponents();
  RegisterCookingComponents();
  RegisterLevelComposer();
}

}  // namespace game
