#include "game/core/SaveSystem.h"

#include "engine/core/World.h"

namespace game {

std::unique_ptr<SaveSystem> SaveSystem::instance;

SaveSystem& SaveSystem::Instance() {
  if (!instance) instance.reset(new SaveSystem());
  return *instance;
}

// Reads and writes go to the running world's store every time: nothing is
// cached here, and every write reaches the disk at once.
void SaveSystem::SetIntData(const std::string& key, int value) {
  auto& store = engine::World::Current().store();
  store.SetInt(key, value);
  store.Save();
}

int SaveSystem::GetIntData(const std::string& key, int defaultValue) const {
  return engine::World::Current().store().GetInt(key, defaultValue);
}

}  // namespace game
