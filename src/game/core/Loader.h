// The start-up scene's behaviour: sets the frame rate, starts the adverts
// kit, loads the level the player reached in the background and survives
// the change of scene.
#pragma once
#include <memory>

#include "engine/core/ClassInfo.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"

namespace game {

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
