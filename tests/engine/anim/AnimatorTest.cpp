// The character animator: parameters and transitions, clip events, curves,
// restarts, the controller file's checks, the arm's IK, and the streamer's
// own controller walked through its meals.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>

#include "TestWorld.h"
#include "app/Simulator.h"
#include "engine/anim/Animator.h"
#include "engine/render/MeshRenderer.h"
#include "game/eater/PlayerControllerV2.h"

using namespace engine;

namespace {

// Shared log of what the clip events called, in the order they fired. AnimProbe adds
// "Operation@State" entries, RecordingStreamer adds bare operation names. It lives outside the
// worlds, so it survives a restart of the character and has to be cleared by whoever starts a new
// world or wants to look at only part of a run.
std::vector<std::string> g_calls;
// Where the test character's hand was at the last "Tick" event.
Vec3 g_handAtTick{0};

// Takes the test clips' events and records "Operation@State".
class AnimProbe : public Component {
 public:
  static constexpr const char* kClassName = "AnimProbe";
  // The names given here are what a clip event such as "AnimProbe.Begin" is matched against, so an
  // operation used in kClips has to be listed here as well as written as a method.
  static void Describe(ClassInfo<AnimProbe>& c) {
    c.Call("Begin", &AnimProbe::Begin).Call("Middle", &AnimProbe::Middle).Call("End", &AnimProbe::End)
        .Call("Tick", &AnimProbe::Tick).Call("FireGo", &AnimProbe::FireGo).Call("Restart", &AnimProbe::Restart)
        .Call("Disable", &AnimProbe::Disable);
  }
  void Begin() { Record("Begin"); }
  void Middle() { Record("Middle"); }
  void End() { Record("End"); }
  // Stores the world position of the hand at the moment the event fires, which
  // ClipEventsSeeTheHandWhereTheReachLastPutIt compares with the goal. Without an arm below the
  // character the old value stays, and the call is still recorded.
  void Tick() {
    Record("Tick");
    if (Transform* hand = transform().Find("Shoulder/Elbow/Hand")) g_handAtTick = hand->position();
  }
  // Sets a trigger from inside the animator's own step, while the events of that moment are still
  // being handed out.
  void FireGo() {
    Record("FireGo");
    GetComponent<Animator>()->SetTrigger("Go");
  }
  // The character switched off and on from inside its own clip.
  void Restart() {
    // Recorded before the switch, because afterwards the animator is back in its default state and
    // the entry would read "Restart@Idle" instead of "Restart@Restart".
    Record("Restart");
    gameObject().SetActive(false);
    gameObject().SetActive(true);
  }
  void Disable() {
    Record("Disable");
    GetComponent<Animator>()->SetEnabled(false);
  }

 private:
  // The state name is read at the moment of the call, so an entry also proves when the event
  // fired: "End@A" can only appear if A had not been left yet.
  void Record(const std::string& op) { g_calls.push_back(op + "@" + GetComponent<Animator>()->CurrentStateName()); }
};

// Sets the right-hand goal during the IK pass, as the game's hand reach does.
class ReachProbe : public Component, public IKListener {
 public:
  static constexpr const char* kClassName = "ReachProbe";
  // A point in world space; a test that thinks in the character's space has to convert it with
  // TransformPoint first.
  Vec3 goal{0, 0, 0};
  Quat goalRotation{1, 0, 0, 0};
  // Both weights start at 0, so adding the probe changes nothing about the pose until a test
  // raises one of them.
  float positionWeight = 0;
  float rotationWeight = 0;
  int calls = 0;
  // Starts at -1, which is no layer, so finding 0 here later shows that the IK pass really called
  // the probe.
  int lastLayer = -1;
  // Hands over the whole request, goal and weights, on every pass. A goal counts for a single
  // frame, so setting it once and relying on it afterwards would let the arm fall back to the
  // clip's pose.
  void OnAnimatorIK(int layer) override {
    ++calls;
    lastLayer = layer;
    auto* a = GetComponent<Animator>();
    a->SetIKPosition(goal);
    a->SetIKRotation(goalRotation);
    a->SetIKPositionWeight(positionWeight);
    a->SetIKRotationWeight(rotationWeight);
  }
};

// The character of the small tests: an arm (shoulder at 0.2, 1.4, 0; bones
// 0.3 and 0.25 long, hanging down) and a face with blend shapes.
const char* kScene = R"({"name": "S", "objects": [
  {"name": "Char", "components": [
     {"type": "AnimProbe"},
     {"type": "Animator", "controllerFile": "c.controller.json", "upperArm": "Char/Shoulder",
      "lowerArm": "Char/Shoulder/Elbow", "hand": "Char/Shoulder/Elbow/Hand"}],
   "children": [
     {"name": "Shoulder", "position": [0.2, 1.4, 0], "children": [
       {"name": "Elbow", "position": [0, -0.3, 0], "children": [{"name": "Hand", "position": [0, -0.25, 0]}]}]},
     {"name": "Face"}]}]})";

// One parameter of each type, and a second trigger so that two can be pending at once. Nothing
// gives them a starting value, so the tests begin with false, 0 and 0.0.
const char* kParameters = R"([
  {"name": "Go", "type": "trigger"}, {"name": "Other", "type": "trigger"}, {"name": "Flag", "type": "bool"},
  {"name": "Kind", "type": "int"}, {"name": "W", "type": "float"}])";

// B, C, D and E share one clip on purpose: they differ in name only, so the current state's name
// tells which transition was taken. Idle is the default state and its clip loops.
const char* kStates = R"([
  {"name": "Idle", "clip": "idle.json"}, {"name": "A", "clip": "a.json"}, {"name": "B", "clip": "b.json"},
  {"name": "C", "clip": "b.json"}, {"name": "D", "clip": "b.json"}, {"name": "E", "clip": "b.json"},
  {"name": "Loop", "clip": "loop.json"}, {"name": "Fire", "clip": "fire.json"},
  {"name": "Restart", "clip": "restart.json"}, {"name": "Disable", "clip": "disable.json"}])";

// Each clip is built for a question. a.json lists its events out of time order, although they must
// fire as Begin, Middle, End. The fire, restart and disable clips put a second event at the same
// 0.2 s, to show what becomes of the rest of a moment once the first event has changed something.
// b.json raises W from 0 to 1 and a blend shape from 0 to 100 over 0.5 s.
const std::map<std::string, std::string> kClips = {
    {"idle.json", R"({"name": "Idle", "length": 1, "loop": true,
       "events": [{"time": 0, "call": "AnimProbe.Begin"}, {"time": 0.5, "call": "AnimProbe.Tick"}]})"},
    {"a.json", R"({"name": "A", "length": 1, "events": [{"time": 1, "call": "AnimProbe.End"},
       {"time": 0, "call": "AnimProbe.Begin"}, {"time": 0.5, "call": "AnimProbe.Middle"}]})"},
    {"b.json", R"({"name": "B", "length": 0.5, "tracks": [
       {"property": "param:W", "keys": [[0, 0], [0.5, 1]]},
       {"path": "Face", "property": "blendShape:3", "keys": [[0, 0], [0.5, 100]]}]})"},
    {"loop.json", R"({"name": "Loop", "length": 0.5, "loop": true, "events": [{"time": 0.25, "call": "AnimProbe.Tick"}]})"},
    {"fire.json", R"({"name": "Fire", "length": 0.5, "events": [{"time": 0.2, "call": "AnimProbe.FireGo"},
       {"time": 0.2, "call": "AnimProbe.Middle"}]})"},
    {"restart.json", R"({"name": "Restart", "length": 0.5, "events": [{"time": 0.2, "call": "AnimProbe.Restart"},
       {"time": 0.2, "call": "AnimProbe.Middle"}]})"},
    {"disable.json", R"({"name": "Disable", "length": 0.5, "events": [{"time": 0.2, "call": "AnimProbe.Disable"},
       {"time": 0.2, "call": "AnimProbe.Middle"}]})"},
};

