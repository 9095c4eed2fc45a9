/*
 * Runs the life of game objects, their components and the tree of transforms. An object owns its
 * components and passes them to its world, which is told when an active or enabled state changes
 * and keeps the timed calls and routines. Active state and world poses are worked out on demand
 * and kept beside version numbers: the tree's version for the first, the parent pose's version for
 * the second. Code that changes a parent link or an active flag must therefore call
 * HierarchyChanged before asking for the active state again.
 */
#include "engine/core/Object.h"

#include <algorithm>
#include <cstring>

#include "engine/core/ClassInfo.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

namespace {
int g_nextInstanceId = 1;
}

Object::Object() : _instanceId(g_nextInstanceId++), _life(std::make_shared<char>(0)) {}

void FailMissingReference(const char* what) {
  std::fprintf(stderr, "fatal: used a missing reference to %s\n", what);
  std::abort();
}

// ---- GameObject ----

GameObject::GameObject(std::string n) : name(std::move(n)) {
  // _components owns the transform; _transform only borrows it, and WorkOutActiveInHierarchy
  // follows it without a null check. The class description is set by hand because this path does
  // not go through AddComponentOwned.
  auto t = std::make_unique<Transform>();
  t->_info = &InfoOf<Transform>();
  Attach(t.get());
  _transform = t.get();
  _components.push_back(std::move(t));
}

GameObject::~GameObject() = default;

void GameObject::Attach(Component* c) {
  c->_gameObject = this;
  if (_world) _world->RegisterComponent(c);
}

// A null info is accepted only if the component already carries a description, since ClassName and
// SendCall read _info unchecked. The component is stored and attached before Awake, so Awake can
// already reach its object and world.
Component* GameObject::AddComponentOwned(std::unique_ptr<Component> component, const ClassInfoBase* info) {
  Component* raw = component.get();
  if (info) raw->_info = info;
  if (!raw->_info) FailMissingReference("component class description");
  _components.push_back(std::move(component));
  ComponentsChanged();
  Attach(raw);
  // A component added to a live object wakes at once, as on a fresh object.
  if (_world && !raw->_awoken && activeInHierarchy()) {
    _world->MarkAwoken(*raw);
    raw->Awake();
    // Awake may have disabled the component, begun its destruction or deactivated the object, so
    // all three are asked again. The flag goes up before OnEnable so that code called from inside
    // it already finds it set.
    if (raw->_enabled && !raw->IsDestroying() && activeInHierarchy()) {
      raw->_enabledCalled = true;
      raw->OnEnable();
    }
  }
  return raw;
}

bool GameObject::WorkOutActiveInHierarchy() const {
  // The parent's answer is kept too: the objects of one branch, asked one
  // after another, climb it once between them.
  const Transform* parent = _transform->_parent;
  const bool active = _activeSelf && (!parent || parent->gameObject().activeInHierarchy());
  _activeInHierarchy = active;
  _activeVersion = s_hierarchyVersion;
  return active;
}

void GameObject::SetActive(bool active) {
  if (active == _activeSelf) return;
  // The old answer has to be taken before the flag changes. Under an inactive parent both answers
  // are false, so the flag flips but the world is told nothing.
  bool wasActive = activeInHierarchy();
  _activeSelf = active;
  HierarchyChanged();
  bool nowActive = activeInHierarchy();
  if (_world && wasActive != nowActive) _world->OnActivationChanged(*this, nowActive);
}

// ---- Component ----

World& Component::world() const { return *_gameObject->world(); }
const std::string& Component::ClassName() const { return _info->name; }

void Component::SetEnabled(bool on) {
  if (_enabled == on) return;
  _enabled = on;
  // A component without an object or a world just keeps the new flag.
  if (_gameObject && _gameObject->world()) _gameObject->world()->OnComponentEnabledChanged(*this);
}

// The -1 fills the place where InvokeRepeating passes its rate.
void Component::Invoke(const std::string& op, float delay) { world().AddInvoke(this, op, delay, -1); }
void Component::InvokeRepeating(const std::string& op, float delay, float rate) {
  world().AddInvoke(this, op, delay, rate);
}
void Component::CancelInvoke(const std::string& op) { world().CancelInvoke(this, &op); }
void Component::CancelInvoke() { world().CancelInvoke(this, nullptr); }
bool Component::IsInvoking(const std::string& op) const { return world().IsInvoking(this, op); }

bool Component::SendCall(const std::string& op) {
  if (const CallInfo* call = _info->FindCall(op)) {
    call->invoke(*this);
    return true;
  }
  Log::Warning("no operation \"" + op + "\" on " + _info->name + " of " + transform().Path());
  return false;
}

void Component::StartRoutine(Routine routine) { world().StartRoutine(this, std::move(routine)); }
void Component::StopAllRoutines() { world().StopRoutines(this); }

// ---- Transform ----

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == _parent) return;
  // The walk starts at newParent itself, so parenting to oneself is refused too. A ring of parents
  // would make Path and Pose climb without end.
  for (Transform* p = newParent; p; p = p->_parent)
    if (p == this) {
      Log::Warning("cannot parent " + Path() + " under its own descendant");
      return;
    }
  // The world pose and active state are read while the old parent is still linked; afterwards they
  // would describe the new place.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  bool wasActive = gameObject().activeInHierarchy();
  if (_parent) {
    auto& sib = _parent->_children;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  _parent = newParent;
  GameObject::HierarchyChanged();
  if (_parent) _parent->_children.push_back(this);
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    Vec3 ps = _parent ? _parent->lossyScale() : Vec3(1);
    // World scale 6 under a parent of scale 2 gives a local 3. On an axis where the parent's scale
    // is 0, the world value is kept instead of dividing.
    localScale = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
  }
  bool nowActive = gameObject().activeInHierarchy();
  if (World* w = gameObject().world(); w && wasActive != nowActive) w->OnActivationChanged(gameObject(), nowActive);
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= int(_children.size())) return nullptr;
  return _children[size_t(index)];
}

