// Scene objects, their components and the weak handles between them.
//
// A scene owns its objects and an object owns its components. Components
// reach each other through Ref<T>, a handle that knows when its object was
// destroyed, so "is the reference still there?" is one test and a destroyed
// object is never touched.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class World;
class Scene;
class GameObject;
class Component;
class Transform;
class ClassInfoBase;
struct Routine;

// Common base of objects and components: an instance number, unique while the
// object lives, and the token that weak handles watch.
class Object {
 public:
  Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  int GetInstanceID() const { return _instanceId; }
  std::weak_ptr<const void> LifeToken() const { return _life; }
  // True from the Destroy call on (the object itself goes at the end of the frame).
  bool IsDestroying() const { return _destroying; }

 private:
  friend class World;
  int _instanceId;
  bool _destroying = false;
  std::shared_ptr<const void> _life;
};

[[noreturn]] void FailMissingReference(const char* what);

// A weak handle to an object or component. It turns empty when the object is
// destroyed; using an empty handle is a programming error that stops the game
// with a clear message instead of touching freed memory.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : _ptr(p) {
    if (p) _life = static_cast<const Object*>(p)->LifeToken();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}

  T* Get() const { return _life.expired() ? nullptr : _ptr; }
  explicit operator bool() const { return Get() != nullptr; }
  T* operator->() const {
    T* p = Get();
    if (!p) FailMissingReference(typeid(T).name());
    return p;
  }
  T& operator*() const { return *operator->(); }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  void Reset() {
    _ptr = nullptr;
    _life.reset();
  }

 private:
  T* _ptr = nullptr;
  std::weak_ptr<const void> _life;
};

class GameObject : public Object {
 public:
  explicit GameObject(std::string name = "GameObject");
  ~GameObject() override;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  Transform& transform() const { return *_transform; }
  Scene* scene() const { return _scene; }
  World* world() const { return _world; }

  bool activeSelf() const { return _activeSelf; }
  // Asked of every component every frame: kept until some object anywhere
  // is switched on or off or moved to another parent.
  bool activeInHierarchy() const {
    return _activeVersion == s_hierarchyVersion ? _activeInHierarchy : WorkOutActiveInHierarchy();
  }
  void SetActive(bool active);
  bool CompareTag(std::string_view t) const { return tag == t; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  // Searches this object first, then its descendants depth first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return _components; }
  // Adds a component made elsewhere (scene loading) with its class description.
  Component* AddComponentOwned(std::unique_ptr<Component> component, const ClassInfoBase* info = nullptr);

 private:
  friend class World;
  friend class Transform;
  friend class SceneBuilder;
  void Attach(Component* c);
  // The components of a class on this object and its descendants, depth
  // first; below an object active in the hierarchy a child is active when
  // it is active itself, so the walk need not climb back to the root.
  template <class T>
  T* FindInTree(bool includeInactive) const;
  template <class T>
  void CollectInTree(std::vector<T*>& out, bool includeInactive) const;
  // Any object's own active flag or parent changed: every cached answer of
  // activeInHierarchy is out of date.
  static void HierarchyChanged() {
    ++s_hierarchyVersion;
    ++s_layoutVersion;
  }
  // Any object gained or lost a component.
  static void ComponentsChanged() { ++s_layoutVersion; }
  bool WorkOutActiveInHierarchy() const;
  static inline uint64_t s_hierarchyVersion = 1;

 public:
  // Changes whenever an object anywhere is given another parent, switched on
  // or off, or gains or loses a component: an answer worked out from the
  // parents and their components (a collider's body) holds while it stays.
  static uint64_t LayoutVersion() { return s_layoutVersion; }

 private:
  static inline uint64_t s_layoutVersion = 1;
  bool _activeSelf = true;
  mutable bool _activeInHierarchy = false;
  mutable uint64_t _activeVersion = 0;  // the hierarchy version _activeInHierarchy was worked out at
  Transform* _transform = nullptr;
  Scene* _scene = nullptr;
  World* _world = nullptr;
  std::vector<std::unique_ptr<Component>> _components;
};

// A component of a scene object. Game behaviours derive from it and
// override the lifecycle callbacks they need.
class Component : public Object {
 public:
  GameObject& gameObject() const { return *_gameObject; }
  Transform& transform() const { return _gameObject->transform(); }
  World& world() const;

