// The order of the lifecycle callbacks, calls by name, routines and
// destruction, checked through a behaviour that records what happens to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "TestWorld.h"
#include "engine/core/ClassInfo.h"
#include "engine/core/Routine.h"

using namespace engine;

namespace {

std::vector<std::string> g_events;

class Recorder : public Component {
 public:
  static constexpr const char* kClassName = "Recorder";
  static void Describe(ClassInfo<Recorder>& c) {
    c.Field("label", &Recorder::label).Field("other", &Recorder::other);
    c.Call("Ping", &Recorder::Ping);
  }
  std::string label = "R";
  Ref<Recorder> other;

  void Ping() { g_events.push_back(label + ".Ping"); }
  void Awake() override { g_events.push_back(label + ".Awake"); }
  void OnEnable() override { g_events.push_back(label + ".OnEnable"); }
  void Start() override { g_events.push_back(label + ".Start"); }
  void Update() override {
    if (logUpdates) g_events.push_back(label + ".Update");
  }
  void LateUpdate() override {
    if (logUpdates) g_events.push_back(label + ".LateUpdate");
  }
  void OnDisable() override { g_events.push_back(label + ".OnDisable"); }
  void OnDestroy() override { g_events.push_back(label + ".OnDestroy"); }
  bool logUpdates = true;

  Routine Count(int n, float wait) {
    for (int i = 0; i < n; ++i) {
      g_events.push_back(label + ".step" + std::to_string(i));
      co_await WaitSeconds(wait);
    }
    g_events.push_back(label + ".done");
  }
  // Stops every routine of its behaviour, itself included, in the middle of a step.
  Routine StopsItself() {
    g_events.push_back(label + ".before");
    co_await NextFrame();
    StopAllRoutines();
    g_events.push_back(label + ".rest of the step");
    co_await NextFrame();
    g_events.push_back(label + ".never");
  }
};

const char* kScene = R"({"name": "T", "objects": [
  {"name": "A", "components": [{"type": "Recorder", "label": "A", "other": "A/B"}],
   "children": [{"name": "B", "components": [{"type": "Recorder", "label": "B"}]},
                {"name": "C", "active": false, "components": [{"type": "Recorder", "label": "C"}]}]}
]})";

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ComponentRegistry::Add<Recorder>();
    g_events.clear();
    dir.Write("build.json", R"({"scenes": ["s0.json", "s0.json"]})");
    dir.Write("s0.json", kScene);
    w = std::make_unique<test::TestWorld>(dir.path);
    ASSERT_TRUE(w->Load(0));
  }
  Recorder* Get(const char* path) {
    return (*w)->ActiveScene()->Find(path)->GetComponent<Recorder>();
  }
  test::TempDir dir;
  std::unique_ptr<test::TestWorld> w;
};

