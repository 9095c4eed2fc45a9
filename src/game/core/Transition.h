// Level changes: on to the next level (saved first) or the same one again.
// Also the start-up scene's Loader, which loads the level the player reached.
#pragma once
#include <memory>

#include "engine/core/ClassInfo.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"

namespace game {

class Transition : public engine::Component {
 public:
  static constexpr const char* kClassName = "Transition";
  static void Describe(engine::ClassInfo<Transition>& c) {
    c.Call("NextLevel", &Transition::NextLevel).Call("ResetLevel", &Transition::ResetLevel);
  }
  int levelCount = 0;

  void NextLevel();
  void ResetLevel();
  void Start() override;

 private:
  void LoadLevelScene(int level);
};

class Loader : public engine::Component {
 public:
  static constexpr const char* kClassName = "Loader";
  void Start() override;
  // The build index start-up loads: the saved level when it is a level
  // scene of this build, otherwise the first level.
  static int LevelToLoad();

 private:
  engine::Routine LoadLevel();
  std::shared_ptr<engine::AsyncLoad> _load;
};

}  // namespace game
