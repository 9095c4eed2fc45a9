/*
 * Turns the JSON of a scene or a template into owned objects with their components and fields set.
 * BuildObject recurses through the children, ReadComponent makes the components, and ReadValue
 * writes each value straight to its field's address. A reference may name an object that is not
 * built yet, so it waits in the Scope as a fixup until Resolve runs over the finished tree. Errors
 * are collected rather than thrown, so one run can report many of them, but a single one makes the
 * result empty.
 */
#include "engine/core/SceneBuilder.h"

#include <nlohmann/json.hpp>

#include "engine/core/ClassInfo.h"
#include "engine/core/JsonFile.h"

namespace engine {

using nlohmann::json;

// A reference to fill in once all objects exist. The address points into a component or into a
// list it holds, so that storage must not move or be resized between ReadValue and Resolve.
struct SceneBuilder::Fixup {
  std::string path;
  const FieldType* type;
  void* address;
  std::string where;
  std::string requiredClass;  // bindings: the class whose operation is called
};

// Where a value stands, for the messages about it: "file: Path/Of/Object:
// Class.field", then ".member" or "[index]" for a value inside another. Put
// into words only when there is something to say: a level reads thousands
// of values and, built cleanly, says nothing about any of them.
struct SceneBuilder::Place {
  const std::string* file = nullptr;
  const GameObject* object = nullptr;
  std::string_view className, key;  // the field; a member's name
  // Points at a Place on a caller's stack, so a Place is good only while the call that was given
  // it runs. Whatever outlives that call must keep Words() instead.
  const Place* outer = nullptr;      // a value inside the outer one
  size_t index = 0;
  bool isIndex = false;

