/*
 * NextLevel relies on the scene count stored by Start; ResetLevel reloads the active scene without
 * touching the save.
 */
#include "game/core/Transition.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/kits/AdsKit.h"
#include "game/core/KestovaKey.h"
#include "game/core/SaveSystem.h"

namespace game {

void Transition::Start() { levelCount = world().SceneCount(); }

void Transition::NextLevel() {
  int i = world().ActiveBuildIndex();
  // With 10 scenes, 8 leads to 9, and 9, the last, wraps to 2.
  int next = i < levelCount - 1 ? i + 1 : 2;
  LoadLevelScene(next);
}

void Transition::LoadLevelScene(int level) {
  SaveSystem::Instance().SaveLevel(level);
  world().LoadScene(level);
}

void Transition::ResetLevel() { world().LoadScene(world().ActiveBuildIndex()); }

}  // namespace game
