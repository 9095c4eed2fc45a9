// One description per component class: its name, how to create it, its
// designer-set fields (name, type, member) and its operations callable by
// name. Scene loading, validation and the scene checker all read it.
#pragma once
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/InlineFunction.h"
#include "engine/core/Object.h"

namespace engine {

enum class FieldKind {
  Bool, Int, Float, String, Vec2, Vec3, Color, Quat,
  ObjectRef, ComponentRef, Template, AudioClip, AnimClip, Material, Binding, Array, Struct,
};

struct StructMember;

struct FieldType {
  FieldKind kind = FieldKind::Int;
  // ComponentRef: the class name and how to find it on an object.
  std::string refClass;
  InlineFunction<Component*(GameObject&)> findComponent;
  InlineFunction<void(void*, Component*)> assignComponent;
  InlineFunction<Component*(const void*)> getComponent;
  // Array: the element type and how to size and index the vector.
  std::shared_ptr<FieldType> element;
  InlineFunction<void(void*, size_t)> resize;
  InlineFunction<void*(void*, size_t)> at;
  InlineFunction<size_t(const void*)> size;
  // Struct: a plain record written in the file as an object of its members.
  std::shared_ptr<std::vector<StructMember>> members;
};

struct StructMember {
  std::string name;
  FieldType type;
  InlineFunction<void*(void*)> address;  // from the record to the member
};

// Plain records held by value in a component (a struct with a static
// DescribeStruct(StructInfo<T>&)) are read member by member.
template <class T>
class StructInfo {
 public:
  explicit StructInfo(std::vector<StructMember>& members) : _members(members) {}
  template <class M>
  StructInfo& Field(const char* name, M T::*member);

 private:
  std::vector<StructMember>& _members;
};

struct FieldInfo {
  std::string name;
  FieldType type;
  InlineFunction<void*(Component&)> address;  // where the value lives
};

struct CallInfo {
  std::string name;
  InlineFunction<void(Component&)> invoke;
};

// Problems found in a loaded component by its class's own checks.
struct CheckReport {
  std::string where;  // "file: object/path: Class"
  // Every object of the file, for checks that look across objects.
  const std::vector<std::unique_ptr<GameObject>>* objects = nullptr;
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
  void Error(const std::string& field, const std::string& what) { errors.push_back(where + "." + field + ": " + what); }
  void Warning(const std::string& field, const std::string& what) {
    warnings.push_back(where + "." + field + ": " + what);
  }
};


// The per-frame calls of the world's frame. A class takes part in those it
// overrides, so each phase walks only the components that need it.
enum FramePhase : unsigned {
  kFixedUpdatePhase = 1u << 0,
  kUpdatePhase = 1u << 1,
  kAnimationPhase = 1u << 2,
  kLateUpdatePhase = 1u << 3,
  kEveryPhase = kFixedUpdatePhase | kUpdatePhase | kAnimationPhase | kLateUpdatePhase,
};

class ClassInfoBase {
 public:
  std::string name;
  // A small number of its own, dense from 0 in the order the descriptions
  // were built: the world keeps a list of components per class by it.
  int id = -1;
  // The described class it derives from (DerivesFrom or Inherit), or none.
  const ClassInfoBase* base = nullptr;
  unsigned phases = kEveryPhase;  // the FramePhase bits of the calls the class overrides
  InlineFunction<std::unique_ptr<Component>()> create;  // empty for classes made only by code
  std::vector<FieldInfo> fields;
  std::vector<CallInfo> calls;
  // Extra checks of a loaded component (the scene checker runs them).
  InlineFunction<void(const Component&, CheckReport&)> check;
  // The language's own answer to "is this component one of mine?", slow;
  // only the check that every class names its base uses it.
  InlineFunction<bool(const Component&)> isInstance;