  static Place Field(const std::string& file, const GameObject& object, std::string_view className,
                     std::string_view key) {
    Place p;
    p.file = &file;
    p.object = &object;
    p.className = className;
    p.key = key;
    return p;
  }
  Place Member(std::string_view name) const {
    Place p;
    p.outer = this;
    p.key = name;
    return p;
  }
  Place Element(size_t i) const {
    Place p;
    p.outer = this;
    p.index = i;
    p.isIndex = true;
    return p;
  }
  // Goes to the outermost place first and adds one step per level on the way back: the field gives
  // "file: Root/Door: Lock.keys", then an element adds "[2]" and a member of it ".name".
  std::string Words() const {
    if (outer) return outer->Words() + (isIndex ? "[" + std::to_string(index) + "]" : "." + std::string(key));
    return *file + ": " + object->transform().Path() + ": " + std::string(className) + "." + std::string(key);
  }
};

// What one file's build gathers. An object is added before its children are read, so parents come
// before children in the list. If the build fails, the Scope still owns the objects and frees
// them.
struct SceneBuilder::Scope {
  std::string file;
  std::vector<std::unique_ptr<GameObject>> objects;
  std::vector<GameObject*> roots;  // roots of this file, for reference paths
  std::vector<Fixup> fixups;
};

namespace {

// A wrong element in the middle leaves the earlier ones already written to out, so callers use the
// numbers only when this returns true.
bool ReadFloats(const json& v, float* out, size_t n) {
  if (!v.is_array() || v.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!IsFloat(v[i])) return false;
    out[i] = v[i].get<float>();
  }
  return true;
}

// Takes "#RRGGBB", "#RRGGBBAA" or a list of three or four numbers. The colour is assigned only on
// success, so a bad value leaves c as it was.
bool ReadColor(const json& v, Color& c) {
  if (v.is_string()) {
    std::string s = v;
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    // Alpha starts at 255, so a text of 7 characters, which gives three pairs, comes out opaque:
    // "#FF8000" becomes 255, 128, 0, 255 and then about 1, 0.5, 0, 1.
    unsigned parts[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < (s.size() - 1) / 2; ++i) {
      char* end = nullptr;
      std::string byte = s.substr(1 + 2 * i, 2);
      parts[i] = unsigned(std::strtoul(byte.c_str(), &end, 16));
      // strtoul stops quietly at the first character it cannot use, so the end must lie past both:
      // "1G" stops after one and is refused.
      if (end != byte.c_str() + 2) return false;
    }
    c = Color(parts[0] / 255.f, parts[1] / 255.f, parts[2] / 255.f, parts[3] / 255.f);
    return true;
  }
  float f[4] = {0, 0, 0, 1};
  if (v.is_array() && v.size() == 3 && ReadFloats(v, f, 3)) {
    c = Color(f[0], f[1], f[2], 1);
    return true;
  }
  if (!ReadFloats(v, f, 4)) return false;
  c = Color(f[0], f[1], f[2], f[3]);
  return true;
}

GameObject* FindInRoots(const std::vector<GameObject*>& roots, const std::string& path) {
  // "Door/Handle" splits into "Door" and "Handle". Without a slash, find gives npos, substr takes
  // the whole path and rest stays empty, which means the root itself.
  std::string first = path.substr(0, path.find('/'));
  std::string rest = path.size() > first.size() ? path.substr(first.size() + 1) : "";
  for (GameObject* r : roots)
    if (r->name == first) {
      if (rest.empty()) return r;
      if (Transform* t = r->transform().Find(rest)) return &t->gameObject();
    }
  return nullptr;
}

// The words complete the "expected ..." message of ReadValue.
const char* KindName(FieldKind k) {
  switch (k) {
    case FieldKind::Bool: return "true or false";
    case FieldKind::Int: return "a whole number";
    case FieldKind::Float: return "a number";
    case FieldKind::String: return "a text";
    case FieldKind::Vec2: return "[x, y]";
    case FieldKind::Vec3: return "[x, y, z]";
    case FieldKind::Color: return "a colour ([r, g, b, a] or \"#RRGGBB\")";
    case FieldKind::Quat: return "Euler angles [x, y, z] in degrees";
    case FieldKind::ObjectRef: return "an object path or null";
    case FieldKind::ComponentRef: return "an object path or null";
    case FieldKind::Template: return "a template file or null";
    case FieldKind::AudioClip: return "a sound clip name or null";
    case FieldKind::AnimClip: return "an animation clip file or null";
    case FieldKind::Material: return "a material name or null";
    case FieldKind::Binding: return "{\"target\": path, \"call\": \"Class.Operation\"}";
    case FieldKind::Array: return "a list";
    case FieldKind::Struct: return "an object of its fields";
  }
  return "?";
}

}  // namespace

std::string SceneBuilder::Where(const GameObject& go) const { return go.transform().Path(); }

// An empty result does not by itself mean failure, since a scene with an empty object list gives
// one too; the collected errors tell the two apart. The name is handed out even when the objects
// turn out to have errors.
std::vector<std::unique_ptr<GameObject>> SceneBuilder::BuildScene(const json& doc, std::string& sceneName) {
  Scope scope;
  scope.file = _content.PathOf(_file);
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
    _errors.push_back(scope.file + ": a scene is {\"name\": ..., \"objects\": [...]}");
    return {};
  }
  for (auto& [key, v] : doc.items())
    if (key != "name" && key != "objects") _errors.push_back(scope.file + ": unknown scene field \"" + key + "\"");
  if (doc.contains("name") && !doc["name"].is_string()) _errors.push_back(scope.file + ": \"name\" must be a text");
  else sceneName = doc.value("name", std::string());
  for (const auto& o : doc["objects"])
    if (GameObject* root = BuildObject(o, nullptr, scope, 0)) scope.roots.push_back(root);
  // Has to wait until all roots are built: an object near the top of the file may refer to one
  // further down.
  Resolve(scope);
  if (!_errors.empty()) return {};
  // The move is spelled out because a member is not moved by itself on return, and a vector of
  // unique_ptr cannot be copied.
  return std::move(scope.objects);
}

