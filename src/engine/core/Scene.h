// A loaded scene: the objects of one scene file (or the objects that survive
// scene changes).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Scene {
 public:
  int buildIndex = -1;
  std::string name;
  std::string file;

  // The objects without a parent, in file order.
  std::vector<GameObject*> RootObjects() const;
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return _objects; }
  // An object by path from the scene's roots ("GameManager/UI/StartUI").
  GameObject* Find(const std::string& path) const;

 private:
  friend class World;
  friend class SceneBuilder;
  std::vector<std::unique_ptr<GameObject>> _objects;  // every object, parents before children
};

// A background scene load; done once the new scene has replaced the old one.
struct AsyncLoad {
  int buildIndex = -1;
  bool isDone = false;
  bool failed = false;
};

}  // namespace engine