// Pastes the transitions in as raw JSON, so they must be comma-separated objects without a
// trailing comma. An empty string gives an empty list, which leaves the character in Idle for
// good.
std::string Controller(const std::string& transitions) {
  return std::string(R"({"parameters": )") + kParameters + R"(, "defaultState": "Idle", "states": )" + kStates +
         R"(, "transitions": [)" + transitions + "]}";
}

class AnimatorTest : public ::testing::Test {
 protected:
  // kScene names AnimProbe by its type, so the type has to be registered before a scene is loaded.
  void SetUp() override { ComponentRegistry::Add<AnimProbe>(); }
  // Writes the test clips, the controller and the scene, and loads it.
  void Start(const std::string& transitions) { StartWith(Controller(transitions)); }
  // May be called several times in one test. The files have to be on disk before the world loads
  // them, and root and anim are fetched again at the end because the old ones point into the world
  // that was just destroyed. The log is cleared after that destruction, so nothing recorded on the
  // way out is carried over.
  void StartWith(const std::string& controller) {
    for (const auto& [file, text] : kClips) dir.Write(file, text);
    dir.Write("c.controller.json", controller);
    dir.Write("build.json", R"({"scenes": ["s.json"]})");
    dir.Write("s.json", kScene);
    w.reset();  // one world at a time
    g_calls.clear();
    w = std::make_unique<test::TestWorld>(dir.path);
    ASSERT_TRUE(w->Load(0));
    root = (*w)->ActiveScene()->Find("Char");
    anim = root->GetComponent<Animator>();
  }
  // The path starts below "Char" and must exist, since the result is dereferenced without a check.
  Transform& Bone(const char* path) { return *root->transform().Find(path); }
  // Steps with the given delta until `seconds` have gone by.
  void Play(double seconds, float dt = test::TestWorld::kDt) {
    // Runs whole frames only, so it can overshoot: Play(3, 2.5f) makes two steps and 5 s go by.
    // The small slack keeps rounding in the summed delta from adding one frame too many when the
    // time is a multiple of dt.
    for (double t = 0; t < seconds - 1e-6; t += dt) w->Step(1, dt);
  }

  // Declared before the world, so it is destroyed after it: members go in reverse order, and the
  // folder outlives the world that was loaded from it.
  test::TempDir dir;
  std::unique_ptr<test::TestWorld> w;
  // Owned by the world; both pointers are valid only until the next Start or StartWith.
  GameObject* root = nullptr;
  Animator* anim = nullptr;
};

// ---- parameters and transitions ----

TEST_F(AnimatorTest, ParametersChooseTheTransitionInFileOrder) {
  // Order matters here, since the first transition whose conditions all hold is taken. With Flag
  // true and Kind 7, A lacks its trigger, B fails on "notEquals 7", C wants 2, and D takes it
  // because 7 is above 5. The comparisons are strict: W at exactly 0.5 does not satisfy "greater
  // 0.5", so Idle stays.
  const std::string transitions = R"(
    {"from": "Idle", "to": "A", "conditions": [{"param": "Go"}]},
    {"from": "Idle", "to": "B", "conditions": [{"param": "Flag", "is": true}, {"param": "Kind", "notEquals": 7}]},
    {"from": "Idle", "to": "C", "conditions": [{"param": "Kind", "equals": 2}]},
    {"from": "Idle", "to": "D", "conditions": [{"param": "Kind", "greater": 5}]},
    {"from": "Idle", "to": "E", "conditions": [{"param": "Kind", "less": 0}, {"param": "W", "less": -1}]},
    {"from": "Idle", "to": "Loop", "conditions": [{"param": "W", "greater": 0.5}, {"param": "Flag", "is": false}]})";
  struct Case {
    const char* what;
    std::function<void(Animator&)> set;
    const char* expected;
  };
  const Case cases[] = {
      {"nothing set", [](Animator&) {}, "Idle"},
      {"trigger", [](Animator& a) { a.SetTrigger("Go"); }, "A"},
      {"earlier transition wins", [](Animator& a) { a.SetTrigger("Go"); a.SetBool("Flag", true); }, "A"},
      {"bool and int not equal", [](Animator& a) { a.SetBool("Flag", true); }, "B"},
      {"one condition fails: the next transition", [](Animator& a) { a.SetBool("Flag", true); a.SetInteger("Kind", 7); }, "D"},
      {"int equals", [](Animator& a) { a.SetInteger("Kind", 2); }, "C"},
      {"int between the tests", [](Animator& a) { a.SetInteger("Kind", 4); }, "Idle"},
      {"int less and float less", [](Animator& a) { a.SetInteger("Kind", -1); a.SetFloat("W", -2); }, "E"},
      {"only one of two", [](Animator& a) { a.SetInteger("Kind", -1); }, "Idle"},
      {"float greater and bool false", [](Animator& a) { a.SetFloat("W", 0.75f); }, "Loop"},
      {"float not above", [](Animator& a) { a.SetFloat("W", 0.5f); }, "Idle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new world for each case puts every parameter back to its starting value; otherwise the
    // Flag or Kind of one case would decide the next.
    Start(transitions);
    w->Step();
    c.set(*anim);
    w->Step();
    EXPECT_EQ(anim->CurrentStateName(0), c.expected);
    EXPECT_TRUE(anim->IsInState(c.expected));
  }
}

TEST_F(AnimatorTest, TriggerStaysSetUntilATransitionTakesItAndIsTakenOnce) {
  Start(R"({"from": "Idle", "to": "A", "conditions": [{"param": "Go"}]}, {"from": "A", "to": "Idle", "exitTime": 1})");
  // A's clip has its Begin event at time 0, so each "Begin@A" stands for one entry into A.
  auto entriesOfA = [] { return std::count(g_calls.begin(), g_calls.end(), "Begin@A"); };
  anim->SetTrigger("Go");
  w->Step();
  EXPECT_EQ(anim->CurrentStateName(), "A");
  // Set again in A, where nothing takes it: it waits for Idle, which goes
  // straight back to A in the frame A ends.
  Play(0.5);
  anim->SetTrigger("Go");
  Play(0.55);
  EXPECT_EQ(anim->CurrentStateName(), "A");
  // A small state time is what shows a fresh entry: the first pass through A would be just over 1
  // s old by now.
  EXPECT_LT(anim->stateTime(), 0.1f);
  EXPECT_EQ(entriesOfA(), 2);
  // Taken once: after A, Idle stays.
  Play(3);
  // Three seconds are enough for A to end and for any leftover trigger to send Idle back to it, so
  // staying in Idle shows that the second trigger was used up.
  EXPECT_EQ(anim->CurrentStateName(), "Idle");
  EXPECT_EQ(entriesOfA(), 2);
  // A trigger reset before anything takes it is gone.
  anim->SetTrigger("Go");
  anim->ResetTrigger("Go");
  Play(1);
  EXPECT_EQ(entriesOfA(), 2);
}

