// The designer's loop (`feast --scene N --watch`): the files the level was
// made from (its level file, the parts, templates, clips and materials it
// read) are looked at now and then; when one of them changes, the level is
// loaded afresh and starts again. A level that does not load leaves the last
// good one running and its errors in the log.
#pragma once
#include <filesystem>
#include <map>
#include <string>

#include "engine/core/World.h"

namespace app {

class LevelWatch {
 public:
  LevelWatch(engine::World& world, int scene) : _world(world), _scene(scene) { Remember(); }

  enum class Outcome { Unchanged, Restarted, Refused };
  // Looks at the files; on a change, reloads the level.
  Outcome Poll();
  // The file whose change the last reload followed.
  const std::string& changed() const { return _changed; }

 private:
  void Remember();

  engine::World& _world;
  int _scene;
  std::map<std::string, std::filesystem::file_time_type> _seen;
  std::string _changed;
};

}  // namespace app