  // Is this class `other` or derived from it?
  bool IsA(const ClassInfoBase& other) const {
    for (const ClassInfoBase* c = this; c; c = c->base)
      if (c == &other) return true;
    return false;
  }
  const FieldInfo* FindField(const std::string& n) const;
  const CallInfo* FindCall(const std::string& n) const;
};

// ---- field type traits ----

template <class M, class = void>
struct FieldTraits;

#define ENGINE_PLAIN_FIELD(Type, Kind) \
  template <>                          \
  struct FieldTraits<Type> {           \
    static FieldType Make() { return FieldType{FieldKind::Kind}; } \
  };
ENGINE_PLAIN_FIELD(bool, Bool)
ENGINE_PLAIN_FIELD(int, Int)
ENGINE_PLAIN_FIELD(float, Float)
ENGINE_PLAIN_FIELD(std::string, String)
ENGINE_PLAIN_FIELD(Vec2, Vec2)
ENGINE_PLAIN_FIELD(Vec3, Vec3)
ENGINE_PLAIN_FIELD(Vec4, Color)
ENGINE_PLAIN_FIELD(Quat, Quat)
ENGINE_PLAIN_FIELD(TemplateRef, Template)
ENGINE_PLAIN_FIELD(AudioClipRef, AudioClip)
ENGINE_PLAIN_FIELD(AnimClipRef, AnimClip)
ENGINE_PLAIN_FIELD(MaterialRef, Material)
ENGINE_PLAIN_FIELD(CallBinding, Binding)
ENGINE_PLAIN_FIELD(Ref<GameObject>, ObjectRef)
#undef ENGINE_PLAIN_FIELD

template <class T>
struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static FieldType Make() {
    FieldType t{FieldKind::ComponentRef};
    t.refClass = T::kClassName;
    t.findComponent = [](GameObject& go) -> Component* { return go.GetComponent<T>(); };
    t.assignComponent = [](void* field, Component* c) { *static_cast<Ref<T>*>(field) = Ref<T>(dynamic_cast<T*>(c)); };
    t.getComponent = [](const void* field) -> Component* { return static_cast<const Ref<T>*>(field)->Get(); };
    return t;
  }
};

template <class T>
struct FieldTraits<T, std::void_t<decltype(&T::DescribeStruct)>> {
  static FieldType Make() {
    FieldType t{FieldKind::Struct};
    t.members = std::make_shared<std::vector<StructMember>>();
    StructInfo<T> info(*t.members);
    T::DescribeStruct(info);
    return t;
  }
};

template <class T>
template <class M>
StructInfo<T>& StructInfo<T>::Field(const char* name, M T::*member) {
  _members.push_back(StructMember{name, FieldTraits<M>::Make(),
                                  [member](void* record) -> void* { return &(static_cast<T*>(record)->*member); }});
  return *this;
}

template <class E>
struct FieldTraits<std::vector<E>> {
  static FieldType Make() {
    FieldType t{FieldKind::Array};
    t.element = std::make_shared<FieldType>(FieldTraits<E>::Make());
    t.resize = [](void* v, size_t n) { static_cast<std::vector<E>*>(v)->resize(n); };
    t.at = [](void* v, size_t i) -> void* { return &(*static_cast<std::vector<E>*>(v))[i]; };
    t.size = [](const void* v) { return static_cast<const std::vector<E>*>(v)->size(); };
    return t;
  }
};

// The description of class T, filled by T::Describe.
template <class T>
class ClassInfo : public ClassInfoBase {
 public:
  // The member may belong to a base of T (a controller describing the fields
  // it shares with its siblings in its own order).
  template <class M, class C>
    requires std::is_base_of_v<C, T>
  ClassInfo& Field(const char* fieldName, M C::*member) {
    fields.push_back(FieldInfo{fieldName, FieldTraits<M>::Make(),
                               [member](Component& c) -> void* { return &(static_cast<T&>(c).*member); }});
    return *this;
  }
  ClassInfo& Call(const char* operation, void (T::*method)()) {
    calls.push_back(CallInfo{operation, [method](Component& c) { (static_cast<T&>(c).*method)(); }});
    return *this;
  }
  ClassInfo& Check(void (*fn)(const T&, CheckReport&)) {
    check = [fn](const Component& c, CheckReport& r) { fn(static_cast<const T&>(c), r); };
    return *this;
  }
  // Names the described class T derives from, so that looking for a Base
  // finds a T. Every class with a described base says so (this or Inherit).
  template <class Base>
    requires(std::is_base_of_v<Base, T> && !std::is_same_v<Base, T>)
  ClassInfo& DerivesFrom() {
    base = &InfoOf<Base>();
    return *this;
  }
  // Takes over the fields and calls of a base class described the same way.
  template <class Base>
  ClassInfo& Inherit() {
    DerivesFrom<Base>();
    const ClassInfoBase& b = *base;
    fields.insert(fields.end(), b.fields.begin(), b.fields.end());
    calls.insert(calls.end(), b.calls.begin(), b.calls.end());
    return *this;
  }
};