TEST_F(AnimatorTest, ExitTimeWaitsForTheClipAndHandsOnTheRestOfTheFrame) {
  // Exit times are counted in clip lengths, not seconds. A lasts 1 s, so 1 means 1 s; B lasts 0.5
  // s, so 0.5 means 0.25 s.
  Start(R"({"from": "Idle", "to": "A", "conditions": [{"param": "Go"}]},
           {"from": "Idle", "to": "Loop", "conditions": [{"param": "Other"}]},
           {"from": "A", "to": "B", "exitTime": 1},
           {"from": "B", "to": "C", "exitTime": 0.5, "conditions": [{"param": "Flag", "is": true}]},
           {"from": "Loop", "to": "Idle", "exitTime": 2})");
  anim->SetTrigger("Go");
  // Frames of 0.3 s: A plays 0.3, 0.6, 0.9, then 1.2 leaves it with 0.2 s
  // already played in B.
  w->Step(3, 0.3f);
  EXPECT_EQ(anim->CurrentStateName(), "A");
  w->Step(1, 0.3f);
  EXPECT_EQ(anim->CurrentStateName(), "B");
  // Any played time beyond the exit belongs to the next state: 4 frames of 0.3 s make 1.2 s, A
  // uses 1.0 of it and B starts at 0.2. Dropping the rest would make the animation's length depend
  // on the frame rate.
  EXPECT_NEAR(anim->stateTime(), 0.2f, 1e-4f);
  // An exit time with a condition: the condition alone is not enough
  // before the exit time, and the exit time alone is not enough after it.
  anim->SetBool("Flag", true);
  w->Step(1, 0.04f);  // B at 0.24 of 0.25
  EXPECT_EQ(anim->CurrentStateName(), "B");
  anim->SetBool("Flag", false);
  // Takes B from 0.24 s to 0.74 s, past its exit time and past the end of its clip. With Flag
  // false it has to stay there.
  w->Step(5, 0.1f);
  EXPECT_EQ(anim->CurrentStateName(), "B");
  anim->SetBool("Flag", true);
  // The exit time is a lower bound, not a moment that must be hit: long after it has passed, the
  // condition alone lets B go in the next frame.
  w->Step(1, 0.01f);
  EXPECT_EQ(anim->CurrentStateName(), "C");

  // A looping clip's exit time counts loops: twice through 0.5 s.
  Start(R"({"from": "Idle", "to": "Loop", "conditions": [{"param": "Other"}]},
           {"from": "Loop", "to": "Idle", "exitTime": 2})");
  anim->SetTrigger("Other");
  // Two loops of 0.5 s end at 1.0 s, so the state is checked just before that, at about 0.95 s,
  // and just after it, at about 1.05 s.
  Play(0.95);
  EXPECT_EQ(anim->CurrentStateName(), "Loop");
  Play(0.1);
  EXPECT_EQ(anim->CurrentStateName(), "Idle");
}

TEST_F(AnimatorTest, AnyTransitionsComeFirstAndNeverRestartTheirOwnTarget) {
  // Both of the first two transitions want "Other", and the one from Idle stands first in the
  // file. Ending up in B shows that "any" is looked at before the state's own list.
  Start(R"({"from": "Idle", "to": "A", "conditions": [{"param": "Other"}]},
           {"from": "any", "to": "B", "conditions": [{"param": "Other"}]},
           {"from": "any", "to": "C", "conditions": [{"param": "Flag", "is": true}]})");
  anim->SetTrigger("Other");
  w->Step();
  EXPECT_EQ(anim->CurrentStateName(), "B");
  // Flag stays true while C plays, so the "any" transition to C remains satisfied in every later
  // frame. If it could lead into the state it is already in, C would start over each frame and its
  // time would never grow.
  anim->SetBool("Flag", true);
  Play(1);
  EXPECT_EQ(anim->CurrentStateName(), "C");
  EXPECT_GT(anim->stateTime(), 0.9f);  // entered once, then left alone
}

TEST_F(AnimatorTest, StateNotInterruptibleFinishesItsClipFirst) {
  // "interruptible" is written on the transition but protects the state it leads to: once entered
  // this way, A cannot be cut short even by an "any" transition.
  Start(R"({"from": "any", "to": "A", "conditions": [{"param": "Go"}], "interruptible": false},
           {"from": "any", "to": "B", "conditions": [{"param": "Other"}]})");
  anim->SetTrigger("Go");
  w->Step();
  // Set while A is protected, so nothing can take it yet. It stays pending and is used once A's 1
  // s clip is over, somewhere between the two checks at roughly 0.9 s and 1.1 s.
  anim->SetTrigger("Other");
  Play(0.9);
  EXPECT_EQ(anim->CurrentStateName(), "A");
  Play(0.2);
  EXPECT_EQ(anim->CurrentStateName(), "B");
}

// ---- clip events ----

TEST_F(AnimatorTest, EventsFireOncePerPassWhateverTheFrameLength) {
  // The lengths run from many frames per clip to one frame longer than a whole clip. At 2.5 s a
  // single step enters A, passes its events at 0, 0.5 and 1, and goes on into B with the 1.5 s
  // left over, and still each event must come once and in time order.
  for (float dt : {1.0f / 60, 0.1f, 0.25f, 0.3f, 1.0f, 2.5f}) {
    SCOPED_TRACE(dt);
    Start(R"({"from": "Idle", "to": "A", "conditions": [{"param": "Go"}]}, {"from": "A", "to": "B", "exitTime": 1})");
    // A very short first step: it fires Idle's event at 0 but stays well before the one at 0.5.
    w->Step(1, 0.01f);
    EXPECT_EQ(g_calls, std::vector<std::string>{"Begin@Idle"});  // the default state's start
    g_calls.clear();
    anim->SetTrigger("Go");
    Play(3, dt);
    // The event at the very end fires before A is left at its end.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Begin@A", "Middle@A", "End@A"}));
    EXPECT_EQ(anim->CurrentStateName(), "B");
  }
}

TEST_F(AnimatorTest, LoopingClipFiresItsEventsEveryLoop) {
  // At 1.6 s a frame covers more than one loop. The first of its two frames has to give Begin at
  // 0, Tick at 0.5, Begin at 1 and Tick at 1.5; the second gives Begin at 2, Tick at 2.5 and Begin
  // at 3. Stopping at 3.2 s keeps clear of the next tick at 3.5.
  for (float dt : {1.0f / 60, 0.1f, 0.4f, 1.6f}) {
    SCOPED_TRACE(dt);
    Start("");
    Play(3.2, dt);  // loops start at 0, 1, 2, 3; ticks at 0.5, 1.5, 2.5
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "Begin@Idle"), 4);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "Tick@Idle"), 3);
  }
}

TEST_F(AnimatorTest, EventThatFiresATriggerSwitchesStateInTheSameFrame) {
  Start(R"({"from": "Idle", "to": "Fire", "conditions": [{"param": "Other"}]},
           {"from": "Fire", "to": "A", "conditions": [{"param": "Go"}]})");
  anim->SetTrigger("Other");
  // Enters Fire and plays it to 0.1 s, short of its events, so that the next step alone crosses
  // 0.2 s.
  w->Step(1, 0.1f);
  g_calls.clear();
  w->Step(1, 0.15f);  // passes 0.2
  // The events of the moment all fire, then the trigger is taken.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"FireGo@Fire", "Middle@Fire", "Begin@A"}));
  EXPECT_EQ(anim->CurrentStateName(), "A");
}