  bool enabled() const { return _enabled; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const { return _enabled && _gameObject->activeInHierarchy(); }

  template <class T>
  T* GetComponent() const {
    return _gameObject->GetComponent<T>();
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    return _gameObject->GetComponentInChildren<T>(includeInactive);
  }

  // The class description (name, designer-set fields, operations by name).
  const ClassInfoBase& Info() const { return *_info; }
  const std::string& ClassName() const;

  // Calls by name: an operation of this behaviour, once after a delay,
  // repeating, or all pending calls of a name cancelled.
  void Invoke(const std::string& operation, float delay);
  void InvokeRepeating(const std::string& operation, float delay, float rate);
  void CancelInvoke(const std::string& operation);
  void CancelInvoke();
  bool IsInvoking(const std::string& operation) const;
  // Calls an operation by name now; false (and a warning) when there is none.
  bool SendCall(const std::string& operation);

  // Timed routines: the first step runs at once.
  void StartRoutine(Routine routine);
  void StopAllRoutines();

  // Lifecycle, called by the world in the frame order.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // A pointer press landed on this object's collider.
  virtual void OnMouseDown() {}
  // Engine-side animation step (clip players, animators), frame step 7.
  virtual void AnimationStep(float /*deltaTime*/) {}

 protected:
  Component() = default;

 private:
  friend class World;
  friend class GameObject;
  template <class T>
  friend class ClassInfo;
  GameObject* _gameObject = nullptr;
  const ClassInfoBase* _info = nullptr;
  bool _enabled = true;
  bool _awoken = false;
  bool _started = false;
  bool _enabledCalled = false;  // OnEnable ran and OnDisable has not yet
  uint64_t _order = 0;          // when the world took it in: the frame walks components in this order

 public:
  // When the world took it in: earlier components come first in every walk.
  uint64_t CreationOrder() const { return _order; }
};

// Position, rotation and scale, local to the parent, and the hierarchy.
class Transform : public Component {
 public:
  static constexpr const char* kClassName = "Transform";

  Vec3 localPosition{0, 0, 0};
  Quat localRotation{1, 0, 0, 0};
  Vec3 localScale{1, 1, 1};

  Transform* parent() const { return _parent; }
  // Keeps the local values (world pose changes with the new parent).
  void SetParent(Transform* newParent, bool worldPositionStays = false);
  int childCount() const { return int(_children.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return _children; }
  // A direct child by name, or a path of names separated by '/'. Inactive
  // objects are found too. nullptr when nothing matches.
  Transform* Find(std::string_view path) const;
  int GetSiblingIndex() const;
  void SetAsLastSibling();
  // The path of names from the scene root, for messages.
  std::string Path() const;

  Mat4 localToWorldMatrix() const;
  Vec3 position() const;
  void SetPosition(const Vec3& world);
  Quat rotation() const;
  void SetRotation(const Quat& world);
  Vec3 lossyScale() const;
  Vec3 localEulerAngles() const { return ToEulerDegrees(localRotation); }
  void SetLocalEulerAngles(const Vec3& deg) { localRotation = EulerDegrees(deg); }
  Vec3 eulerAngles() const { return ToEulerDegrees(rotation()); }
  Vec3 TransformPoint(const Vec3& local) const;
  // A local point in the world, the world rotation and the lossy scale at
  // once, exactly as TransformPoint, rotation() and lossyScale() give them,
  // the pose looked up once for the three (a collider's shape needs all of
  // them, each step).
  void Place(const Vec3& local, Vec3& point, Quat& rotation, Vec3& scale) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;
  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  void LookAt(const Vec3& worldTarget, const Vec3& worldUp = Vec3(0, 1, 0));

 private:
  friend class GameObject;
  friend class World;
  // The world pose, worked out from the local values and the parent's pose
  // when one of them has changed since (the local values are plain fields,
  // so a change shows as different bits, not through a setter). The results
  // are those of working it out afresh, bit for bit.
  struct WorldPose {
    Vec3 localPosition, localScale;
    Quat localRotation;
    const Transform* parent = nullptr;
    uint64_t parentVersion = 0;
    uint64_t version = 0;  // 0: never worked out
    Mat4 matrix;
    Quat rotation;
    Vec3 scale;
    bool hasInverse = false;
    Mat4 inverse;
  };
  const WorldPose& Pose() const;
  [[gnu::noinline]] const WorldPose& WorkOutPose(const WorldPose* parentPose) const;
  Transform* _parent = nullptr;
  std::vector<Transform*> _children;
  mutable WorldPose _pose;
};

// The description of class T (engine/core/ClassInfo.h). The templates above
// are defined there too, beside the descriptions they look components up by.
template <class T>
const ClassInfoBase& InfoOf();

}  // namespace engine
