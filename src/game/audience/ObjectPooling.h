// Creates every chat card when the scene starts and hands them out in strict
// rotation: the front of a pool's queue goes out and to the back, whether or
// not its previous appearance has ended. Nothing is created or destroyed
// while the level plays.
#pragma once
#include <deque>
#include <vector>

#include "engine/core/ClassInfo.h"
#include "engine/ui/Canvas.h"

namespace game {

struct Pool {
  std::deque<engine::Ref<engine::GameObject>> pooledObjects;  // front first; built at creation
  engine::TemplateRef objectPrefab;
  int poolSize = 0;
  engine::Ref<engine::Canvas> parentCanvas;

  static void DescribeStruct(engine::StructInfo<Pool>& s) {
    s.Field("objectPrefab", &Pool::objectPrefab).Field("poolSize", &Pool::poolSize)
        .Field("parentCanvas", &Pool::parentCanvas);
  }
};

class ObjectPooling : public engine::Component {
 public:
  static constexpr const char* kClassName = "ObjectPooling";
  static void Describe(engine::ClassInfo<ObjectPooling>& c);

  std::vector<Pool> pools;  // the index of a pool is its type

  // The next object of a pool, activated and told it was spawned; none for
  // a type without a pool or a pool that holds nothing.
  engine::GameObject* GetPooledObject(int objectType);

  void Awake() override;
};

}  // namespace game