// Builds with a Scope of its own, so reference paths inside a template start at that template's
// root. The root is the first object in the result, and BuildObject relies on that when it places
// an instance.
std::vector<std::unique_ptr<GameObject>> SceneBuilder::BuildTemplate(const TemplateAsset& tmpl) {
  Scope scope;
  scope.file = _content.PathOf(tmpl.file);
  if (GameObject* root = BuildObject(*tmpl.root, nullptr, scope, 0)) scope.roots.push_back(root);
  Resolve(scope);
  if (!_errors.empty()) return {};
  return std::move(scope.objects);
}

// Returns null only when there is no object to go on with, and an error has then been recorded. A
// wrong name, tag or other field is recorded too, but the object is kept and reading goes on, so
// that later mistakes are found in the same run.
GameObject* SceneBuilder::BuildObject(const json& j, Transform* parent, Scope& scope, int depth) {
  if (depth > 32) {
    _errors.push_back(scope.file + ": objects nest too deeply (a template that contains itself?)");
    return nullptr;
  }
  if (!j.is_object()) {
    _errors.push_back(scope.file + ": " + (parent ? parent->Path() + ": " : "") + "an object must be {...}");
    return nullptr;
  }
  GameObject* go = nullptr;
  if (j.contains("template")) {
    // An instance of a template file, with its own name, place and activation.
    if (!j["template"].is_string()) {
      _errors.push_back(scope.file + ": \"template\" must be a file name");
      return nullptr;
    }
    std::string error;
    TemplateRef tmpl = _content.LoadTemplate(j["template"], error);
    if (!tmpl) {
      _errors.push_back(scope.file + ": " + error);
      return nullptr;
    }
    SceneBuilder inner(_content, tmpl->file);
    // The inner build resolves its references before it returns, thus before the instance gets its
    // own name below. Paths in the template file therefore use the name its root has there,
    // whatever the instance is called.
    auto objs = inner.BuildTemplate(*tmpl);
    for (const auto& e : inner.errors()) _errors.push_back(e);
    for (const auto& t : inner.namedTemplates()) _namedTemplates.push_back(t);
    if (objs.empty()) return nullptr;
    // Taken before the loop below moves the pointers out, after which objs.front() would be null.
    go = objs.front().get();
    if (parent) go->transform().SetParent(parent);
    for (auto& o : objs) scope.objects.push_back(std::move(o));
  } else {
    scope.objects.push_back(std::make_unique<GameObject>());
    // This pointer stays good while scope.objects grows: the vector moves its unique_ptrs, not the
    // objects they own.
    go = scope.objects.back().get();
    if (parent) go->transform().SetParent(parent);
  }
  // The words for where the object is are put together only for a message.
  auto at = [&] { return scope.file + ": " + (parent ? parent->Path() + "/" : ""); };
  static const char* kKeys[] = {"name", "tag", "layer", "active", "position", "rotation", "scale",
                                "components", "children", "template", "set"};
  for (auto& [key, v] : j.items()) {
    bool known = false;
    for (const char* k : kKeys) known = known || key == k;
    if (!known)
      _errors.push_back(at() + (j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "?") +
                        ": unknown object field \"" + key + "\"");
  }
  // Paths are split at '/', so a name containing one could never be found. An instance that gives
  // no name keeps the one from its template.
  if (j.contains("name")) {
    if (j["name"].is_string() && !j["name"].get<std::string>().empty() &&
        j["name"].get<std::string>().find('/') == std::string::npos)
      go->name = j["name"];
    else
      _errors.push_back(at() + "?: \"name\" must be a non-empty text without '/'");
  } else if (!j.contains("template")) {
    _errors.push_back(at() + "?: an object needs a \"name\"");
  }
  // Usable only from here on, once the name has been read; the messages above use at(), which
  // stops at the parent.
  auto here = [&] { return scope.file + ": " + Where(*go); };
  if (j.contains("tag")) {
    if (j["tag"].is_string()) go->tag = j["tag"];
    else _errors.push_back(here() + ": \"tag\" must be a text");
  }
  if (j.contains("layer")) {
    // Compared as a 64-bit number before it is stored: 4294967297 cut down to an int would pass as
    // layer 1.
    if (j["layer"].is_number_integer() && j["layer"].get<int64_t>() >= 0 && j["layer"].get<int64_t>() < 32)
      go->layer = j["layer"];
    else _errors.push_back(here() + ": \"layer\" must be a whole number from 0 to 31");
  }
  if (j.contains("active")) {
    if (j["active"].is_boolean()) {
      // The flag is set directly and not through SetActive, so the hierarchy version has to be
      // raised here. Otherwise an activeInHierarchy answer cached earlier would still count as
      // current.
      go->_activeSelf = j["active"];
      GameObject::HierarchyChanged();
    }
    else _errors.push_back(here() + ": \"active\" must be true or false");
  }
  float f[3];
  if (j.contains("position")) {
    if (ReadFloats(j["position"], f, 3)) go->transform().localPosition = Vec3(f[0], f[1], f[2]);
    else _errors.push_back(here() + ": \"position\" must be [x, y, z]");
  }
  if (j.contains("rotation")) {
    if (ReadFloats(j["rotation"], f, 3)) go->transform().localRotation = EulerDegrees(Vec3(f[0], f[1], f[2]));
    else _errors.push_back(here() + ": \"rotation\" must be Euler angles [x, y, z] in degrees");
  }
  if (j.contains("scale")) {
    if (ReadFloats(j["scale"], f, 3)) go->transform().localScale = Vec3(f[0], f[1], f[2]);
    else _errors.push_back(here() + ": \"scale\" must be [x, y, z]");
  }
  // Read before "set", so "set" can also reach components that the instance adds itself.
  if (j.contains("components")) {
    if (!j["components"].is_array()) _errors.push_back(here() + ": \"components\" must be a list");
    else
      for (const auto& c : j["components"]) ReadComponent(c, *go, scope);
  }
  if (j.contains("set")) {
    // Designer-set fields of a template instance's own components, given by
    // class: {"PlayerControllerV2": {"foodEatCount": 4}}. References here
    // name objects of this file.
    if (!j.contains("template") || !j["set"].is_object()) {
      _errors.push_back(here() + ": \"set\" goes with \"template\" and is {\"Class\": {fields}}");
    } else {
      for (auto& [cls, fields] : j["set"].items()) {
        Component* target = nullptr;
        // Compares the exact class name and does not stop at the first match, so with two
        // components of one class the last one gets the fields.
        for (const auto& c : go->components())
          if (c->ClassName() == cls) target = c.get();
        if (!target) {
          _errors.push_back(here() + ": set." + cls + ": the template's root has no " + cls);
          continue;
        }
        if (!fields.is_object()) {
          _errors.push_back(here() + ": set." + cls + " must be an object of fields");
          continue;
        }
        // Only the fields named here are written; the others keep what the template gave them.
        for (auto& [key, v] : fields.items()) {
          const FieldInfo* field = target->Info().FindField(key);
          if (!field) {
            _errors.push_back(here() + ": " + cls + "." + key + ": unknown field");
            continue;
          }
          ReadValue(v, field->type, field->address(*target), Place::Field(scope.file, *go, cls, key), scope);
        }
      }
    }
  }
  if (j.contains("children")) {
    if (!j["children"].is_array()) _errors.push_back(here() + ": \"children\" must be a list");
    else
      for (const auto& c : j["children"]) BuildObject(c, &go->transform(), scope, depth + 1);
  }
  return go;
}

