/*
 * Fills one queue of inactive copies per pool on waking and afterwards only rotates them. A pool
 * that cannot be filled keeps its place with an empty queue, so the indexes of the others do not
 * shift, and callers must expect null from it.
 */
#include "game/audience/ObjectPooling.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/audience/IPooledObject.h"

namespace game {

void ObjectPooling::Describe(engine::ClassInfo<ObjectPooling>& c) {
  c.Field("pools", &ObjectPooling::pools);
  c.Check([](const ObjectPooling& p, engine::CheckReport& r) {
    for (size_t i = 0; i < p.pools.size(); ++i) {
      const Pool& pool = p.pools[i];
      const std::string field = "pools[" + std::to_string(i) + "]";
      if (!pool.objectPrefab) r.Error(field + ".objectPrefab", "no template to copy");
      if (pool.poolSize < 1) r.Error(field + ".poolSize", "a pool must hold at least one object");
      if (!pool.parentCanvas) r.Error(field + ".parentCanvas", "no canvas for the copies");
    }
  });
}

void ObjectPooling::Awake() {
  for (size_t type = 0; type < pools.size(); ++type) {
    Pool& pool = pools[type];
    pool.pooledObjects.clear();
    if (!pool.objectPrefab) {
      engine::Log::Error(transform().Path() + ": ObjectPooling.pools[" + std::to_string(type) +
                         "] has no objectPrefab; the pool stays empty");
      continue;
    }
    for (int i = 0; i < pool.poolSize; ++i) {
      engine::GameObject* copy = world().Instantiate(pool.objectPrefab);
      if (!copy) break;  // the template's problems are in the log
      if (pool.parentCanvas) copy->transform().SetParent(&pool.parentCanvas->transform(), true);
      // Hidden before it is queued, so a copy stays out of sight until it is handed out.
      copy->SetActive(false);
      pool.pooledObjects.push_back(copy);
    }
  }
}

engine::GameObject* ObjectPooling::GetPooledObject(int objectType) {
  if (objectType < 0 || objectType >= int(pools.size())) return nullptr;
  auto& queue = pools[size_t(objectType)].pooledObjects;
  // Objects destroyed behind the pool's back drop out of the rotation.
  while (!queue.empty() && !queue.front()) queue.pop_front();
  if (queue.empty()) return nullptr;
  // Copied before pop_front, which destroys the element that front refers to.
  engine::Ref<engine::GameObject> next = queue.front();
  queue.pop_front();
  next->SetActive(true);
  // Only the first component that implements IPooledObject is told.
  for (const auto& c : next->components())
    if (auto* pooled = dynamic_cast<IPooledObject*>(c.get())) {
      pooled->OnObjectSpawn();
      break;
    }
  // Goes back while still in use: with three cards, the fourth call returns the first one again.
  queue.push_back(next);
  return next.Get();
}

}  // namespace game