// The frame phases class T takes part in: a call counts when T or a base
// between it and Component overrides it. One that T hides from view counts
// too, to be safe.
template <class T>
unsigned FramePhasesOf() {
  unsigned phases = 0;
  if constexpr (requires { &T::FixedUpdate; }) {
    if (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) phases |= kFixedUpdatePhase;
  } else {
    phases |= kFixedUpdatePhase;
  }
  if constexpr (requires { &T::Update; }) {
    if (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) phases |= kUpdatePhase;
  } else {
    phases |= kUpdatePhase;
  }
  if constexpr (requires { &T::AnimationStep; }) {
    if (!std::is_same_v<decltype(&T::AnimationStep), void (Component::*)(float)>) phases |= kAnimationPhase;
  } else {
    phases |= kAnimationPhase;
  }
  if constexpr (requires { &T::LateUpdate; }) {
    if (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) phases |= kLateUpdatePhase;
  } else {
    phases |= kLateUpdatePhase;
  }
  return phases;
}

int NextClassId();

// Every class's description is built once, on first use, from its static
// Describe(ClassInfo<T>&) when it has one.
template <class T>
const ClassInfoBase& InfoOf() {
  static const ClassInfo<T> info = [] {
    ClassInfo<T> c;
    c.name = T::kClassName;
    c.id = NextClassId();
    c.phases = FramePhasesOf<T>();
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
      c.create = [] { return std::unique_ptr<Component>(new T()); };
    c.isInstance = [](const Component& comp) { return dynamic_cast<const T*>(&comp) != nullptr; };
    if constexpr (requires(ClassInfo<T>& ci) { T::Describe(ci); }) T::Describe(c);
    else
      static_assert(!requires { &T::Describe; },
                    "a class derived from a described one describes itself and names its base (DerivesFrom)");
    return c;
  }();
  return info;
}

// The classes that scene files may name.
class ComponentRegistry {
 public:
  // Adds each class of the list: ComponentRegistry::Add<Camera, Light>().
  template <class... T>
    requires(sizeof...(T) > 0)
  static void Add() {
    (Add(InfoOf<T>()), ...);
  }
  static void Add(const ClassInfoBase& info);
  static const ClassInfoBase* Find(const std::string& name);
  static std::vector<const ClassInfoBase*> All();
};

// ---- looking components up by class ----
// A component is a T when its class is T's or derives from it; the class
// descriptions answer that without asking the language.

template <class T>
bool IsComponentOf(const Component& c) {
  if constexpr (std::is_same_v<T, Component>) return true;
  else return c.Info().IsA(InfoOf<T>());
}

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
  auto owned = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = owned.get();
  AddComponentOwned(std::move(owned), &InfoOf<T>());
  return raw;
}

template <class T>
T* GameObject::GetComponent() const {
  for (const auto& c : _components)
    if (IsComponentOf<T>(*c)) return static_cast<T*>(c.get());
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : _components)
    if (IsComponentOf<T>(*c)) out.push_back(static_cast<T*>(c.get()));
  return out;
}

template <class T>
T* GameObject::FindInTree(bool includeInactive) const {
  if (T* t = GetComponent<T>()) return t;
  for (Transform* child : _transform->children())
    if (const GameObject& go = child->gameObject(); includeInactive || go._activeSelf)
      if (T* t = go.FindInTree<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
void GameObject::CollectInTree(std::vector<T*>& out, bool includeInactive) const {
  for (const auto& c : _components)
    if (IsComponentOf<T>(*c)) out.push_back(static_cast<T*>(c.get()));
  for (Transform* child : _transform->children())
    if (const GameObject& go = child->gameObject(); includeInactive || go._activeSelf)
      go.CollectInTree(out, includeInactive);
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  return FindInTree<T>(includeInactive);
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy()) return out;
  CollectInTree(out, includeInactive);
  return out;
}

}  // namespace engine
