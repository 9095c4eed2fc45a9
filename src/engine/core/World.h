// The running game at its ground floor: content, scenes, objects and their
// components, game time, calls by name, timed routines and the store. The
// services above it (tweens, sound, physics, the adverts kit, the camera
// rigs) are made by engine/frame/Frame.cpp, which puts each in its typed
// slot (Provide) and spells out the frame's order; core names none of them.
// A world without them is only for the core's own tests.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ClassInfo.h"
#include "engine/core/Content.h"
#include "engine/core/Object.h"
#include "engine/core/Platform.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Store.h"

namespace engine {

struct PointerState {
  bool down = false;  // pressed this frame
  bool up = false;    // released this frame
  bool held = false;  // pressed now
  Vec2 position{0, 0};  // in pixels of the 540x960 game screen, origin top left
};

inline constexpr float kScreenWidth = 540;
inline constexpr float kScreenHeight = 960;

struct WorldConfig {
  std::string contentDir;  // the content folder
  std::string dataDir;     // store and analytics file; empty = memory only
  uint64_t seed = 1;
  std::unique_ptr<Platform> platform;  // empty = a plain machine
};

// A small number of its own for each service type, dense from 0.
size_t NextServiceSlot();
template <class S>
size_t ServiceSlot() {
  static const size_t slot = NextServiceSlot();
  return slot;
}

class World {
 public:
  explicit World(WorldConfig config);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world the game runs in (the last one created and not yet destroyed).
  static World& Current();
  static bool HasCurrent();

  // ---- time ----
  double time() const { return _time; }
  float deltaTime() const { return _deltaTime; }
  float fixedDeltaTime() const { return kFixedStep; }
  long frameCount() const { return _frameCount; }
  int targetFrameRate() const { return _targetFrameRate; }
  void SetTargetFrameRate(int fps) { _targetFrameRate = fps; }
  static constexpr float kFixedStep = 0.02f;

  // ---- the frame ----
  // One frame: the pointer and the time advance, then every installed step
  // runs in the order it was added.
  void Step(float deltaTime, const PointerState& pointer = {});
  const PointerState& pointer() const { return _pointer; }
  using FrameStep = std::function<void(float deltaTime)>;
  void AddFrameStep(std::string name, FrameStep step);
  // The names of the installed steps, in the frame's order.
  std::vector<std::string> FrameStepNames() const;

  // The core's parts of the frame, which the installed steps call.
  // True while game time calls for another fixed step (each one moves the
  // fixed clock on by kFixedStep).
  bool NextFixedStep();
  // Start of every woken, enabled component that has not started yet.
  void RunStarts();
  // FixedUpdate, Update, AnimationStep or LateUpdate of every component that
  // takes part (the FramePhase bit), in the order the world took them in.
  void RunPhase(unsigned phase);
  void RunInvokes();
  void RunRoutines();
  // Destructions that fell due, then the scene change asked for.
  void EndFrame();

  // What the world holds at this moment (a long run checks they stay
  // bounded): live objects of every scene, running routines, pending calls.
  struct Census {
    size_t objects = 0, routines = 0, calls = 0;
  };
  Census TakeCensus() const;

  // ---- scenes ----
  Content& content() { return *_content; }
  int SceneCount() const { return _content->SceneCount(); }
  Scene* ActiveScene() const { return _active.get(); }
  int ActiveBuildIndex() const { return _active ? _active->buildIndex : -1; }
  // Loads the scene of a build index at once. False, with the problems in
  // the log, when the file is malformed; the current scene then stays.
  bool LoadSceneNow(int buildIndex);
  // Replaces the active scene at the end of this frame.
  void LoadScene(int buildIndex);
  // Replaces the active scene in the background: the file is read now, the
  // switch happens at the end of the next frame, then isDone is set.
  std::shared_ptr<AsyncLoad> LoadSceneAsync(int buildIndex);
  void DontDestroyOnLoad(GameObject& go);
  // True while a loaded scene's objects wake: what wakes now was laid out by
  // the scene file, not made in play.
  bool sceneGoingLive() const { return _sceneGoingLive; }
  // Every object's scene; the surviving objects live in their own.
  Scene& persistentScene() { return *_persistent; }

  // ---- objects ----
  GameObject* CreateObject(const std::string& name, Transform* parent = nullptr);
  // A copy of a template under parent (or at the root of the active scene).
  GameObject* Instantiate(const TemplateAsset& tmpl, Transform* parent = nullptr);
  GameObject* Instantiate(const TemplateRef& tmpl, Transform* parent = nullptr);
  // A template's objects built apart from every scene, only to read what the
  // designer set on them: nothing wakes or runs. The root comes first; empty
  // when the template does not build (Instantiate reports why).
  std::vector<std::unique_ptr<GameObject>> BuildDetached(const TemplateAsset& tmpl);
  // Destroys an object (with its children) or a component at the end of the
  // frame, or after a delay in seconds of game time.
  void Destroy(Object* target, float delay = 0);

  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  GameObject* FindWithTag(const std::string& tag) const;
  // All live components, in creation order.
  const std::vector<Component*>& components() const { return _components.items; }
  // The live components of a class and of the classes derived from it, in
  // creation order. A destroyed one may leave a null until the next sweep;
  // those marked for destruction are still there.
  const std::vector<Component*>& ComponentsOf(const ClassInfoBase& info) const;

  // ---- services ----
  Store& store() { return *_store; }
  Platform& platform() { return *_platform; }
  const std::string& dataDir() const { return _dataDir; }
  // The services above core, one of each type, in slots the frame fills
  // (engine/frame/Frame.cpp); core knows none of them by name. Service<S>
  // stops the game with a clear message when the frame put no S in.
  template <class S>
  void Provide(S& service);
  template <class S>
  S* FindService() const;
  template <class S>
  S& Service() const;
  // Keeps a service alive as long as the world: services end after every
  // object, the last kept first.
  template <class T>
  T& Keep(std::unique_ptr<T> service) {
    T& kept = *service;
    _kept.push_back(std::shared_ptr<void>(std::move(service)));
    return kept;
  }

