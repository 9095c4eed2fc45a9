/*
 * Runs the game's objects: it owns the active and the persistent scene and drives waking, starts,
 * phase updates, delayed calls, routines, destruction and scene changes. Step only advances the
 * clock and runs the registered frame steps in the order they were added. AttachObject enters
 * components into lists sorted by creation order, AwakeTree wakes them, RunStarts starts them and
 * RunPhase visits them. Removing a component leaves a null gap in those lists, swept once no phase
 * walk is running. Destroy and LoadScene only queue their work, which EndFrame carries out.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/ClassInfo.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneBuilder.h"

namespace engine {

namespace {
// Worlds in the order they were made; the newest one is the running world.
std::vector<World*> g_worlds;
// Null while no world exists, in which case Current() fails.
World* g_current = nullptr;
// Frame times are sums of deltas; a due time within this much of the
// frame's time counts as reached, so 60 frames of 1/60 s reach 1.0.
constexpr double kTimeSlack = 1e-5;
}  // namespace

// Hands out 0, 1, 2 and so on for the whole process, not per world.
size_t NextServiceSlot() {
  static size_t next = 0;
  return next++;
}

World& World::Current() {
  if (!g_current) FailMissingReference("the running world");
  return *g_current;
}
bool World::HasCurrent() { return g_current != nullptr; }

World::World(WorldConfig config)
    : _platform(config.platform ? std::move(config.platform) : std::make_unique<Platform>()), _dataDir(config.dataDir) {
  // The world becomes current and gives the log its clock before the content is read, so the
  // content errors below are logged with both in place.
  g_worlds.push_back(this);
  g_current = this;
  Log::SetClock([this] { return _time; });
  _content = std::make_unique<Content>(config.contentDir);
  for (const auto& e : _content->errors()) Log::Error(e);
  _store = std::make_unique<Store>(_dataDir.empty() ? "" : _dataDir + "/store.json", _platform.get());
  _persistent = std::make_unique<Scene>();
  _persistent->name = "DontDestroyOnLoad";
  Random::Seed(config.seed);
}

// Objects go first, while the store, the content and the services still exist for their OnDisable
// and OnDestroy calls.
World::~World() {
  UnloadActiveScene();
  if (_persistent) {
    // This is a copy, since DestroyNow erases objects from the scene while the loop runs.
    auto roots = _persistent->RootObjects();
    for (GameObject* r : roots) DestroyNow(*r);
  }
  for (auto& r : _routines)
    if (r.handle) r.handle.destroy();
  _routines.clear();
  _frameSteps.clear();  // they may hold on to services
  while (!_kept.empty()) _kept.pop_back();
  _serviceSlots.clear();
  g_worlds.erase(std::remove(g_worlds.begin(), g_worlds.end(), this), g_worlds.end());
  // The next newest world takes over along with the log's clock; the clock set by this world
  // captures its pointer and must not outlive it.
  g_current = g_worlds.empty() ? nullptr : g_worlds.back();
  if (g_current) Log::SetClock([w = g_current] { return w->time(); });
  else Log::SetClock(nullptr);
}

// ---------------------------------------------------------------- frame

void World::AddFrameStep(std::string name, FrameStep step) { _frameSteps.push_back({std::move(name), std::move(step)}); }

std::vector<std::string> World::FrameStepNames() const {
  std::vector<std::string> names;
  for (const auto& s : _frameSteps) names.push_back(s.name);
  return names;
}

// Time, delta and frame number change before the first step runs, so the steps already work with
// the new frame's values.
void World::Step(float dt, const PointerState& pointer) {
  _pointer = pointer;
  _deltaTime = dt;
  _time += dt;
  ++_frameCount;
  for (size_t i = 0; i < _frameSteps.size(); ++i) _frameSteps[i].run(dt);
}

// Includes a scene that is built but not yet live. Whatever is only waiting to be cleared away is
// left out: objects marked as going, routines stopped in their own step and cancelled calls.
World::Census World::TakeCensus() const {
  Census census;
  for (const Scene* scene : {_active.get(), _persistent.get(), _pendingAsyncScene.get()})
    if (scene)
      for (const auto& go : scene->objects())
        if (go && !go->IsDestroying()) ++census.objects;
  for (const auto& r : _routines)
    if (r.handle && !r.stopped) ++census.routines;
  for (const auto& i : _invokes)
    if (!i.cancelled) ++census.calls;
  return census;
}

// To be called until it answers false; each true moves the fixed time one step on. If the step
// were 0.02 s, a frame of 0.05 s from equal clocks would give true at 0.02 and 0.04, and the
// remaining 0.01 would count towards the next frame.
bool World::NextFixedStep() {
  if (_fixedTime + kFixedStep > _time + kTimeSlack) return false;
  _fixedTime += kFixedStep;
  return true;
}

void World::RunStarts() {
  // As if every component taken in so far were visited once, in order: one
  // woken by an earlier Start starts in this pass when it comes later in the
  // order; one taken in during the pass waits for the next.
  // A pass that started nothing leaves only components that cannot start
  // (switched off, on objects switched off, going): until an object is
  // switched on or moved, a component enabled or another one woken, the
  // next pass would start nothing either.
  if (_startsSettled && _settledHierarchy == GameObject::s_hierarchyVersion) return;
  _startsSettled = true;  // until something below starts, or wakes or enables one
  // Components registered during the pass get this number or a higher one. As the list is sorted
  // by order, the first of them ends the pass.
  const uint64_t limit = _nextOrder;
  _startingWalk = true;
  _startingReached = 0;
  // The cursor is a member, not a local, because MarkAwoken and Unlist must shift it when a Start
  // wakes or removes components in the middle of the pass.
  for (_startingCursor = 0; _startingCursor < _starting.size();) {
    Component* c = _starting[_startingCursor];
    if (c->_order >= limit) break;
    _startingReached = c->_order;
    if (!c->IsDestroying() && c->isActiveAndEnabled()) {
      c->_started = true;
      // Taken out before Start runs, so Start may change the list. The cursor stays where it is,
      // since the next entry has moved into this place.
      _starting.erase(_starting.begin() + std::ptrdiff_t(_startingCursor));
      _startsSettled = false;
      c->Start();
    } else {
      ++_startingCursor;
    }
  }
  _startingWalk = false;
  // If no Start ran, this is the version the pass has judged by. If one did, _startsSettled is
  // already false and the next pass runs whatever the version.
  _settledHierarchy = GameObject::s_hierarchyVersion;
}

void World::RunPhase(unsigned phase) {
  // List i holds the components whose phases have bit i set, as RegisterComponent fills it, so
  // this mapping must agree with the order of those bits.
  const int index = phase == kFixedUpdatePhase ? 0 : phase == kUpdatePhase ? 1 : phase == kAnimationPhase ? 2 : 3;
  // Sweeping under a running walk would shift entries to the left, making it skip components and
  // read past the shortened list.
  if (!_walking) CompactLists();
  // By index: components taken in during the walk are appended after the
  // count and wait for the next walk, as do those woken in it.
  std::vector<Component*>& list = _phaseLists[size_t(index)].items;
  ++_walking;
  const size_t count = list.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = list[i];
    // A null is the gap left by a component that Unlist removed.
    if (!c || c->IsDestroying() || !c->isActiveAndEnabled()) continue;
    switch (phase) {
      case kFixedUpdatePhase:
        if (c->_started) c->FixedUpdate();
        break;
      case kUpdatePhase:
        if (c->_started) c->Update();
        break;
      case kAnimationPhase:
        // Animation asks only for Awake, so it can run on a component whose Start is still to
        // come; the other phases wait for Start.
        if (c->_awoken) c->AnimationStep(_deltaTime);
        break;
      default:
        if (c->_started) c->LateUpdate();
        break;
    }
  }
  --_walking;
}

// Destroys that are due go before the scene switch, so those objects are gone before anything in a
// new scene wakes.
void World::EndFrame() {
  ProcessDestroys();
  SwitchScene();
}

// Keeps _starting sorted by creation order although components may wake in another one, for
// instance when an old object is switched on late. If a pass stands at order 7 and order 3 is
// woken, the insertion moves the later entries one to the right and the cursor has to move with
// them.
void World::MarkAwoken(Component& c) {
  c._awoken = true;
  _startsSettled = false;
  auto at = std::upper_bound(_starting.begin(), _starting.end(), c._order,
                             [](uint64_t order, const Component* x) { return order < x->_order; });
  // During a pass, one that comes before the pass's place waits for the next.
  if (_startingWalk && c._order < _startingReached) ++_startingCursor;
  _starting.insert(at, &c);
}

// The creation number is stored beside the item so that Remove can still search the list after
// some items have become null.
void World::ComponentList::Add(Component* c) {
  items.push_back(c);
  orders.push_back(c->CreationOrder());
}

// The binary search relies on components being added in rising order. Only the item is cleared;
// its number stays, which keeps the numbers sorted and the positions steady for a walk in progress
// until Sweep drops both.
void World::ComponentList::Remove(const Component* c) {
  auto at = std::lower_bound(orders.begin(), orders.end(), c->CreationOrder());
  if (at != orders.end() && *at == c->CreationOrder()) items[size_t(at - orders.begin())] = nullptr;
}

// Closes the gaps in place and keeps the order: items A, null, C with numbers 1, 2, 3 become A, C
// with 1, 3.
void World::ComponentList::Sweep() {
  size_t kept = 0;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i]) {
      items[kept] = items[i];
      orders[kept] = orders[i];
      ++kept;
    }
  items.resize(kept);
  orders.resize(kept);
}

// Reverses RegisterComponent and also takes the component off the waiting list for Start, where
// only woken, unstarted ones can be.
void World::Unlist(Component* c) {
  _components.Remove(c);
  const unsigned phases = c->_info->phases;
  for (size_t i = 0; i < _phaseLists.size(); ++i)
    if (phases & (1u << i)) _phaseLists[i].Remove(c);
  for (const ClassInfoBase* info = c->_info; info; info = info->base) _classLists[size_t(info->id)].Remove(c);
  _listsHaveGaps = true;
  if (c->_awoken && !c->_started) {
    auto it = std::find(_starting.begin(), _starting.end(), c);
    if (it != _starting.end()) {
      // An entry before the cursor is going and the rest move left; without this the pass would
      // skip one component.
      if (_startingWalk && size_t(it - _starting.begin()) < _startingCursor) --_startingCursor;
      _starting.erase(it);
    }
  }
}

// Must not run during a phase walk; the callers check _walking first.
void World::CompactLists() {
  if (!_listsHaveGaps) return;
  _listsHaveGaps = false;
  _components.Sweep();
  for (auto& list : _phaseLists) list.Sweep();
  for (auto& list : _classLists) list.Sweep();
}

// The list covers derived classes too and may contain nulls until the next sweep, so callers must
// test each item. Registering a component with a higher class id can move the lists, so the
// reference should not be held across that.
const std::vector<Component*>& World::ComponentsOf(const ClassInfoBase& info) const {
  static const std::vector<Component*> none;
  return size_t(info.id) < _classLists.size() ? _classLists[size_t(info.id)].items : none;
}

// ---------------------------------------------------------------- calls by name

void World::AddInvoke(Component* c, const std::string& op, float delay, float rate) {
  if (!c->Info().FindCall(op)) {
    Log::Warning("no operation \"" + op + "\" on " + c->ClassName() + " to call in " + std::to_string(delay) + " s");
    return;
  }
  // A negative delay counts as none. A negative rate marks a call that runs once.
  _invokes.push_back(PendingInvoke{Ref<Component>(c), op, _time + std::max(0.0f, delay), rate});
}

// A null op cancels all calls of the component. Entries are only marked, because RunInvokes may be
// walking the list by index; it erases them after its loop.
void World::CancelInvoke(Component* c, const std::string* op) {
  for (auto& i : _invokes)
    if (i.target.Get() == c && (!op || i.op == *op)) i.cancelled = true;
}

bool World::IsInvoking(const Component* c, const std::string& op) const {
  for (const auto& i : _invokes)
    if (!i.cancelled && i.target.Get() == c && i.op == op) return true;
  return false;
}

void World::RunInvokes() {
  // Calls added while these run wait for the next frame.
  size_t count = _invokes.size();
  for (size_t n = 0; n < count; ++n) {
    PendingInvoke& i = _invokes[n];
    if (i.cancelled || !i.target || i.due > _time + kTimeSlack) continue;
    // Target and name are copied, and the entry is updated before the call, because the called
    // operation may add further calls and move the vector, leaving i dangling.
    Ref<Component> target = i.target;
    std::string op = i.op;
    // The next round is at least 0.1 ms from now, so rounds missed in a long frame are dropped,
    // not made up. Due at 1.0 with a rate of 0.1 and the time at 1.35, the call is next due at
    // 1.3501, not 1.1.
    if (i.rate >= 0) i.due = std::max(i.due + i.rate, _time + 1e-4);
    else i.cancelled = true;
    if (!target->IsDestroying()) target->SendCall(op);
  }
  _invokes.erase(std::remove_if(_invokes.begin(), _invokes.end(),
                                [](const PendingInvoke& i) { return i.cancelled || !i.target; }),
                 _invokes.end());
}

// ---------------------------------------------------------------- routines

void World::StartRoutine(Component* c, Routine routine) {
  if (!routine.handle) return;
  if (!c->gameObject().activeInHierarchy() || c->IsDestroying()) {
    Log::Warning("a routine of " + c->ClassName() + " cannot start: " + c->transform().Path() + " is inactive");
    return;
  }
  // Release hands the coroutine over to the list, and from here on this class has to destroy it.
  _routines.push_back(RunningRoutine{Ref<Component>(c), routine.Release()});
  // The first stretch, up to the first wait, runs within this call.
  ResumeRoutine(_routines.back());
}

void World::ResumeRoutine(RunningRoutine& r) {
  // The handle is copied because the routine may start others, which can move the vector and leave
  // r dangling. The previous running routine is put back afterwards, since one routine can be
  // started from inside another.
  Routine::Handle h = r.handle;
  Routine::Handle outer = std::exchange(_runningRoutine, h);
  h.resume();
  _runningRoutine = outer;
  // The vector may have grown while the routine ran: find the entry again.
  for (auto& e : _routines)
    if (e.handle == h) {
      // Here the routine has returned from its step, so one that StopRoutines could only mark can
      // now be freed.
      if (h.done() || e.stopped) {
        h.destroy();
        e.handle = {};
        return;
      }
      const RoutineWait& w = h.promise().wait;
      // Whatever the wait, the routine goes on in the next frame at the earliest. A wait of 0.5 s
      // begun at time 2.0 lasts until the clock reaches 2.5; for other waits the 0 leaves only the
      // frame number to decide.
      e.resumeFrame = _frameCount + 1;
      e.resumeAt = w.kind == RoutineWait::Kind::Seconds ? _time + w.seconds : 0;
      return;
    }
}

void World::StopRoutines(Component* c) {
  for (auto& r : _routines)
    if (r.handle && r.owner.Get() == c) {
      // A routine cannot be freed in the middle of its own step.
      if (r.handle == _runningRoutine) {
        r.stopped = true;
        continue;
      }
      // The entry stays, with an empty handle, so that a loop in RunRoutines keeps its indexes;
      // that method erases empty entries at its end.
      r.handle.destroy();
      r.handle = {};
    }
}

void World::RunRoutines() {
  // Routines added during the loop have already run their first stretch in StartRoutine, so they
  // are left for a later call.
  size_t count = _routines.size();
  for (size_t n = 0; n < count && n < _routines.size(); ++n) {
    RunningRoutine& r = _routines[n];
    if (!r.handle) continue;
    if (!r.owner || r.owner->IsDestroying() || r.stopped) {
      r.handle.destroy();
      r.handle = {};
      continue;
    }
    if (_frameCount < r.resumeFrame || r.resumeAt > _time + kTimeSlack) continue;
    ResumeRoutine(r);
  }
  for (auto& r : _routines)
    if (r.handle && r.handle.done()) {
      r.handle.destroy();
      r.handle = {};
    }
  _routines.erase(std::remove_if(_routines.begin(), _routines.end(), [](const RunningRoutine& r) { return !r.handle; }),
                  _routines.end());
}

// ---------------------------------------------------------------- objects

void World::RegisterComponent(Component* c) {
  // Numbers only grow, so appending keeps the lists sorted, as Remove needs.
  c->_order = _nextOrder++;
  _components.Add(c);
  const unsigned phases = c->_info->phases;
  for (size_t i = 0; i < _phaseLists.size(); ++i)
    if (phases & (1u << i)) _phaseLists[i].Add(c);
  // Entered under its own class and each base class; the outer vector grows when a class id
  // appears for the first time.
  for (const ClassInfoBase* info = c->_info; info; info = info->base) {
    if (size_t(info->id) >= _classLists.size()) _classLists.resize(size_t(info->id) + 1);
    _classLists[size_t(info->id)].Add(c);
  }
}

// The scene takes ownership and the components are listed, but nothing wakes here. Instantiate and
// GoLive attach all their objects first and wake them afterwards, so an Awake already finds the
// others in the scene.
void World::AttachObject(std::unique_ptr<GameObject> go, Scene& scene) {
  go->_world = this;
  go->_scene = &scene;
  for (auto& c : go->_components) RegisterComponent(c.get());
  scene._objects.push_back(std::move(go));
}

GameObject* World::CreateObject(const std::string& name, Transform* parent) {
  // An object with a parent joins the parent's scene. Otherwise it goes to the active scene, or to
  // the persistent one when none is active.
  Scene& scene = parent ? *parent->gameObject().scene() : (_active ? *_active : *_persistent);
  auto go = std::make_unique<GameObject>(name);
  GameObject* raw = go.get();
  AttachObject(std::move(go), scene);
  if (parent) raw->transform().SetParent(parent);
  return raw;
}

GameObject* World::Instantiate(const TemplateRef& tmpl, Transform* parent) {
  if (!tmpl) {
    Log::Warning("Instantiate: no template");
    return nullptr;
  }
  return Instantiate(*tmpl, parent);
}

GameObject* World::Instantiate(const TemplateAsset& tmpl, Transform* parent) {
  SceneBuilder builder(*_content, tmpl.file);
  auto objects = builder.BuildTemplate(tmpl);
  for (const auto& e : builder.errors()) Log::Error(e);
  if (objects.empty()) return nullptr;
  Scene& scene = parent ? *parent->gameObject().scene() : (_active ? *_active : *_persistent);
  // Taken before the loop moves the pointers out of objects.
  GameObject* root = objects.front().get();
  for (auto& o : objects) AttachObject(std::move(o), scene);
  if (parent) root->transform().SetParent(parent);
  // Waking comes after the parent is set, because AwakeTree does nothing under an inactive parent.
  Activate(*root);
  return root;
}

// The caller owns the result. The objects are not attached, so they are in no scene and their
// components get no phase calls.
std::vector<std::unique_ptr<GameObject>> World::BuildDetached(const TemplateAsset& tmpl) {
  SceneBuilder builder(*_content, tmpl.file);
  return builder.BuildTemplate(tmpl);
}

void World::Activate(GameObject& root) { AwakeTree(root); }

void World::AwakeTree(GameObject& go) {
  if (!go.activeInHierarchy() || go.IsDestroying()) return;
  // A copy of the pointers, since an Awake or OnEnable may add components and move the original
  // list.
  std::vector<Component*> comps;
  for (auto& c : go._components) comps.push_back(c.get());
  for (Component* c : comps) {
    if (!c->_awoken) {
      // Marked before Awake runs, so a nested AwakeTree on the same object does not call Awake a
      // second time.
      MarkAwoken(*c);
      c->Awake();
    }
    // Checked again because Awake may have switched the object off or destroyed it. _enabledCalled
    // pairs each OnEnable with one OnDisable.
    if (c->_enabled && !c->_enabledCalled && go.activeInHierarchy() && !c->IsDestroying()) {
      c->_enabledCalled = true;
      c->OnEnable();
    }
  }
  auto children = go.transform().children();
  for (Transform* t : children) AwakeTree(t->gameObject());
}

void World::DisableTree(GameObject& go) {
  std::vector<Component*> comps;
  for (auto& c : go._components) comps.push_back(c.get());
  for (Component* c : comps) {
    if (c->_enabledCalled) {
      c->_enabledCalled = false;
      c->OnDisable();
    }
    // Routines stop even for a component that was itself disabled, since they need an active
    // object, as StartRoutine also demands.
    StopRoutines(c);
  }
  auto children = go.transform().children();
  for (Transform* t : children) DisableTree(t->gameObject());
}

void World::OnActivationChanged(GameObject& go, bool nowActive) {
  if (nowActive) AwakeTree(go);
  else DisableTree(go);
}

// Unlike DisableTree, switching off a single component leaves its routines running. One that has
// not woken yet gets its OnEnable later, from AwakeTree.
void World::OnComponentEnabledChanged(Component& c) {
  // Without this RunStarts could skip its pass and never start a component that was just enabled.
  _startsSettled = false;
  if (c._enabled && c._awoken && !c._enabledCalled && c.gameObject().activeInHierarchy()) {
    c._enabledCalled = true;
    c.OnEnable();
  } else if (!c._enabled && c._enabledCalled) {
    c._enabledCalled = false;
    c.OnDisable();
  }
}

void World::Destroy(Object* target, float delay) {
  if (!target) return;
  if (dynamic_cast<Transform*>(target)) {
    Log::Warning("a Transform cannot be destroyed on its own; destroy its object");
    return;
  }
  // Even with no delay the object is freed only in ProcessDestroys, so code still running on it in
  // this frame can finish.
  _destroys.push_back(PendingDestroy{Ref<Object>(target), _time + std::max(0.0f, delay)});
  if (delay <= 0) {
    // With no delay the whole tree is marked at once, which makes the phase walks, RunStarts and
    // FindWithTag pass over it for the rest of the frame. A delayed target stays in full use until
    // it is due.
    target->_destroying = true;
    if (auto* go = dynamic_cast<GameObject*>(target)) {
      std::vector<GameObject*> stack{go};
      while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->_destroying = true;
        for (auto& c : g->_components) c->_destroying = true;
        for (Transform* t : g->transform().children()) stack.push_back(&t->gameObject());
      }
    }
  }
}

void World::ProcessDestroys() {
  // Due targets leave the queue before any is destroyed, because an OnDestroy may call Destroy and
  // change the queue; what it adds waits for the next call.
  std::vector<Ref<Object>> due;
  for (auto& d : _destroys)
    if (d.target && d.due <= _time + kTimeSlack) due.push_back(d.target);
  _destroys.erase(std::remove_if(_destroys.begin(), _destroys.end(),
                                 [&](const PendingDestroy& d) { return !d.target || d.due <= _time + kTimeSlack; }),
                  _destroys.end());
  for (auto& ref : due) {
    Object* o = ref.Get();
    if (!o) continue;  // went with an earlier one (a parent)
    if (auto* go = dynamic_cast<GameObject*>(o)) DestroyNow(*go);
    else if (auto* c = dynamic_cast<Component*>(o)) DestroyComponentNow(*c);
  }
  if (!_walking) CompactLists();
}

void World::DestroyComponentNow(Component& c) {
  if (c._enabledCalled) {
    c._enabledCalled = false;
    c.OnDisable();
  }
  // A component that never woke gets no OnDestroy.
  if (c._awoken) c.OnDestroy();
  StopRoutines(&c);
  CancelInvoke(&c, nullptr);
  Unlist(&c);
  auto& list = c.gameObject()._components;
  // This frees the component, so c must not be used after it.
  list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; }), list.end());
  GameObject::ComponentsChanged();
}

void World::DestroyNow(GameObject& root) {
  // The OnDisable calls of the whole tree come before the first OnDestroy.
  if (root.activeInHierarchy()) DisableTree(root);
  // Every object of the tree, parents first.
  std::vector<GameObject*> tree{&root};
  for (size_t i = 0; i < tree.size(); ++i)
    for (Transform* t : tree[i]->transform().children()) tree.push_back(&t->gameObject());
  for (GameObject* g : tree) {
    g->_destroying = true;
    for (auto& c : g->_components) {
      c->_destroying = true;
      if (c->_awoken) c->OnDestroy();
      StopRoutines(c.get());
      CancelInvoke(c.get(), nullptr);
    }
  }
  // A separate pass, so the lists still hold the whole tree during the OnDestroy calls above.
  for (GameObject* g : tree)
    for (auto& c : g->_components) Unlist(c.get());
  // The parent outlives this tree, so its list of children must let go of the root.
  if (Transform* p = root.transform().parent()) {
    auto& sib = p->_children;
    sib.erase(std::remove(sib.begin(), sib.end(), &root.transform()), sib.end());
    root.transform()._parent = nullptr;
    GameObject::HierarchyChanged();
  }
  // Children go before their parents so no parent pointer dangles.
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    GameObject* g = *it;
    Scene* s = g->_scene;
    if (!s) continue;
    auto& objs = s->_objects;
    auto found = std::find_if(objs.begin(), objs.end(), [&](const auto& p) { return p.get() == g; });
    if (found != objs.end()) objs.erase(found);
  }
}

// ---------------------------------------------------------------- scenes

bool World::BuildScene(int buildIndex, std::unique_ptr<Scene>& out) {
  if (buildIndex < 0 || buildIndex >= _content->SceneCount()) {
    Log::Error("there is no scene with build index " + std::to_string(buildIndex) + " (the build has " +
               std::to_string(_content->SceneCount()) + ")");
    return false;
  }
  const std::string& file = _content->scenes()[size_t(buildIndex)];
  std::vector<std::string> errors;
  auto doc = _content->SceneDocument(file, errors);
  if (!doc) {
    for (const auto& e : errors) Log::Error(e);
    return false;
  }
  SceneBuilder builder(*_content, file);
  std::string name;
  auto objects = builder.BuildScene(*doc, name);
  if (!builder.errors().empty()) {
    for (const auto& e : builder.errors()) Log::Error(e);
    return false;
  }
  // The output is set only on success; after a failure the caller's pointer is as it was.
  out = std::make_unique<Scene>();
  out->buildIndex = buildIndex;
  out->name = name;
  out->file = file;
  // Objects are attached to the world only when the scene goes live.
  out->_objects = std::move(objects);
  return true;
}

void World::UnloadActiveScene() {
  if (!_active) return;
  auto roots = _active->RootObjects();
  for (GameObject* r : roots) DestroyNow(*r);
  if (!_walking) CompactLists();
  // The scene goes last, because its objects point to it and are erased from its list by
  // DestroyNow.
  _active.reset();
}

// Takes the objects out of the new scene and attaches them one by one, which sets their world and
// scene and lists their components. The scene is already the active one when they wake. Only roots
// are collected, as AwakeTree reaches the children itself.
static void GoLive(World& world, std::unique_ptr<Scene>& active, std::unique_ptr<Scene> next) {
  auto objects = std::move(const_cast<std::vector<std::unique_ptr<GameObject>>&>(next->objects()));
  active = std::move(next);
  std::vector<GameObject*> roots;
  for (auto& o : objects) {
    if (!o->transform().parent()) roots.push_back(o.get());
    world.AttachObject(std::move(o), *active);
  }
  Log::Info("scene " + std::to_string(active->buildIndex) + " loaded: " + active->name);
  world.ActivateScene(roots);
}

void World::ActivateScene(const std::vector<GameObject*>& roots) {
  _sceneGoingLive = true;
  for (GameObject* r : roots) Activate(*r);
  _sceneGoingLive = false;
}

bool World::LoadSceneNow(int buildIndex) {
  std::unique_ptr<Scene> next;
  // Built in full before the old scene is unloaded, so a failed load leaves the current scene
  // running.
  if (!BuildScene(buildIndex, next)) return false;
  UnloadActiveScene();
  GoLive(*this, _active, std::move(next));
  return true;
}

// Only notes the index for SwitchScene; a later call in the same frame replaces it.
void World::LoadScene(int buildIndex) { _pendingScene = buildIndex; }

std::shared_ptr<AsyncLoad> World::LoadSceneAsync(int buildIndex) {
  auto op = std::make_shared<AsyncLoad>();
  op->buildIndex = buildIndex;
  std::unique_ptr<Scene> next;
  // The build happens here, within the call. Only the switch is put off, to the end of the next
  // frame at the earliest.
  if (!BuildScene(buildIndex, next)) {
    op->isDone = true;
    op->failed = true;
    return op;
  }
  _pendingAsyncScene = std::move(next);
  _pendingAsync = op;
  _asyncReadyFrame = _frameCount + 1;
  return op;
}

void World::SwitchScene() {
  if (_pendingScene >= 0) {
    int index = _pendingScene;
    // Cleared before loading, so a LoadScene called by an Awake in the new scene is kept for the
    // next switch.
    _pendingScene = -1;
    _pendingAsyncScene.reset();
    // A plain LoadScene outranks an asynchronous load that is still waiting, which is reported as
    // done and failed.
    if (_pendingAsync) _pendingAsync->isDone = _pendingAsync->failed = true;
    _pendingAsync.reset();
    if (!LoadSceneNow(index)) Log::Error("scene " + std::to_string(index) + " did not load; staying in this one");
    return;
  }
  if (_pendingAsyncScene && _frameCount >= _asyncReadyFrame) {
    UnloadActiveScene();
    GoLive(*this, _active, std::move(_pendingAsyncScene));
    _pendingAsync->isDone = true;
    _pendingAsync.reset();
  }
}

// Moves the whole tree, from its topmost parent down, into the persistent scene. Components keep
// their places in the lists; only the owning scene changes. An object in no scene, or already in
// the persistent one, is left as it is.
void World::DontDestroyOnLoad(GameObject& go) {
  GameObject* root = &go;
  while (root->transform().parent()) root = &root->transform().parent()->gameObject();
  Scene* from = root->_scene;
  if (!from || from == _persistent.get()) return;
  std::vector<GameObject*> tree{root};
  for (size_t i = 0; i < tree.size(); ++i)
    for (Transform* t : tree[i]->transform().children()) tree.push_back(&t->gameObject());
  for (GameObject* g : tree) {
    auto& objs = from->_objects;
    auto it = std::find_if(objs.begin(), objs.end(), [&](const auto& p) { return p.get() == g; });
    if (it == objs.end()) continue;
    g->_scene = _persistent.get();
    _persistent->_objects.push_back(std::move(*it));
    objs.erase(it);
  }
}

// Searches the active scene before the persistent one and returns the first match in each scene's
// own order.
GameObject* World::FindWithTag(const std::string& tag) const {
  for (Scene* s : {_active.get(), _persistent.get()}) {
    if (!s) continue;
    for (const auto& o : s->objects())
      if (o->tag == tag && o->activeInHierarchy() && !o->IsDestroying()) return o.get();
  }
  return nullptr;
}

}  // namespace engine
