// The one object every level scene has: starts the level, owns the level's
// services (result screens, delayed callbacks, sound player), records the
// level's end and tells the advertising and analytics kit.
#pragma once
#include "engine/core/ClassInfo.h"
#include "game/cooking/CookingManager.h"

namespace game {

class UIController;
class Timer;
class Transition;
class AudioManager;

class GameManager : public engine::Component {
 public:
  static constexpr const char* kClassName = "GameManager";
  static void Describe(engine::ClassInfo<GameManager>& c);

  static engine::Ref<GameManager> Instance;

  engine::Ref<UIController> uiController;
  engine::Ref<Timer> timer;
  engine::Ref<Transition> transition;
  engine::Ref<AudioManager> sfxController;
  bool isStart = false;
  bool isCompleted = false;
  bool isFailed = false;
  int id = 0;
  int score = 0;
  engine::Ref<CookingManager> cookingManager;

  bool IsResume() const { return isStart && !isCompleted && !isFailed; }
  UIController* GetUIController() const { return uiController.Get(); }
  game::Timer* GetTimer() const { return timer.Get(); }
  AudioManager* SFXController() const { return sfxController.Get(); }

  void StartGame();
  void LevelCompleted();
  void GameOver();
  void ResetGame();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
};

}  // namespace game