void SceneBuilder::ReadComponent(const json& j, GameObject& go, Scope& scope) {
  auto here = [&] { return scope.file + ": " + Where(go); };
  if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
    _errors.push_back(here() + ": a component is {\"type\": \"Class\", fields...}");
    return;
  }
  std::string type = j["type"];
  const ClassInfoBase* info = ComponentRegistry::Find(type);
  // A class that is registered but has no create function is reported as unknown as well. Its
  // fields are then not checked.
  if (!info || !info->create) {
    _errors.push_back(here() + ": unknown component \"" + type + "\"");
    return;
  }
  std::unique_ptr<Component> comp = info->create();
  // Taken before the move below, which leaves comp empty while the component lives on in the
  // object.
  Component& c = *comp;
  go.AddComponentOwned(std::move(comp), info);
  for (auto& [key, v] : j.items()) {
    if (key == "type") continue;
    const Place where = Place::Field(scope.file, go, type, key);
    // Tested before the field lookup, so a class field of its own called "enabled" could not be
    // set from a file; the same goes for "type".
    if (key == "enabled") {
      if (v.is_boolean()) c.SetEnabled(v.get<bool>());
      else _errors.push_back(where.Words() + ": must be true or false");
      continue;
    }
    const FieldInfo* field = info->FindField(key);
    if (!field) {
      _errors.push_back(where.Words() + ": unknown field");
      continue;
    }
    ReadValue(v, field->type, field->address(c), where, scope);
  }
}

