// Level changes: on to the next level (saved first) or the same one again.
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

}  // namespace game