  // ---- used by components ----
  void AddInvoke(Component* c, const std::string& op, float delay, float rate);
  void CancelInvoke(Component* c, const std::string* op);
  bool IsInvoking(const Component* c, const std::string& op) const;
  void StartRoutine(Component* c, Routine routine);
  void StopRoutines(Component* c);
  void OnActivationChanged(GameObject& go, bool nowActive);
  void OnComponentEnabledChanged(Component& c);
  void RegisterComponent(Component* c);
  // A component is about to wake (its Awake runs next); it starts before its
  // first frame.
  void MarkAwoken(Component& c);
  void AttachObject(std::unique_ptr<GameObject> go, Scene& scene);
  // Runs Awake and OnEnable of a newly built object tree that is active.
  void Activate(GameObject& root);
  // Wakes the roots of a scene that has just been loaded.
  void ActivateScene(const std::vector<GameObject*>& roots);

 private:
  struct PendingInvoke {
    Ref<Component> target;
    std::string op;
    double due;
    float rate;  // < 0: once
    bool cancelled = false;
  };
  struct RunningRoutine {
    Ref<Component> owner;
    Routine::Handle handle;
    double resumeAt = 0;
    long resumeFrame = 0;
    bool stopped = false;  // stopped while it was running: freed once it suspends
  };
  struct PendingDestroy {
    Ref<Object> target;
    double due;
  };

  void ResumeRoutine(RunningRoutine& r);
  void Unlist(Component* c);
  void CompactLists();
  void ProcessDestroys();
  void DestroyNow(GameObject& go);
  void DestroyComponentNow(Component& c);
  void SwitchScene();
  void UnloadActiveScene();
  bool BuildScene(int buildIndex, std::unique_ptr<Scene>& out);
  void AwakeTree(GameObject& go);
  void DisableTree(GameObject& go);

  std::unique_ptr<Platform> _platform;
  std::unique_ptr<Content> _content;
  std::string _dataDir;
  std::unique_ptr<Store> _store;
  std::vector<void*> _serviceSlots;  // by ServiceSlot<S>()
  std::vector<std::shared_ptr<void>> _kept;  // the services, in the order they were kept
  struct NamedStep {
    std::string name;
    FrameStep run;
  };
  std::vector<NamedStep> _frameSteps;
  std::unique_ptr<Scene> _active;
  std::unique_ptr<Scene> _persistent;
  // Components in the order the world took them in, each list with their
  // order numbers beside it: a destroyed one is found by halving (a scene of
  // thousands going away is not a walk of every list for each of them) and
  // leaves a null, swept out between walks.
  struct ComponentList {
    std::vector<Component*> items;
    std::vector<uint64_t> orders;
    void Add(Component* c);
    void Remove(const Component* c);
    void Sweep();
  };
  ComponentList _components;
  // The components of each phase, and those woken but not started. A walk
  // visits only what was listed when it began.
  std::array<ComponentList, 4> _phaseLists;
  // The components of each class and its descendants, by class id.
  std::vector<ComponentList> _classLists;
  std::vector<Component*> _starting;  // sorted by order, no nulls
  bool _startingWalk = false;         // a pass of RunStarts is under way
  size_t _startingCursor = 0;
  uint64_t _startingReached = 0;
  bool _startsSettled = false;     // the last pass started nothing, and nothing woke or was enabled since
  uint64_t _settledHierarchy = 0;  // the objects' hierarchy version when that pass ended
  bool _listsHaveGaps = false;
  int _walking = 0;
  bool _sceneGoingLive = false;
  uint64_t _nextOrder = 0;
  std::vector<PendingInvoke> _invokes;
  std::vector<RunningRoutine> _routines;
  std::vector<PendingDestroy> _destroys;
  int _pendingScene = -1;
  std::unique_ptr<Scene> _pendingAsyncScene;
  std::shared_ptr<AsyncLoad> _pendingAsync;
  long _asyncReadyFrame = 0;
  PointerState _pointer;
  double _time = 0;
  double _fixedTime = 0;
  float _deltaTime = 0;
  long _frameCount = 0;
  int _targetFrameRate = -1;
  Routine::Handle _runningRoutine;  // the routine whose step is running now
};

template <class S>
void World::Provide(S& service) {
  const size_t slot = ServiceSlot<S>();
  if (slot >= _serviceSlots.size()) _serviceSlots.resize(slot + 1, nullptr);
  _serviceSlots[slot] = &service;
}

template <class S>
S* World::FindService() const {
  const size_t slot = ServiceSlot<S>();
  return slot < _serviceSlots.size() ? static_cast<S*>(_serviceSlots[slot]) : nullptr;
}

template <class S>
S& World::Service() const {
  S* s = FindService<S>();
  if (!s) FailMissingReference(typeid(S).name());
  return *s;
}

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
  for (Component* c : ComponentsOf(InfoOf<T>()))
    if (c && !c->IsDestroying() && (includeInactive || c->gameObject().activeInHierarchy())) return static_cast<T*>(c);
  return nullptr;
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
  const auto& all = ComponentsOf(InfoOf<T>());
  std::vector<T*> out;
  out.reserve(all.size());  // one allocation, not one for each doubling
  for (Component* c : all)
    if (c && !c->IsDestroying() && (includeInactive || c->gameObject().activeInHierarchy()))
      out.push_back(static_cast<T*>(c));
  return out;
}

}  // namespace engine