TEST_F(AnimatorTest, EventThatSwitchesTheCharacterOffAndOnRestartsItSafely) {
  Start(R"({"from": "Idle", "to": "Restart", "conditions": [{"param": "Other"}]},
           {"from": "Idle", "to": "Disable", "conditions": [{"param": "Go"}]})");
  anim->SetTrigger("Other");
  w->Step(1, 0.1f);
  g_calls.clear();
  w->Step(1, 0.15f);
  // The step that fired the event stops there: the rest of the moment's
  // events belong to a state that is no longer playing.
  EXPECT_EQ(g_calls, std::vector<std::string>{"Restart@Restart"});
  // "Other" was used up on the way into the Restart state, so the restarted animator has no reason
  // to go there again.
  EXPECT_EQ(anim->CurrentStateName(), "Idle");
  // Switching on puts the animator into Idle but fires nothing by itself; Idle's event at 0 comes
  // with the next step.
  w->Step();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"Restart@Restart", "Begin@Idle"}));

  // Switching the animator off from its own clip: nothing more plays.
  anim->SetTrigger("Go");
  w->Step(1, 0.1f);
  g_calls.clear();
  // Long enough to show both halves of the rule: the second event of that same moment is dropped,
  // and no later frame plays anything either.
  Play(1);
  EXPECT_EQ(g_calls, std::vector<std::string>{"Disable@Disable"});
}

// ---- restarts, curves, names ----

TEST_F(AnimatorTest, SwitchingOffAndOnRestartsAtTheDefaultStateKeepingParameters) {
  // No transition uses "Other", Kind or W, and Flag is free too, so the values set below can only
  // change if the restart itself touches them.
  Start(R"({"from": "Idle", "to": "A", "conditions": [{"param": "Go"}]})");
  anim->SetTrigger("Go");
  w->Step();
  ASSERT_EQ(anim->CurrentStateName(), "A");
  anim->SetBool("Flag", true);
  anim->SetInteger("Kind", 3);
  anim->SetFloat("W", 0.25f);
  anim->SetTrigger("Other");
  root->SetActive(false);
  w->Step();
  root->SetActive(true);
  // Checked before any step: the default state is in place as soon as the object is active again,
  // not one frame later.
  EXPECT_EQ(anim->CurrentStateName(), "Idle");
  EXPECT_EQ(anim->stateTime(), 0.f);
  EXPECT_TRUE(anim->GetBool("Flag"));
  EXPECT_EQ(anim->GetInteger("Kind"), 3);
  // Exact comparison is fine here: 0.25 has an exact float value and Idle's clip has no curve on
  // W, so nothing computes with it.
  EXPECT_EQ(anim->GetFloat("W"), 0.25f);
  g_calls.clear();
  w->Step();
  EXPECT_EQ(g_calls, std::vector<std::string>{"Begin@Idle"});
}

TEST_F(AnimatorTest, CurvesDriveFloatParametersAndBlendShapes) {
  Start(R"({"from": "Idle", "to": "B", "conditions": [{"param": "Go"}]})");
  // kScene leaves Face without a mesh, so one is added after loading; the animator has to find a
  // mesh that arrives late.
  auto* face = root->transform().Find("Face")->gameObject().AddComponent<SkinnedMesh>();
  anim->SetTrigger("Go");
  // Half way through B's 0.5 s clip, so each curve is half way between its keys: 0.5 for W and 50
  // for the blend shape.
  w->Step(1, 0.25f);
  EXPECT_NEAR(anim->GetFloat("W"), 0.5f, 1e-4f);
  EXPECT_NEAR(face->GetBlendShapeWeight(3), 50.f, 1e-2f);
  // Now 0.75 s into a 0.5 s clip that does not loop: the curves hold their last key instead of
  // running on or starting over.
  w->Step(1, 0.5f);
  EXPECT_NEAR(anim->GetFloat("W"), 1.f, 1e-6f);
  EXPECT_NEAR(face->GetBlendShapeWeight(3), 100.f, 1e-4f);
}

TEST_F(AnimatorTest, UnknownOrMistypedParameterWarnsOncePerName) {
  Start("");
  // Drops whatever the start logged, so the total of 3 at the end counts only the calls made
  // below.
  Log::ClearCaptured();
  anim->SetBool("Nope", true);
  anim->SetBool("Nope", false);
  // Reading an unknown parameter gives false and adds no second warning, as "Nope" has been
  // reported already.
  EXPECT_FALSE(anim->GetBool("Nope"));
  anim->SetFloat("Kind", 2);  // an int
  anim->SetFloat("Kind", 3);
  anim->SetTrigger("Flag");  // a bool
  w->Step();
  // A setter of the wrong type warns and leaves the value alone; 2 and 3 are not converted into
  // the int.
  EXPECT_EQ(anim->GetInteger("Kind"), 0);
  EXPECT_EQ(test::TestWorld::CountLog("Animator: no parameter \"Nope\""), 1);
  EXPECT_EQ(test::TestWorld::CountLog("Animator: \"Kind\" is an int, not a float"), 1);
  EXPECT_EQ(test::TestWorld::CountLog("Animator: \"Flag\" is a bool, not a trigger"), 1);
  EXPECT_EQ(Log::CountWarnings(), 3);
}

// ---- malformed controller files ----

struct BadController {
  const char* what;
  std::string controller;
  const char* expected;  // part of the error, after the file name
};

const char* kGoodStates = R"([{"name": "Idle", "clip": "idle.json"}, {"name": "A", "clip": "a.json"}])";

// Like Controller, but with the states chosen by the caller. `extra` is pasted in after the
// transitions list, so it has to begin with its own comma.
std::string With(const std::string& states, const std::string& transitions, const std::string& extra = "") {
  return std::string(R"({"parameters": )") + kParameters + R"(, "defaultState": "Idle", "states": )" + states +
         R"(, "transitions": [)" + transitions + "]" + extra + "}";
}

class MalformedController : public AnimatorTest, public ::testing::WithParamInterface<BadController> {};

TEST_P(MalformedController, IsRefusedNamingTheFileAndTheField) {
  const BadController& c = GetParam();
  // These clips are written for every case, but only the cases that name one in their states make
  // the animator read it. Each is broken in its own way: bad.json has no length, curve.json puts a
  // curve on a bool, shape.json asks for blend shape 40, and late.json has an event at 2 s in a 1
  // s clip.
  dir.Write("bad.json", R"({"name": "Bad", "tracks": []})");
  dir.Write("curve.json", R"({"name": "Curve", "length": 1, "tracks": [{"property": "param:Flag", "keys": [[0, 1]]}]})");
  dir.Write("shape.json", R"({"name": "Shape", "length": 1, "tracks": [{"property": "blendShape:40", "keys": [[0, 1]]}]})");
  dir.Write("late.json", R"({"name": "Late", "length": 1, "events": [{"time": 2, "call": "AnimProbe.End"}]})");
  // The scene itself must still load: a refused controller leaves an animator without states, not
  // a failed scene, and StartWith asserts just that.
  StartWith(c.controller);
  const std::string expected = "c.controller.json: " + std::string(c.expected);
  // Exactly one line, so a refusal that is logged twice fails as well as one that is not logged.
  EXPECT_EQ(test::TestWorld::CountLog(expected), 1) << "no error mentioning: " << expected;
  std::string error;
  // Loading again by hand must fail with the same text, this time handed to the caller in `error`.
  EXPECT_FALSE(anim->LoadController(error));
  EXPECT_NE(error.find(expected), std::string::npos) << error;
  // The animator stays still and quiet.
  anim->SetTrigger("Go");
  w->Step(10);
  // An empty name means that no state is playing, not even the default state of a file that was
  // refused for something further down.
  EXPECT_EQ(anim->CurrentStateName(), "");
  EXPECT_TRUE(g_calls.empty());
  // The scene checker reports the same problem.
  std::ostringstream out;
  EXPECT_NE(app::CheckScenes(dir.path, out), 0);
  EXPECT_NE(out.str().find("Char: Animator.controllerFile: "), std::string::npos) << out.str();
  EXPECT_NE(out.str().find(expected), std::string::npos) << out.str();
}

