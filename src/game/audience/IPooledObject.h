// What the card pool tells an object it hands out.
#pragma once

namespace game {

class IPooledObject {
 public:
  virtual ~IPooledObject() = default;
  // The object has just been taken from its pool and activated.
  virtual void OnObjectSpawn() = 0;
};

}  // namespace game
