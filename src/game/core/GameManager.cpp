/*
 * Runs one level from start to result. Awake claims the static Instance, Start finds the services
 * among the child objects, and LevelCompleted or GameOver then sets a flag that settles the
 * outcome. The result screens come up later through the level's timer, while the kit hears of the
 * outcome at once. Until Start has run, the getters for those services return null.
 */
#include "game/core/GameManager.h"

#include "game/cooking/CookingManager.h"

#include "engine/core/World.h"
#include "engine/kits/AdsKit.h"
#include "engine/tween/TweenService.h"
#include "game/core/AudioManager.h"
#include "game/core/Timer.h"
#include "game/core/Transition.h"
#include "game/ui/ScrollDetect.h"
#include "game/ui/UIController.h"

namespace game {

engine::Ref<GameManager> GameManager::Instance;

void GameManager::Describe(engine::ClassInfo<GameManager>& c) {
  c.Field("cookingManager", &GameManager::cookingManager);
  c.Call("StartGame", &GameManager::StartGame).Call("LevelCompleted", &GameManager::LevelCompleted)
      .Call("GameOver", &GameManager::GameOver).Call("ResetGame", &GameManager::ResetGame);
}

void GameManager::Awake() {
  // The first manager keeps Instance; a second one destroys its own object and leaves the pointer
  // alone.
  if (Instance && Instance.Get() != this) {
    world().Destroy(&gameObject());
    return;
  }
  Instance = this;
}

void GameManager::Start() {
  world().SetTargetFrameRate(60);
  world().Service<engine::TweenService>().Reserve(3125, 50);
  uiController = gameObject().GetComponentInChildren<UIController>();
  timer = gameObject().GetComponentInChildren<Timer>();
  transition = gameObject().GetComponentInChildren<Transition>();
  sfxController = gameObject().GetComponentInChildren<AudioManager>();
  id = world().ActiveBuildIndex();
  // A scene with a ScrollDetect passes -1 in place of its build index.
  if (uiController) uiController->SetLevel(ScrollDetect::Instance ? -1 : id);
  world().Service<engine::AdsKit>().LevelStarted(id);
}

void GameManager::StartGame() {
  isStart = true;
  if (uiController) uiController->HideStartUI();
}

void GameManager::LevelCompleted() {
  // The first outcome wins: a repeated call, or a failure after a completion, shows no second
  // screen and sends no second report.
  if (isCompleted || isFailed) return;
  isCompleted = true;
  if (timer) {
    // The callback gets its own Ref to the screens, so it needs nothing from this manager when it
    // fires 0.3 seconds later.
    engine::Ref<UIController> ui = uiController;
    timer->Add({this, "ShowCompletedUI", [ui] {
                  if (ui) ui->ShowCompletedUI();
                }},
               0.3f, "");
  }
  world().Service<engine::AdsKit>().LevelCompleted(id, 0);
  if (world().Service<engine::AdsKit>().IsInterstitialReady()) world().Service<engine::AdsKit>().ShowInterstitial();
}

void GameManager::GameOver() {
  if (isFailed || isCompleted) return;
  isFailed = true;
  if (timer) {
    engine::Ref<UIController> ui = uiController;
    timer->Add({this, "ShowFailedUI", [ui] {
                  if (ui) ui->ShowFailedUI();
                }},
               1.2f, "");
  }
  world().Service<engine::AdsKit>().LevelFailed(id, 0);
}

void GameManager::ResetGame() { world().LoadScene(0); }

void GameManager::OnDestroy() {
  // No tween of this level may outlive it.
  world().Service<engine::TweenService>().KillAll();
}

}  // namespace game