// Each entry breaks one thing, and the expected text names the field by its path in the file.
// Indices in these paths count from 0, so a name used twice is reported at states[1], the second
// of the two. Entries that need the parameters or states left out write the whole file themselves
// instead of using With.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedController,
    ::testing::Values(
        BadController{"not JSON", "{\"states\": [", "not valid JSON"},
        BadController{"unknown field", With(kGoodStates, "", R"(, "layers": [])"), "layers: unknown field"},
        BadController{"no states", R"({"defaultState": "Idle", "states": []})", "states: must be a list"},
        BadController{"unknown default state", R"({"defaultState": "Nap", "states": [{"name": "Idle", "clip": "idle.json"}]})",
                      "defaultState: unknown state \"Nap\""},
        BadController{"state declared twice",
                      With(R"([{"name": "Idle", "clip": "idle.json"}, {"name": "Idle", "clip": "a.json"}])", ""),
                      "states[1].name: \"Idle\" is declared twice"},
        BadController{"missing clip file", With(R"([{"name": "Idle", "clip": "nowhere.json"}])", ""),
                      "states[0].clip: "},
        BadController{"malformed clip", With(R"([{"name": "Idle", "clip": "bad.json"}])", ""),
                      "states[0].clip: "},
        BadController{"negative speed", With(R"([{"name": "Idle", "clip": "idle.json", "speed": -1}])", ""),
                      "states[0].speed: must be a number, 0 or more"},
        BadController{"curve on a bool", With(R"([{"name": "Idle", "clip": "curve.json"}])", ""),
                      "states[0].clip (curve.json): tracks[0].property: \"Flag\" is a bool"},
        BadController{"blend shape out of range", With(R"([{"name": "Idle", "clip": "shape.json"}])", ""),
                      "states[0].clip (shape.json): tracks[0].property: \"blendShape:40\""},
        BadController{"event after the clip's end", With(R"([{"name": "Idle", "clip": "late.json"}])", ""),
                      "states[0].clip (late.json): events[0].time"},
        BadController{"unknown parameter type",
                      R"({"parameters": [{"name": "X", "type": "string"}], "defaultState": "Idle", "states": [{"name": "Idle", "clip": "idle.json"}]})",
                      "parameters[0].type"},
        BadController{"transition to an unknown state",
                      With(kGoodStates, R"({"from": "Idle", "to": "Nowhere", "conditions": [{"param": "Go"}]})"),
                      "transitions[0].to: unknown state \"Nowhere\""},
        BadController{"transition from an unknown state",
                      With(kGoodStates, R"({"from": "Nowhere", "to": "A", "conditions": [{"param": "Go"}]})"),
                      "transitions[0].from: unknown state \"Nowhere\""},
        BadController{"unknown parameter in a condition",
                      With(kGoodStates, R"({"from": "Idle", "to": "A", "conditions": [{"param": "Nope"}]})"),
                      "transitions[0].conditions[0].param: unknown parameter \"Nope\""},
        BadController{"bool tested as an int",
                      With(kGoodStates, R"({"from": "Idle", "to": "A", "conditions": [{"param": "Flag", "equals": 1}]})"),
                      "transitions[0].conditions[0].equals: \"Flag\" is a bool"},
        BadController{"trigger with a test",
                      With(kGoodStates, R"({"from": "Idle", "to": "A", "conditions": [{"param": "Go", "is": true}]})"),
                      "transitions[0].conditions[0].is: \"Go\" is a trigger"},
        BadController{"float tested for equality",
                      With(kGoodStates, R"({"from": "Idle", "to": "A", "conditions": [{"param": "W", "equals": 1}]})"),
                      "transitions[0].conditions[0].equals: \"W\" is a float"},
        BadController{"int compared with a fraction",
                      With(kGoodStates, R"({"from": "Idle", "to": "A", "conditions": [{"param": "Kind", "less": 1.5}]})"),
                      "transitions[0].conditions[0].less: must be a whole number"},
        BadController{"transition that would always be taken", With(kGoodStates, R"({"from": "Idle", "to": "A"})"),
                      "transitions[0]: needs conditions or an exitTime"},
        BadController{"misspelt transition field",
                      With(kGoodStates, R"({"from": "Idle", "to": "A", "exitTme": 1})"),
                      "transitions[0].exitTme: unknown field"},
        BadController{"cross-fade of negative length",
                      With(kGoodStates, R"({"from": "Idle", "to": "A", "exitTime": 1, "fade": -0.1})"),
                      "transitions[0].fade: must be seconds from 0 to 2"},
        BadController{"cross-fade that is not a number",
                      With(kGoodStates, R"({"from": "Idle", "to": "A", "exitTime": 1, "fade": "soft"})"),
                      "transitions[0].fade: must be seconds from 0 to 2"}));

TEST_F(AnimatorTest, CheckerFindsArmsThatDoNotHangTogetherAndBonesTheClipsMiss) {
  struct Case {
    const char* what;
    const char* fields;   // the Animator's fields in the scene
    const char* clip;     // the Idle clip
    const char* expected;
  };
  // Has no tracks and no events, so the checker has nothing to say about the clip and the arm's
  // fields are the only possible complaint.
  const char* stillIdle = R"({"name": "Idle", "length": 1, "loop": true})";
  const Case cases[] = {
      {"hand not below the elbow",
       R"("upperArm": "Char/Shoulder", "lowerArm": "Char/Shoulder/Elbow", "hand": "Char/Face")", stillIdle,
       "error: .*Char: Animator.hand: must be an object below lowerArm"},
      {"half an arm", R"("upperArm": "Char/Shoulder")", stillIdle,
       "error: .*Char: Animator.upperArm: the IK arm needs all of upperArm, lowerArm and hand"},
      {"clip animating a missing bone", "",
       R"({"name": "Idle", "length": 1, "tracks": [{"path": "Tail", "property": "localScale", "keys": [[0, 1, 1, 1]]}]})",
       "warning: .*Char: Animator.controllerFile: the clip of state \"Idle\" \\(idle.json\\) animates \"Tail\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A folder of its own for each case, apart from the fixture's: only the checker reads it and
    // no world is started.
    test::TempDir folder;
    folder.Write("build.json", R"({"scenes": ["s.json"]})");
    folder.Write("idle.json", c.clip);
    folder.Write("c.controller.json", R"({"defaultState": "Idle", "states": [{"name": "Idle", "clip": "idle.json"}]})");
    // The comma is added only when there are extra fields; for the case with none it would leave
    // invalid JSON, and the checker would complain about that instead of the missing bone.
    folder.Write("s.json", std::string(R"({"name": "S", "objects": [{"name": "Char", "components": [
      {"type": "Animator", "controllerFile": "c.controller.json")") + (*c.fields ? ", " : "") + c.fields + R"(}],
      "children": [{"name": "Shoulder", "children": [{"name": "Elbow", "children": [{"name": "Hand"}]}]},
                   {"name": "Face"}]}]})");
    std::ostringstream out;
    app::CheckScenes(folder.path, out);
    // In this regular expression "." does not match a line break, so the severity, the object and
    // the message all have to stand in the same line of the report.
    EXPECT_TRUE(std::regex_search(out.str(), std::regex(c.expected))) << out.str();
  }
}

// ---- the IK pass ----