// Each step takes the first child with the name and never backs up: with two children "a" where
// only the second holds "b", "a/b" gives null. An empty path gives this transform.
Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty() && at) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    const Transform* next = nullptr;
    for (Transform* c : at->_children)
      if (c->gameObject().name == part) {
        next = c;
        break;
      }
    at = next;
  }
  return const_cast<Transform*>(at);
}

int Transform::GetSiblingIndex() const {
  // A root also answers 0, the same as a first child.
  if (!_parent) return 0;
  auto& sib = _parent->_children;
  return int(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetAsLastSibling() {
  if (!_parent) return;
  auto& sib = _parent->_children;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  sib.push_back(this);
}

std::string Transform::Path() const {
  std::string p = gameObject().name;
  for (const Transform* t = _parent; t; t = t->_parent) p = t->gameObject().name + "/" + p;
  return p;
}

namespace {
// Shared by all transforms and starting at 1, because 0 means a pose not yet worked out, or no
// parent.
uint64_t g_nextPoseVersion = 1;
template <class V>
bool SameBits(const V& a, const V& b) {
  // Comparing bytes lets a NaN match itself, so it does not force new work at each call; 0 and -0
  // differ, which costs only a recalculation.
  return std::memcmp(&a, &b, sizeof(V)) == 0;
}
}  // namespace

const Transform::WorldPose& Transform::Pose() const {
  // Asked many times a step along every chain of parents, and nearly always
  // still right: the check is kept apart from the working out, which needs
  // far more room on the stack.
  const WorldPose* parentPose = _parent ? &_parent->Pose() : nullptr;
  const uint64_t parentVersion = parentPose ? parentPose->version : 0;
  const WorldPose& p = _pose;
  // The local fields can be assigned directly, with no notice, so they are compared with the
  // copies the pose was built from. If the parent's pose goes from version 5 to 9, a child that
  // stored 5 fails here and is rebuilt, and so on down the chain.
  if (p.version != 0 && p.parent == _parent && p.parentVersion == parentVersion &&
      SameBits(p.localPosition, localPosition) && SameBits(p.localRotation, localRotation) &&
      SameBits(p.localScale, localScale))
    return p;
  return WorkOutPose(parentPose);
}

const Transform::WorldPose& Transform::WorkOutPose(const WorldPose* parentPose) const {
  const uint64_t parentVersion = parentPose ? parentPose->version : 0;
  WorldPose& p = _pose;
  p.localPosition = localPosition;
  p.localRotation = localRotation;
  p.localScale = localScale;
  p.parent = _parent;
  p.parentVersion = parentVersion;
  p.version = g_nextPoseVersion++;
  // Scale applies first, then rotation, then translation.
  Mat4 m = glm::translate(Mat4(1), localPosition) * glm::mat4_cast(localRotation) * glm::scale(Mat4(1), localScale);
  p.matrix = parentPose ? parentPose->matrix * m : m;
  p.rotation = parentPose ? parentPose->rotation * localRotation : localRotation;
  p.scale = parentPose ? parentPose->scale * localScale : localScale;
  // The inverse is left until InverseTransformPoint needs it.
  p.hasInverse = false;
  return p;
}

Mat4 Transform::localToWorldMatrix() const { return Pose().matrix; }

// Goes through the parent's pose only, so a change to this transform's own rotation or scale costs
// nothing here.
Vec3 Transform::position() const { return _parent ? _parent->TransformPoint(localPosition) : localPosition; }

void Transform::SetPosition(const Vec3& world) {
  localPosition = _parent ? _parent->InverseTransformPoint(world) : world;
}

Quat Transform::rotation() const { return Pose().rotation; }

void Transform::SetRotation(const Quat& world) {
  // Normalizing keeps rounding errors from building up over repeated conversions.
  localRotation = _parent ? glm::normalize(glm::inverse(_parent->rotation()) * world) : world;
}

Vec3 Transform::lossyScale() const { return Pose().scale; }

Vec3 Transform::TransformPoint(const Vec3& local) const { return Vec3(Pose().matrix * Vec4(local, 1)); }

void Transform::Place(const Vec3& local, Vec3& point, Quat& rotation, Vec3& scale) const {
  const WorldPose& p = Pose();
  point = Vec3(p.matrix * Vec4(local, 1));
  rotation = p.rotation;
  scale = p.scale;
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  // Called for its effect: it brings _pose up to date and clears hasInverse if the matrix changed,
  // so a stale inverse is not used below.
  Pose();
  if (!_pose.hasInverse) {
    _pose.inverse = glm::inverse(_pose.matrix);
    _pose.hasInverse = true;
  }
  return Vec3(_pose.inverse * Vec4(world, 1));
}

void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
  Vec3 dir = target - position();
  // A target this close gives no direction to normalize, so the rotation stays as it is.
  if (glm::length(dir) < 1e-6f) return;
  SetRotation(glm::quatLookAtLH(glm::normalize(dir), worldUp));
}

}  // namespace engine
