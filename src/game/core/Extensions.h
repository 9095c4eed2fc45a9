// Small helpers any part of the game may use.
#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"

namespace game {

class Extensions {
 public:
  // Deactivates the object after a delay, on the level's timer; nothing
  // happens if the object is destroyed before then.
  static void Deactive(engine::GameObject* obj, float seconds);

  // Forward Fisher-Yates shuffle, in place.
  template <class T>
  static void Shuffle(std::vector<T>& list) {
    for (int i = 0; i < int(list.size()); ++i) {
      T temp = list[size_t(i)];
      int r = engine::Random::Range(i, int(list.size()));
      list[size_t(i)] = list[size_t(r)];
      list[size_t(r)] = temp;
    }
  }
};

class Support {
 public:
  // Unit vector from obj1's world position to obj2's; zero when they meet.
  static engine::Vec3 GetDirection(const engine::GameObject& obj1, const engine::GameObject& obj2);
  // A random unit vector that always points upwards.
  static engine::Vec3 GetRandomUpwardsDirection();
  // The point moved across and in depth (x and z) no further than half.x
  // and half.y from the middle of an area, in the area's own scaled units;
  // its height stays.
  static engine::Vec3 KeepInArea(const engine::Vec3& point, const engine::Transform& area, const engine::Vec2& half);
};

}  // namespace game
