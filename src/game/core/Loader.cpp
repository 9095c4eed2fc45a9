/*
 * Start launches a routine that checks the saved level against the scene count, then polls the
 * asynchronous load once a frame until it is done.
 */
#include "game/core/Loader.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/kits/AdsKit.h"
#include "game/core/KestovaKey.h"
#include "game/core/SaveSystem.h"

namespace game {

int Loader::LevelToLoad() {
  int saved = SaveSystem::Instance().CurrentLevel();
  int count = engine::World::Current().SceneCount();
  // Index 0 is refused, and count itself is one past the end: with 5 scenes, 1 to 4 pass, while 0
  // or 5 falls back to 1.
  if (saved >= 1 && saved < count) return saved;
  // An update may have removed the level a player had reached.
  engine::Log::Warning("the saved level " + std::to_string(saved) + " is not a level of this build (1 to " +
                       std::to_string(count - 1) + "); starting at level 1");
  return 1;
}

void Loader::Start() {
  world().SetTargetFrameRate(60);
  StartRoutine(LoadLevel());
  world().Service<engine::AdsKit>().Initialize(KestovaKey::SECRET_ANDROID());
  world().DontDestroyOnLoad(gameObject());
}

engine::Routine Loader::LoadLevel() {
  _load = world().LoadSceneAsync(LevelToLoad());
  while (!_load->isDone) co_await engine::NextFrame();
}

}  // namespace game