TEST_F(LifecycleTest, OrderOfCallbacksOverTheFirstFrameAndDestruction) {
  EXPECT_EQ(g_events, (std::vector<std::string>{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable"}));
  g_events.clear();
  w->Step();
  EXPECT_EQ(g_events, (std::vector<std::string>{"A.Start", "B.Start", "A.Update", "B.Update", "A.LateUpdate",
                                                "B.LateUpdate"}));
  // The reference loaded from the file points at B.
  ASSERT_TRUE(Get("A")->other);
  EXPECT_EQ(Get("A")->other->label, "B");

  g_events.clear();
  Ref<Recorder> b(Get("A/B"));
  (*w)->Destroy(&Get("A")->gameObject());
  EXPECT_TRUE(b);  // still there until the end of the frame
  Get("A")->logUpdates = Get("A/B")->logUpdates = false;
  w->Step();
  EXPECT_EQ(g_events, (std::vector<std::string>{"A.OnDisable", "B.OnDisable", "A.OnDestroy", "B.OnDestroy"}));
  EXPECT_FALSE(b);
}

TEST_F(LifecycleTest, InactiveObjectWakesWhenActivatedAndStopsItsRoutinesWhenDeactivated) {
  Recorder* a = Get("A");
  a->logUpdates = Get("A/B")->logUpdates = false;
  w->Step();
  g_events.clear();
  Recorder* c = Get("A/C");
  c->logUpdates = false;
  c->gameObject().SetActive(true);
  EXPECT_EQ(g_events, (std::vector<std::string>{"C.Awake", "C.OnEnable"}));
  g_events.clear();
  a->StartRoutine(a->Count(5, 0.1f));
  EXPECT_EQ(g_events, (std::vector<std::string>{"A.step0"}));  // the first step runs at once
  w->StepSeconds(0.11);
  EXPECT_EQ(g_events.back(), "A.step1");
  a->gameObject().SetActive(false);
  w->StepSeconds(1.0);
  // Deactivating ended the routine: no further steps, no "done".
  EXPECT_EQ(g_events.back(), "C.OnDisable");
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "A.step2"), 0);
}

TEST_F(LifecycleTest, RoutineWaitsAreMeasuredInGameTime) {
  Recorder* a = Get("A");
  a->logUpdates = Get("A/B")->logUpdates = false;
  w->Step();
  g_events.clear();
  a->StartRoutine(a->Count(2, 0.5f));
  double started = (*w)->time();
  w->StepUntil(started + 0.49);
  EXPECT_EQ(g_events.size(), 1u);
  w->StepUntil(started + 0.5);
  EXPECT_EQ(g_events.back(), "A.step1");
  w->StepUntil(started + 1.0);
  EXPECT_EQ(g_events.back(), "A.done");
  // Stopping all routines of a behaviour ends them without running further steps.
  a->StartRoutine(a->Count(3, 0.2f));
  a->StopAllRoutines();
  w->StepSeconds(1.0);
  EXPECT_EQ(g_events.back(), "A.step0");
}

TEST_F(LifecycleTest, RoutineThatStopsItsOwnRoutinesFinishesItsStepAndEnds) {
  Recorder* a = Get("A");
  a->logUpdates = Get("A/B")->logUpdates = false;
  w->Step();
  g_events.clear();
  a->StartRoutine(a->Count(3, 0.01f));
  a->StartRoutine(a->StopsItself());
  w->Step(5);
  EXPECT_EQ(g_events, (std::vector<std::string>{"A.step0", "A.before", "A.step1", "A.rest of the step"}));
}

// Its Start wakes the objects it names.
class Waker : public Recorder {
 public:
  static constexpr const char* kClassName = "Waker";
  static void Describe(ClassInfo<Waker>& c) { c.Inherit<Recorder>().Field("wakes", &Waker::wakes); }
  std::vector<Ref<GameObject>> wakes;
  void Start() override {
    Recorder::Start();
    for (auto& go : wakes) go->SetActive(true);
  }
};

TEST(Lifecycle, AStartThatWakesObjectsStartsTheLaterOnesInTheSamePass) {
  ComponentRegistry::Add<Recorder>();
  ComponentRegistry::Add<Waker>();
  test::TempDir dir;
  dir.Write("build.json", R"({"scenes": ["s.json"]})");
  dir.Write("s.json", R"({"name": "S", "objects": [
    {"name": "Early", "active": false, "components": [{"type": "Recorder", "label": "E"}]},
    {"name": "W", "components": [{"type": "Waker", "label": "W", "wakes": ["Early", "Late"]}]},
    {"name": "Late", "active": false, "components": [{"type": "Recorder", "label": "L"}]}]})");
  test::TestWorld w(dir.path);
  ASSERT_TRUE(w.Load(0));
  g_events.clear();
  w.Step();
  // Late comes after the waker in the order and starts in the same pass;
  // Early came before it and starts at the next pass (the next fixed step).
  EXPECT_EQ(g_events, (std::vector<std::string>{"W.Start", "E.Awake", "E.OnEnable", "L.Awake", "L.OnEnable",
                                                "L.Start", "W.Update", "L.Update", "W.LateUpdate", "L.LateUpdate"}));
  g_events.clear();
  w.Step();
  EXPECT_EQ(g_events.front(), "E.Start");
}

// Each frame phase walks only the classes that override its call.
struct Quiet : Component {
  static constexpr const char* kClassName = "Quiet";
};
struct Moving : Component {
  static constexpr const char* kClassName = "Moving";
  void FixedUpdate() override {}
};
struct MovingToo : Moving {
  static constexpr const char* kClassName = "MovingToo";
  void LateUpdate() override {}
};
class Private : public Component {
 public:
  static constexpr const char* kClassName = "Private";

 private:
  void Update() override {}
};

TEST(Lifecycle, ClassesTakePartInThePhasesTheyOverride) {
  const std::vector<std::pair<const ClassInfoBase*, unsigned>> cases = {
      {&InfoOf<Quiet>(), 0u},
      {&InfoOf<Moving>(), kFixedUpdatePhase},
      {&InfoOf<MovingToo>(), kFixedUpdatePhase | kLateUpdatePhase},
      {&InfoOf<Recorder>(), kUpdatePhase | kLateUpdatePhase},
      {&InfoOf<Waker>(), kUpdatePhase | kLateUpdatePhase},
      {&InfoOf<Private>(), kUpdatePhase},  // out of view: counted, to be safe
  };
  for (const auto& [info, phases] : cases) EXPECT_EQ(info->phases, phases) << info->name;
}

