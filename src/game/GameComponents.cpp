/*
 * Hands the game's component classes to the engine's registry in one function, grouped by area of
 * the game, and holds no state of its own.
 */
#include "game/GameComponents.h"

#include "game/audience/BarController.h"
#include "game/audience/CommentMovement.h"
#include "game/audience/CommentsController.h"
#include "game/audience/ObjectPooling.h"
#include "game/audience/ViewerController.h"
#include "game/audience/WaterBarController.h"
#include "game/cooking/CookingManager.h"
#include "game/core/AudioManager.h"
#include "game/core/GameManager.h"
#include "game/core/LevelFile.h"
#include "game/core/Loader.h"
#include "game/core/TargetFood.h"
#include "game/core/Timer.h"
#include "game/core/Transition.h"
#include "game/eater/InverseKinematic.h"
#include "game/eater/PlayerController.h"
#include "game/eater/PlayerControllerV2.h"
#include "game/eater/PlayerControllerV3.h"
#include "game/eater/Stick.h"
#include "game/tools/Condiments.h"
#include "game/tools/Cuttable.h"
#include "game/tools/KnifeController.h"
#include "game/tools/KnifeNewMovement.h"
#include "game/tools/SceneBehaviours.h"
#include "game/tools/SpoonNewController.h"
#include "game/ui/FailedSummary.h"
#include "game/ui/FinalBar.h"
#include "game/ui/FoodButtonController.h"
#include "game/ui/MoodBarLook.h"
#include "game/ui/ScrollDetect.h"
#include "game/ui/SettingsToggles.h"
#include "game/ui/TutorialController.h"
#include "game/ui/UIController.h"

namespace game {

// A new component needs its header among the includes above and its name in one of these lists;
// one Add call takes several classes.
void RegisterGameComponents() {
  using engine::ComponentRegistry;
  // The level's flow and services.
  ComponentRegistry::Add<GameManager, Timer, Transition, Loader, AudioManager>();
  // The streamer and the food on the table.
  ComponentRegistry::Add<TargetFood, ShelvedFood, ChoppingBlock, Uneatable, InverseKinematic>();
  // Three separate player controller types are registered side by side; nothing here chooses
  // between them.
  ComponentRegistry::Add<PlayerControllerV2, PlayerController, PlayerControllerV3>();
  // The chat, the viewers and the mood bars.
  ComponentRegistry::Add<CommentsController, CommentMovement, ObjectPooling, ViewerController, BarController,
                         WaterBarController>();
  // The screens and the HUD.
  ComponentRegistry::Add<UIController, ScrollDetect, PanelController, FoodButtonController, SettingsToggles>();
  // These four and the six of the chat group are the same ten classes that
  // RegisterAudienceComponents adds.
  ComponentRegistry::Add<FinalBar, TutorialController, MoodBarLook, FailedSummary>();
  // The kitchen: the cooking manager and its tools.
  ComponentRegistry::Add<CookingManager, CheckToggle, KnifeNewController, KnifeNewMovement>();
  // KnifeController is a different type from KnifeNewController and KnifeNewMovement above, so one
  // cannot stand in for another.
  ComponentRegistry::Add<SpoonNewController, Cuttable, Force, KnifeController, Condiments>();
  // None of these five has an include of its own name; they arrive through the headers listed
  // above, so dropping one that looks unused can break this call.
  ComponentRegistry::Add<RestrainerReference, TransformRestrainer, SpoonForce, ColliderTrigger, TriggerBox>();
  ComponentRegistry::Add<RotatingObject, CameraTarget, LookAtCamera>();
  // Runs as part of this function, so callers of RegisterGameComponents need no separate call for
  // it.
  RegisterLevelComposer();
}

}  // namespace game