class AnimatorIK : public AnimatorTest {
 protected:
  // Loads the character with no transitions, so it idles, and adds the probe with both weights at
  // 0. The one step that follows leaves the arm hanging as the scene placed it, and that pose is
  // kept as the reference for the tests.
  void SetUp() override {
    AnimatorTest::SetUp();
    Start("");
    reach = root->AddComponent<ReachProbe>();
    w->Step();
    shoulder = Bone("Shoulder").position();
    elbow = Bone("Shoulder/Elbow").position();
    hand = Bone("Shoulder/Elbow/Hand").position();
  }
  // Reads the bone where it is now, unlike the member `elbow`, which keeps the pose from SetUp.
  // The same goes for Hand() and `hand`.
  Vec3 Elbow() { return Bone("Shoulder/Elbow").position(); }
  Vec3 Hand() { return Bone("Shoulder/Elbow/Hand").position(); }
  // A reach may turn the bones but not stretch them; 0.3 and 0.25 are the offsets given in kScene.
  void ExpectBoneLengthsKept() {
    EXPECT_NEAR(glm::length(Elbow() - Bone("Shoulder").position()), 0.3f, 1e-4f);
    EXPECT_NEAR(glm::length(Hand() - Elbow()), 0.25f, 1e-4f);
  }
  ReachProbe* reach = nullptr;
  Vec3 shoulder, elbow, hand;  // the animated pose
};

TEST_F(AnimatorIK, HandReachesAReachableGoalWithTheElbowBentBackAndDown) {
  // The same reach with the character turned round: the elbow still bends
  // away from the goal and down.
  for (float yaw : {0.f, 180.f}) {
    SCOPED_TRACE(yaw);
    Transform& character = root->transform();
    character.SetLocalEulerAngles(Vec3(0, yaw, 0));
    // Weight is 0 during this step, so the turned character is back in its animated pose before
    // the reach begins.
    w->Step();
    // From the shoulder this goal is (0.05, -0.2, 0.35) away, about 0.41 long, so the 0.55 long
    // arm has to bend to reach it.
    reach->goal = character.TransformPoint(Vec3(0.25f, 1.2f, 0.35f));
    reach->positionWeight = 1;
    w->Step();
    EXPECT_EQ(reach->lastLayer, 0);
    EXPECT_LT(glm::length(Hand() - reach->goal), 1e-3f);
    ExpectBoneLengthsKept();
    const Vec3 localShoulder = character.InverseTransformPoint(Bone("Shoulder").position());
    EXPECT_LT(glm::length(localShoulder - Vec3(0.2f, 1.4f, 0)), 1e-5f);
    const Vec3 localElbow = character.InverseTransformPoint(Elbow());
    const Vec3 along = glm::normalize(Vec3(0.25f, 1.2f, 0.35f) - localShoulder);
    // Removes the part of the elbow's offset that runs along the line from shoulder to goal, which
    // leaves the direction of the bend. With these lengths the elbow stands about 0.18 off the
    // line, and the positive dot product below says that it does so downwards and backwards.
    const Vec3 offset = localElbow - localShoulder - along * glm::dot(localElbow - localShoulder, along);
    EXPECT_GT(glm::dot(offset, Vec3(0, -1, -1)), 0.05f);
    // Otherwise the first step of the next turn would still reach for the old goal.
    reach->positionWeight = 0;
  }
}

TEST_F(AnimatorIK, WeightZeroLeavesTheAnimatedPose) {
  reach->goal = Vec3(0.25f, 1.2f, 0.35f);
  reach->positionWeight = 0;
  w->Step(3);
  // Compared exactly, with no tolerance: at weight 0 the IK must leave the bones untouched, not
  // write back a pose that is almost the same.
  EXPECT_EQ(Elbow(), elbow);
  EXPECT_EQ(Hand(), hand);
}

TEST_F(AnimatorIK, HalfWeightMovesTheHandPartWay) {
  reach->goal = Vec3(0.25f, 1.2f, 0.35f);
  reach->positionWeight = 0.5f;
  w->Step();
  // About 0.50 at the start. Half way with the lift, the hand ends about 0.19 from the goal, a
  // ratio near 0.38, well inside the loose bounds below; the check after them pins the exact spot.
  float before = glm::length(hand - reach->goal);
  float now = glm::length(Hand() - reach->goal);
  EXPECT_LT(now, 0.8f * before);
  EXPECT_GT(now, 0.2f * before);
  // Half way towards the goal, lifted at the middle of its arc by a fifth of
  // the arm's length (0.3 + 0.25 here), to go over what lies between.
  EXPECT_LT(glm::length(Hand() - (glm::mix(hand, reach->goal, 0.5f) + Vec3(0, 0.11f, 0))), 1e-3f);
  ExpectBoneLengthsKept();
}

TEST_F(AnimatorIK, UnreachableGoalStretchesTheArmStraightTowardsIt) {
  // Two units straight ahead of the shoulder, far beyond the arm's 0.55. Both bones line up along
  // z, so the elbow ends at 0.3 and the hand at 0.55.
  reach->goal = Vec3(0.2f, 1.4f, 2.0f);
  reach->positionWeight = 1;
  w->Step();
  EXPECT_LT(glm::length(Elbow() - (shoulder + Vec3(0, 0, 0.3f))), 1e-3f);
  EXPECT_LT(glm::length(Hand() - (shoulder + Vec3(0, 0, 0.55f))), 1e-3f);
  ExpectBoneLengthsKept();
}

TEST_F(AnimatorIK, HandTurnsToTheGoalRotation) {
  reach->goal = Vec3(0.25f, 1.2f, 0.35f);
  reach->goalRotation = EulerDegrees(Vec3(30, 60, 10));
  reach->positionWeight = 1;
  reach->rotationWeight = 1;
  w->Step();
  // A quaternion and its negative stand for the same rotation, hence the absolute value. A dot
  // product above 0.99999 allows roughly half a degree of difference.
  EXPECT_GT(std::fabs(glm::dot(Bone("Shoulder/Elbow/Hand").rotation(), reach->goalRotation)), 0.99999f);
  EXPECT_LT(glm::length(Hand() - reach->goal), 1e-3f);
}

TEST_F(AnimatorIK, ClipEventsSeeTheHandWhereTheReachLastPutIt) {
  // The moment a clip says the hand closes on something, the hand is where
  // the player saw it in the last picture: on the goal, not back in the
  // clip's own pose.
  reach->goal = Vec3(0.25f, 1.2f, 0.35f);
  reach->positionWeight = 1;
  // Clears what an earlier test may have left, so that the check at the end can only pass on a
  // position recorded in this run.
  g_handAtTick = Vec3(0);
  Play(0.6);  // the idle clip ticks at 0.5 s
  // Makes sure the event fired at all before its recorded position is judged.
  ASSERT_NE(std::find(g_calls.begin(), g_calls.end(), "Tick@Idle"), g_calls.end());
  EXPECT_LT(glm::length(g_handAtTick - reach->goal), 1e-3f);
}

TEST_F(AnimatorIK, GoalLastsOneFrame) {
  reach->goal = Vec3(0.25f, 1.2f, 0.35f);
  reach->positionWeight = 1;
  w->Step();
  ASSERT_LT(glm::length(Hand() - reach->goal), 1e-3f);
  // Nobody asks again: the arm is back in its animated pose, even though
  // no clip keys it.
  root->GetComponent<ReachProbe>()->SetEnabled(false);
  // No one resets the bones by hand, so this step shows that the animator itself undoes last
  // frame's reach before it poses the character.
  w->Step();
  EXPECT_LT(glm::length(Hand() - hand), 1e-5f);
  // A goal set outside the IK pass counts for that frame only.
  anim->SetIKPosition(Vec3(0.25f, 1.2f, 0.35f));
  anim->SetIKPositionWeight(1);
  // The first step uses the goal set from outside, and the second finds none, although nobody put
  // the weight back to 0.
  w->Step();
  EXPECT_LT(glm::length(Hand() - Vec3(0.25f, 1.2f, 0.35f)), 1e-3f);
  w->Step();
  EXPECT_LT(glm::length(Hand() - hand), 1e-5f);
}