TEST(Worlds, TheNewestWorldRunsWhicheverEndsFirst) {
  auto first = std::make_unique<test::TestWorld>();
  auto second = std::make_unique<test::TestWorld>();
  EXPECT_EQ(&World::Current(), second->world.get());
  first.reset();  // the older one ends first
  EXPECT_EQ(&World::Current(), second->world.get());
  second.reset();
  EXPECT_FALSE(World::HasCurrent());
}

TEST_F(LifecycleTest, ScheduledCallsByName) {
  Recorder* a = Get("A");
  a->logUpdates = Get("A/B")->logUpdates = false;
  w->Step();
  g_events.clear();
  double t0 = (*w)->time();
  a->Invoke("Ping", 0.5f);
  a->InvokeRepeating("Ping", 1.0f, 0.25f);
  w->StepUntil(t0 + 0.45);
  EXPECT_TRUE(g_events.empty());
  w->StepUntil(t0 + 0.5);
  EXPECT_EQ(g_events.size(), 1u);
  w->StepUntil(t0 + 1.5);  // repeating at 1.0, 1.25, 1.5
  EXPECT_EQ(g_events.size(), 4u);
  EXPECT_TRUE(a->IsInvoking("Ping"));
  a->CancelInvoke("Ping");
  EXPECT_FALSE(a->IsInvoking("Ping"));
  w->StepSeconds(1.0);
  EXPECT_EQ(g_events.size(), 4u);
  // An unknown name is a warning, never a crash.
  engine::Log::ClearCaptured();
  a->Invoke("NoSuchOperation", 0);
  w->Step();
  EXPECT_GE(test::TestWorld::CountLog("NoSuchOperation"), 1);
}

TEST_F(LifecycleTest, FindingObjectsAndComponents) {
  GameObject& a = Get("A")->gameObject();
  EXPECT_EQ(a.transform().Find("C")->gameObject().name, "C");  // inactive ones too
  EXPECT_EQ(a.transform().GetChild(1)->gameObject().name, "C");
  EXPECT_EQ(a.transform().GetChild(2), nullptr);
  EXPECT_EQ(a.GetComponentsInChildren<Recorder>().size(), 2u);
  EXPECT_EQ(a.GetComponentsInChildren<Recorder>(true).size(), 3u);
  EXPECT_EQ((*w)->FindObjectsOfType<Recorder>().size(), 2u);
  EXPECT_NE(Get("A")->GetInstanceID(), Get("A/B")->GetInstanceID());
  a.transform().localPosition = Vec3(1, 2, 3);
  a.transform().localScale = Vec3(2);
  Transform& b = *a.transform().Find("B");
  b.localPosition = Vec3(1, 0, 0);
  EXPECT_NEAR(b.position().x, 3, 1e-5);
  b.SetPosition(Vec3(0, 0, 0));
  EXPECT_NEAR(b.localPosition.x, -0.5f, 1e-5);
}

// Whether an object is active is asked of every component each frame and
// kept between changes: every change above an object (switching an
// ancestor, moving it to another parent, its own flag from the file) shows
// at once, however often it was asked before.
TEST_F(LifecycleTest, BeingActiveFollowsEveryChangeAboveAnObject) {
  GameObject& a = Get("A")->gameObject();
  GameObject& b = a.transform().Find("B")->gameObject();
  GameObject& c = a.transform().Find("C")->gameObject();
  GameObject& d = *(*w)->CreateObject("D");
  struct Step {
    const char* what;
    std::function<void()> change;
    bool a, b, c, d;
  };
  const Step steps[] = {
      {"as loaded", [] {}, true, true, false, true},
      {"A off", [&] { a.SetActive(false); }, false, false, false, true},
      {"A on", [&] { a.SetActive(true); }, true, true, false, true},
      {"D under C", [&] { d.transform().SetParent(&c.transform()); }, true, true, false, false},
      {"C on", [&] { c.SetActive(true); }, true, true, true, true},
      {"A off again", [&] { a.SetActive(false); }, false, false, false, false},
      {"D to the root", [&] { d.transform().SetParent(nullptr); }, false, false, false, true},
      {"B under D", [&] { b.transform().SetParent(&d.transform()); }, false, true, false, true},
      {"D off", [&] { d.SetActive(false); }, false, false, false, false},
  };
  for (const Step& s : steps) {
    s.change();
    for (int asked = 0; asked < 2; ++asked) {
      EXPECT_EQ(a.activeInHierarchy(), s.a) << s.what;
      EXPECT_EQ(b.activeInHierarchy(), s.b) << s.what;
      EXPECT_EQ(c.activeInHierarchy(), s.c) << s.what;
      EXPECT_EQ(d.activeInHierarchy(), s.d) << s.what;
    }
  }
}

