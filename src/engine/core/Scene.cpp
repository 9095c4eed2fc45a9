/*
 * Looks objects up by filtering the scene's own list for those without a parent and leaving the
 * rest of a path to Transform::Find.
 */
#include "engine/core/Scene.h"

namespace engine {

std::vector<GameObject*> Scene::RootObjects() const {
  std::vector<GameObject*> roots;
  for (const auto& go : _objects)
    if (!go->transform().parent()) roots.push_back(go.get());
  return roots;
}

GameObject* Scene::Find(const std::string& path) const {
  std::string first = path.substr(0, path.find('/'));
  std::string rest = path.size() > first.size() ? path.substr(first.size() + 1) : "";
  for (GameObject* root : RootObjects())
    if (root->name == first) {
      if (rest.empty()) return root;
      // A root that lacks the rest does not end the search: a later root of the same name may have
      // it.
      if (Transform* t = root->transform().Find(rest)) return &t->gameObject();
    }
  return nullptr;
}

}  // namespace engine