// ---- the streamer ----

// Takes the streamer clips' calls of the game's streamer controller and
// records them. It derives from the game's class because a clip event goes
// to the behaviour of that class on the character.
class RecordingStreamer : public game::PlayerControllerV2 {
 public:
  static constexpr const char* kClassName = "RecordingStreamer";
  // Describes the recorder as a kind of the game's controller and then lists every call of that
  // class again under its own name, with a body that only writes the name to g_calls. The clips'
  // events therefore arrive as they would in the game, but none of the game's own reactions run. A
  // call added to the game's class is picked up here without any change.
  static void Describe(ClassInfo<RecordingStreamer>& c) {
    c.DerivesFrom<game::PlayerControllerV2>();
    // The base's description lives as long as the program: each recorder
    // keeps the name where it is.
    for (const CallInfo& call : InfoOf<game::PlayerControllerV2>().calls) {
      const std::string* name = &call.name;
      c.calls.push_back(CallInfo{call.name, [name](Component&) { g_calls.push_back(*name); }});
    }
  }
  // The tests set the parameters themselves, the game's rules stay out.
  void Update() override {}
};

// Holds the animator and the bones but no controller component; SetUp adds the recorder after
// loading. The right arm is the one given to the IK.
const char* kStreamerScene = R"({"name": "S", "objects": [
  {"name": "Streamer", "components": [
     {"type": "Animator", "controllerFile": "anims/Streamer.controller.json", "upperArm": "Streamer/RightUpperArm",
      "lowerArm": "Streamer/RightUpperArm/RightLowerArm", "hand": "Streamer/RightUpperArm/RightLowerArm/RightHand"}],
   "children": [
     {"name": "Body"},
     {"name": "Head", "position": [0, 1.6, 0], "children": [{"name": "Jaw", "position": [0, -0.1, 0.05]}]},
     {"name": "RightUpperArm", "position": [0.2, 1.4, 0], "children": [
       {"name": "RightLowerArm", "position": [0, -0.3, 0], "children": [{"name": "RightHand", "position": [0, -0.25, 0]}]}]},
     {"name": "LeftUpperArm", "position": [-0.2, 1.4, 0], "children": [
       {"name": "LeftLowerArm", "position": [0, -0.3, 0], "children": [{"name": "LeftHand", "position": [0, -0.25, 0]}]}]}]}]})";

class StreamerAnimation : public ::testing::Test {
 protected:
  // Run by the test framework and called again by tests that loop over cases, so it has to work on
  // a fixture already in use: log, files, world and pointers are all renewed. It ends with the
  // streamer in IDLE and no warnings, so a shipped controller or clip that stops fitting this
  // scene fails here first.
  void SetUp() override {
    g_calls.clear();
    // Overwriting is needed for the second and later calls, when the folder already holds the
    // files and a plain copy would fail.
    std::filesystem::copy(test::ShippedContent() + "/anims", dir.path + "/anims",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    dir.Write("build.json", R"({"scenes": ["s.json"]})");
    dir.Write("s.json", kStreamerScene);
    w.reset();  // one world at a time
    w = std::make_unique<test::TestWorld>(dir.path);
    ASSERT_TRUE(w->Load(0));
    root = (*w)->ActiveScene()->Find("Streamer");
    anim = root->GetComponent<Animator>();
    root->AddComponent<RecordingStreamer>();
    w->Step();
    ASSERT_EQ(anim->CurrentStateName(), "IDLE");
    ASSERT_EQ(Log::CountWarnings(), 0);
  }

  // Plays frames until the streamer is back in IDLE (or `limit` seconds),
  // answering the clips the way the game does: the break the streamer
  // opens gets the chosen break clip, and the swallow ends after a while.
  struct Run {
    std::vector<std::string> states;  // each state entered, in order
    // Measured on the world's own clock, not in real time.
    double seconds = 0;
    // The highest value the "IK" parameter had after any of the steps.
    float peakIK = 0;
  };
  // A breakClip of -1 means that no break is ready, so the "GetBreakTime" call gets no answer.
  Run PlayUntilIdle(double limit = 10, int breakClip = -1) {
    Run run;
    const double start = (*w)->time();
    // Only a change of state counts. A run started in IDLE does not end at once, and the state it
    // starts in is not listed. The state is looked at once per step, so one that came and went
    // within a single frame would not be listed either.
    std::string last = anim->CurrentStateName();
    // Starts at the end of the log, so calls from before this run are not answered again.
    size_t seen = g_calls.size();
    while ((*w)->time() - start < limit) {
      w->Step();
      // Answered after the step in which the calls were made, so the parameters set here take
      // effect in the next step.
      for (; seen < g_calls.size(); ++seen) {
        if (g_calls[seen] == "GetBreakTime" && breakClip >= 0) {
          anim->SetBool("Break", true);
          anim->SetInteger("CommentState", breakClip);
        }
        if (g_calls[seen] == "FinishToBreak") anim->SetBool("Break", false);
      }
      // Nothing else ends the swallow here: the game's rules are not running, so the helper clears
      // "Eating" after one second.
      if (anim->CurrentStateName() == "Swallow" && anim->stateTime() > 1.0f) anim->SetBool("Eating", false);
      run.peakIK = std::max(run.peakIK, anim->GetFloat("IK"));
      if (anim->CurrentStateName() != last) {
        last = anim->CurrentStateName();
        run.states.push_back(last);
        if (last == "IDLE") break;
      }
    }
    run.seconds = (*w)->time() - start;
    return run;
  }
  // The tap on a food: what the game sets before firing "Eat".
  void Tap(bool hot, bool happy, int happyType) {
    // Only these parameters are set. Angry, Eating and BadType keep what they had, which is false
    // and 0 after SetUp.
    anim->SetBool("Hot", hot);
    anim->SetBool("Happy", happy);
    anim->SetInteger("HappyType", happyType);
    anim->SetTrigger("Eat");
  }
  // Returns what follows the first `mark`. The result is empty both when nothing follows and when
  // the mark never came, so a case that expects no calls relies on its list of states to show that
  // the meal got that far.
  static std::vector<std::string> After(const std::vector<std::string>& calls, const std::string& mark) {
    auto it = std::find(calls.begin(), calls.end(), mark);
    return it == calls.end() ? std::vector<std::string>{} : std::vector<std::string>(it + 1, calls.end());
  }

  test::TempDir dir;
  std::unique_ptr<test::TestWorld> w;
  GameObject* root = nullptr;
  Animator* anim = nullptr;
};

TEST_F(StreamerAnimation, WantedFoodGoesFromTapToIdleInAboutTwoSeconds) {
  Tap(false, true, 0);
  Run run = PlayUntilIdle();
  EXPECT_EQ(run.states, (std::vector<std::string>{"Reach", "ToMouth", "Chew", "Happy0", "IDLE"}));
  // No FinishEat: a wanted food that leaves room in the face makes the
  // streamer ready at the bite itself.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"StartSniffingSound", "SelectFood", "Eat", "StartChewing", "PlaySplat",
                                               "EndChewing", "HappyAnimationSound"}));
  // Counted from the tap to the frame in which IDLE is entered again, so it covers all four states
  // in between.
  EXPECT_LT(run.seconds, 2.2);
  // The reach weight rose to the full reach, and is back to 0.
  EXPECT_GT(run.peakIK, 0.99f);
  EXPECT_EQ(anim->GetFloat("IK"), 0.f);
}