// A component woken but kept from its first frame (switched off, its object
// or a parent switched off, moved under an object switched off) starts in the
// first frame after it may, however many frames it waited, and only once.
TEST_F(LifecycleTest, AWaitingComponentStartsOnceItMay) {
  struct Case {
    const char* what;
    std::function<void(GameObject& holder, GameObject& parent, Recorder& r)> holdBack, release;
  };
  GameObject& off = Get("A/C")->gameObject();  // switched off in the scene
  const Case cases[] = {
      {"switched off", [](GameObject&, GameObject&, Recorder& r) { r.SetEnabled(false); },
       [](GameObject&, GameObject&, Recorder& r) { r.SetEnabled(true); }},
      {"its object off", [](GameObject& g, GameObject&, Recorder&) { g.SetActive(false); },
       [](GameObject& g, GameObject&, Recorder&) { g.SetActive(true); }},
      {"its parent off", [](GameObject&, GameObject& p, Recorder&) { p.SetActive(false); },
       [](GameObject&, GameObject& p, Recorder&) { p.SetActive(true); }},
      {"moved under an object off", [&](GameObject& g, GameObject&, Recorder&) { g.transform().SetParent(&off.transform()); },
       [](GameObject& g, GameObject& p, Recorder&) { g.transform().SetParent(&p.transform()); }},
  };
  for (const Case& c : cases) {
    GameObject& parent = *(*w)->CreateObject("Parent");
    GameObject& holder = *(*w)->CreateObject("Holder", &parent.transform());
    auto* r = holder.AddComponent<Recorder>();
    r->label = "W";
    r->logUpdates = false;
    c.holdBack(holder, parent, *r);
    for (int frame = 0; frame < 3; ++frame) w->Step();
    g_events.clear();
    c.release(holder, parent, *r);
    w->Step();
    w->Step();
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "W.Start"), 1) << c.what;
    (*w)->Destroy(&parent);
    w->Step();
  }
}

// The world's lists by class keep the order components were made in when
// some go from the middle, the front and the end.
TEST_F(LifecycleTest, FindingComponentsAfterSomeAreDestroyed) {
  Get("A")->logUpdates = Get("A/B")->logUpdates = false;
  std::vector<Recorder*> made;
  for (int i = 0; i < 12; ++i) {
    std::string name = "R";  // appended: GCC 12 warns falsely (-Wrestrict) on "R" + to_string(i)
    name += std::to_string(i);
    made.push_back((*w)->CreateObject(name)->AddComponent<Recorder>());
    made.back()->logUpdates = false;
  }
  std::vector<Recorder*> kept{Get("A/B")};
  for (int i = 0; i < 12; ++i)
    if (i % 3 == 1) kept.push_back(made[size_t(i)]);
    else (*w)->Destroy(&made[size_t(i)]->gameObject());
  (*w)->Destroy(Get("A"));
  w->Step();
  EXPECT_EQ((*w)->FindObjectsOfType<Recorder>(), kept);
  const auto& all = (*w)->components();
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](const Component* x, const Component* y) {
    return x->CreationOrder() < y->CreationOrder();
  }));
  EXPECT_EQ(std::count(all.begin(), all.end(), nullptr), 0);
}

TEST_F(LifecycleTest, DelayedDestroyAndSceneChange) {
  Get("A")->logUpdates = Get("A/B")->logUpdates = false;
  w->Step();
  Ref<GameObject> b(&Get("A/B")->gameObject());
  (*w)->Destroy(b.Get(), 0.5f);
  w->StepSeconds(0.45);
  EXPECT_TRUE(b);
  w->StepSeconds(0.1);
  EXPECT_FALSE(b);
  // A survivor keeps living across a scene change; the rest goes.
  Ref<Recorder> a(Get("A"));
  GameObject* keep = (*w)->CreateObject("Keep");
  Ref<GameObject> keepRef(keep);
  (*w)->DontDestroyOnLoad(*keep);
  (*w)->LoadScene(1);
  w->Step();
  EXPECT_EQ((*w)->ActiveBuildIndex(), 1);
  EXPECT_FALSE(a);
  EXPECT_TRUE(keepRef);
  EXPECT_NE((*w)->ActiveScene()->Find("A"), nullptr);
}

TEST_F(LifecycleTest, BackgroundLoadSwitchesAtTheEndOfTheNextFrame) {
  auto load = (*w)->LoadSceneAsync(1);
  EXPECT_FALSE(load->isDone);
  w->Step();
  EXPECT_TRUE(load->isDone);
  EXPECT_EQ((*w)->ActiveBuildIndex(), 1);
  auto bad = (*w)->LoadSceneAsync(7);
  EXPECT_TRUE(bad->isDone);
  EXPECT_TRUE(bad->failed);
  EXPECT_EQ((*w)->ActiveBuildIndex(), 1);
}

}  // namespace