// Writes v to address, trusting type.kind for the cast: the description has to match the real type
// of the field, as nothing here can check it. A value of the wrong kind is recorded and a plain
// field keeps what it had. Lists and structs call this again for each part, with a Place one level
// deeper.
void SceneBuilder::ReadValue(const json& v, const FieldType& type, void* address, const Place& where,
                             Scope& scope) {
  auto wrong = [&] { _errors.push_back(where.Words() + ": expected " + KindName(type.kind)); };
  // A template, clip or material named by the file; null leaves the field empty.
  auto asset = [&](auto load, auto* field) {
    if (v.is_null()) return;
    if (!v.is_string()) return wrong();
    std::string error;
    *field = (_content.*load)(v.get<std::string>(), error);
    if (!*field) _errors.push_back(where.Words() + ": " + error);
  };
  switch (type.kind) {
    case FieldKind::Bool:
      if (v.is_boolean()) *static_cast<bool*>(address) = v;
      else wrong();
      return;
    case FieldKind::Int:
      // The JSON type must be an integer, so 4.0 is refused although it is whole. The range is
      // tested in 64 bits, so 3000000000 is refused instead of being cut to a negative int.
      if (v.is_number_integer() && v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX)
        *static_cast<int*>(address) = v;
      else wrong();
      return;
    case FieldKind::Float:
      if (IsFloat(v)) *static_cast<float*>(address) = v;
      else wrong();
      return;
    case FieldKind::String:
      if (v.is_string()) *static_cast<std::string*>(address) = v;
      else wrong();
      return;
    case FieldKind::Vec2: {
      float f[2];
      if (ReadFloats(v, f, 2)) *static_cast<Vec2*>(address) = Vec2(f[0], f[1]);
      else wrong();
      return;
    }
    case FieldKind::Vec3: {
      float f[3];
      if (ReadFloats(v, f, 3)) *static_cast<Vec3*>(address) = Vec3(f[0], f[1], f[2]);
      else wrong();
      return;
    }
    case FieldKind::Color:
      if (!ReadColor(v, *static_cast<Color*>(address))) wrong();
      return;
    case FieldKind::Quat: {
      float f[3];
      // Files give rotations as three angles in degrees; the field holds the quaternion made from
      // them.
      if (ReadFloats(v, f, 3)) *static_cast<Quat*>(address) = EulerDegrees(Vec3(f[0], f[1], f[2]));
      else wrong();
      return;
    }
    case FieldKind::ObjectRef:
    case FieldKind::ComponentRef:
      if (v.is_null()) return;
      if (!v.is_string()) return wrong();
      // The words are made now, even if nothing turns out wrong, because the Place is gone by the
      // time Resolve runs.
      scope.fixups.push_back(Fixup{v, &type, address, where.Words()});
      return;
    case FieldKind::Template: {
      auto* field = static_cast<TemplateRef*>(address);
      asset(&Content::LoadTemplate, field);
      // Nothing filters repeats, so a template named by two fields is listed twice.
      if (*field) _namedTemplates.push_back(*field);
      return;
    }
    case FieldKind::AudioClip: return asset(&Content::LoadAudioClip, static_cast<AudioClipRef*>(address));
    case FieldKind::AnimClip: return asset(&Content::LoadAnimClip, static_cast<AnimClipRef*>(address));
    case FieldKind::Material: return asset(&Content::LoadMaterial, static_cast<MaterialRef*>(address));
    case FieldKind::Binding: {
      // The size test refuses extra keys. Unlike a plain reference, a binding has no null form:
      // the target must be a text.
      if (!v.is_object() || !v.contains("target") || !v["target"].is_string() || !v.contains("call") ||
          !v["call"].is_string() || v.size() != 2)
        return wrong();
      auto& b = *static_cast<CallBinding*>(address);
      std::string call = v["call"];
      // Splits at the first dot: "Door.Open" gives class "Door" and operation "Open".
      size_t dot = call.find('.');
      if (dot == std::string::npos) {
        _errors.push_back(where.Words() + ": call \"" + call + "\" must be Class.Operation");
        return;
      }
      b.className = call.substr(0, dot);
      b.operation = call.substr(dot + 1);
      const ClassInfoBase* info = ComponentRegistry::Find(b.className);
      if (!info) {
        _errors.push_back(where.Words() + ": unknown class \"" + b.className + "\"");
        return;
      }
      if (!info->FindCall(b.operation)) {
        _errors.push_back(where.Words() + ": " + b.className + " has no operation \"" + b.operation + "\"");
        return;
      }
      // Static because the fixup keeps a pointer to it until Resolve. The class name passed along
      // makes Resolve check that the target has such a component.
      static const FieldType kBindingTarget{FieldKind::ObjectRef};
      scope.fixups.push_back(Fixup{v["target"], &kBindingTarget, &b.target, where.Words() + ".target", b.className});
      return;
    }
    case FieldKind::Struct: {
      if (!v.is_object()) return wrong();
      // Goes by the keys in the file, so members it leaves out keep their present values.
      for (auto& [key, value] : v.items()) {
        const StructMember* m = nullptr;
        for (const auto& member : *type.members)
          if (member.name == key) m = &member;
        if (!m) {
          _errors.push_back(where.Member(key).Words() + ": unknown field");
          continue;
        }
        ReadValue(value, m->type, m->address(address), where.Member(key), scope);
      }
      return;
    }
    case FieldKind::Array: {
      if (!v.is_array()) return wrong();
      // The list gets its full length before any element is read and is not resized afterwards.
      // Fixups keep the addresses of elements, and growing the list one by one could move them.
      type.resize(address, v.size());
      for (size_t i = 0; i < v.size(); ++i)
        ReadValue(v[i], *type.element, type.at(address, i), where.Element(i), scope);
      return;
    }
  }
}

