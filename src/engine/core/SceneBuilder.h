// Builds scene objects from scene and template files: objects, their
// components and designer-set fields, and references by object path.
// Nothing is handed to the world unless the whole file built cleanly.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Content.h"
#include "engine/core/Object.h"

namespace engine {

class SceneBuilder {
 public:
  SceneBuilder(Content& content, std::string file) : _content(content), _file(std::move(file)) {}

  // The objects of a scene document ({"name": ..., "objects": [...]}),
  // parents before children. Empty, with errors(), when anything is wrong.
  std::vector<std::unique_ptr<GameObject>> BuildScene(const nlohmann::json& doc, std::string& sceneName);
  // The objects of one template instance; the first is its root.
  std::vector<std::unique_ptr<GameObject>> BuildTemplate(const TemplateAsset& tmpl);

  const std::vector<std::string>& errors() const { return _errors; }
  // The templates that fields of the built objects name (a spawned meatball,
  // a cut effect), which are built only when the game makes a copy: the
  // scene check builds them too.
  const std::vector<TemplateRef>& namedTemplates() const { return _namedTemplates; }

 private:
  struct Fixup;
  struct Scope;
  struct Place;
  GameObject* BuildObject(const nlohmann::json& j, Transform* parent, Scope& scope, int depth);
  void ReadComponent(const nlohmann::json& j, GameObject& go, Scope& scope);
  void ReadValue(const nlohmann::json& v, const struct FieldType& type, void* address, const Place& where,
                 Scope& scope);
  void Resolve(Scope& scope);
  std::string Where(const GameObject& go) const;

  Content& _content;
  std::string _file;
  std::vector<std::string> _errors;
  std::vector<TemplateRef> _namedTemplates;
};

}  // namespace engine