TEST_F(StreamerAnimation, ReactionFollowsTheParametersSetAtTheTapAndTheBite) {
  // Read together, the cases give the order of the reactions after the chew. Hot comes before
  // everything; then Angry, which plays first and leads on to what would have come without it;
  // then Eating, which puts Swallow in between. At the end a Happy food gives a happy clip, or
  // AfterSwallow when it was swallowed, and an unwanted one gives Sad for BadType 0 and Sick for
  // 1.
  struct Case {
    const char* what;
    std::function<void(Animator&)> set;  // at the tap, with Eat
    int breakClip;
    std::vector<std::string> states;     // after Chew
    std::vector<std::string> calls;      // after EndChewing
  };
  auto flags = [](bool hot, bool happy, int happyType, bool angry, bool eating, int badType) {
    // Captures by value because the parameters of `flags` are gone by the time the returned
    // function is called.
    return [=](Animator& a) {
      a.SetBool("Hot", hot);
      a.SetBool("Happy", happy);
      a.SetInteger("HappyType", happyType);
      a.SetBool("Angry", angry);
      a.SetBool("Eating", eating);
      a.SetInteger("BadType", badType);
    };
  };
  // Each path calls FinishEat at most once; the happy and hot ones never:
  // the bite itself, or the hot food's timer a second after it, does.
  const Case cases[] = {
      {"laugh", flags(false, true, 1, false, false, 0), -1, {"Happy1", "IDLE"}, {"LaughSound"}},
      {"huhu", flags(false, true, 2, false, false, 0), -1, {"Happy2", "IDLE"}, {"HuhuHappySound"}},
      {"hot", flags(true, true, 0, false, false, 0), -1, {"Hot", "IDLE"}, {}},
      {"hot wins over everything", flags(true, true, 0, true, true, 1), -1, {"Hot", "IDLE"}, {}},
      {"angry at an unwanted food ends as the sad reaction", flags(false, false, 0, true, false, 0), -1,
       {"Angry", "Sad", "IDLE"}, {"AngrySound", "SadAnimationSound", "FinishEat"}},
      {"angry, then sick", flags(false, false, 0, true, false, 1), -1, {"Angry", "Sick", "IDLE"},
       {"AngrySound", "Vomit", "FinishEat"}},
      {"sad", flags(false, false, 0, false, false, 0), -1, {"Sad", "IDLE"}, {"SadAnimationSound", "FinishEat"}},
      {"sick", flags(false, false, 0, false, false, 1), -1, {"Sick", "IDLE"}, {"Vomit", "FinishEat"}},
      {"unwanted food swallowed, then sick", flags(false, false, 0, false, true, 1), -1, {"Swallow", "Sick", "IDLE"},
       {"Vomit", "FinishEat"}},
      {"unwanted food swallowed, then sad", flags(false, false, 0, false, true, 0), -1, {"Swallow", "Sad", "IDLE"},
       {"SadAnimationSound", "FinishEat"}},
      {"last wanted food, no break ready", flags(false, true, 0, false, true, 0), -1,
       {"Swallow", "AfterSwallow", "IDLE"}, {"GetBreakTime", "FinishEat"}},
      {"last wanted food with a break", flags(false, true, 0, false, true, 0), 1,
       {"Swallow", "AfterSwallow", "Break1", "IDLE"}, {"GetBreakTime", "FinishEat", "FinishToBreak"}},
      {"third break clip", flags(false, true, 0, false, true, 0), 2,
       {"Swallow", "AfterSwallow", "Break2", "IDLE"}, {"GetBreakTime", "FinishEat", "FinishToBreak"}},
      {"angry at the last wanted food still swallows", flags(false, true, 0, true, true, 0), -1,
       {"Angry", "Swallow", "AfterSwallow", "IDLE"}, {"AngrySound", "GetBreakTime", "FinishEat"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts over for each case, and has to come before c.set, which works on the animator of the
    // new world.
    SetUp();
    c.set(*anim);
    anim->SetTrigger("Eat");
    Run run = PlayUntilIdle(10, c.breakClip);
    EXPECT_EQ(After(run.states, "Chew"), c.states);
    EXPECT_EQ(After(g_calls, "EndChewing"), c.calls);
  }
}

TEST_F(StreamerAnimation, TapDuringTheChewOrTheHappyReactionStartsTheNextReach) {
  for (const char* interrupted : {"Chew", "Happy0"}) {
    SCOPED_TRACE(interrupted);
    SetUp();
    Tap(false, true, 0);
    // Waits until the state has played for 0.2 s, so the tap lands in the middle of it. The limit
    // of 600 frames keeps a state that never comes from hanging the test, and the assertion after
    // the loop reports it.
    for (int i = 0; i < 600 && !(anim->IsInState(interrupted) && anim->stateTime() > 0.2f); ++i) w->Step();
    ASSERT_TRUE(anim->IsInState(interrupted));
    Tap(false, true, 0);
    w->Step();
    EXPECT_EQ(anim->CurrentStateName(), "Reach");
    Run run = PlayUntilIdle();
    // Reach is missing from the list because it was already the current state when this run began.
    EXPECT_EQ(run.states, (std::vector<std::string>{"ToMouth", "Chew", "Happy0", "IDLE"}));
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "Eat"), 2);
  }
}

TEST_F(StreamerAnimation, IdleStreamerWatchesTheChatNowAndThen) {
  // Only while the chat asks for nothing ("CanWatch"), after three idle loops.
  w->StepSeconds(12);
  EXPECT_EQ(anim->CurrentStateName(), "IDLE");
  EXPECT_EQ(g_calls, std::vector<std::string>{});
  // Begins again with a new world, because the twelve seconds already spent in IDLE would count
  // towards the three loops.
  SetUp();
  anim->SetBool("CanWatch", true);
  // The change falls between about 5.9 s and 6.1 s, so three loops take about 6 s.
  w->StepSeconds(5.9);
  EXPECT_EQ(anim->CurrentStateName(), "IDLE");
  w->StepSeconds(0.2);
  EXPECT_EQ(anim->CurrentStateName(), "IdleWatch");
  EXPECT_EQ(g_calls, std::vector<std::string>{"WatchAnimations"});
  Run run = PlayUntilIdle();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"WatchAnimations", "FinishWatchAnimations"}));
  // A tap while watching still eats.
  w->StepSeconds(6.5);
  // CanWatch is still true, so after another three loops the streamer is watching a second time.
  ASSERT_EQ(anim->CurrentStateName(), "IdleWatch");
  Tap(false, true, 0);
  run = PlayUntilIdle();
  EXPECT_EQ(run.states, (std::vector<std::string>{"Reach", "ToMouth", "Chew", "Happy0", "IDLE"}));
}

TEST_F(StreamerAnimation, CookingResultPlaysToTheEndAndAsksForTheResultScreen) {
  for (const char* trigger : {"Cook-Win", "Cook-Lose"}) {
    SCOPED_TRACE(trigger);
    SetUp();
    anim->SetTrigger(trigger);
    w->Step();
    // Compared as strings; two plain char pointers would be compared by address.
    const std::string state = trigger == std::string("Cook-Win") ? "Win" : "Lose";
    EXPECT_EQ(anim->CurrentStateName(), state);
    // A tap during the result must not cut it short: three seconds later the state is the same,
    // and the list of calls shows neither a reach nor a second request for the screen.
    anim->SetTrigger("Eat");
    w->StepSeconds(3);
    EXPECT_EQ(anim->CurrentStateName(), state);
    EXPECT_EQ(g_calls, std::vector<std::string>{"TryOverScreen"});
  }
}

}  // namespace