// Fills in the waiting references, looking only among the roots of this file. A failed one is
// recorded and skipped, so the rest are still checked.
void SceneBuilder::Resolve(Scope& scope) {
  for (const Fixup& f : scope.fixups) {
    GameObject* target = FindInRoots(scope.roots, f.path);
    if (!target) {
      _errors.push_back(f.where + ": no object at path \"" + f.path + "\"");
      continue;
    }
    if (f.type->kind == FieldKind::ObjectRef) {
      if (!f.requiredClass.empty()) {
        // Not null here: ReadValue made this fixup only after finding the same class in the
        // registry.
        const ClassInfoBase* info = ComponentRegistry::Find(f.requiredClass);
        bool has = false;
        for (const auto& c : target->components()) has = has || c->Info().IsA(*info);
        if (!has) {
          _errors.push_back(f.where + ": the object \"" + f.path + "\" has no " + f.requiredClass);
          continue;
        }
      }
      *static_cast<Ref<GameObject>*>(f.address) = Ref<GameObject>(target);
      continue;
    }
    // The field is a handle to a component class that this code knows only through the
    // description, so the description both finds the component and stores it.
    Component* c = f.type->findComponent(*target);
    if (!c) {
      _errors.push_back(f.where + ": the object \"" + f.path + "\" has no " + f.type->refClass);
      continue;
    }
    f.type->assignComponent(f.address, c);
  }
}

}  // namespace engine
