// The kitchen's tools on a bare stage: a camera at the origin looking along
// +z, and the knife, the spoon, a bottle, a movement limit and the small
// scene behaviours placed in front of it.
#include <gtest/gtest.h>

#include <cmath>

#include "TestWorld.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenService.h"
#include "game/tools/Condiments.h"
#include "game/tools/Cuttable.h"
#include "game/tools/KnifeController.h"
#include "game/tools/KnifeNewMovement.h"
#include "game/tools/SceneBehaviours.h"
#include "game/tools/SpoonNewController.h"

using namespace engine;

namespace {

constexpr float kDt = test::TestWorld::kDt;

float AngleBetween(const Quat& a, const Quat& b) {
  return glm::degrees(2 * std::acos(std::min(1.0f, std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))))));
}

class Stage : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("build.json", R"({"scenes": ["scenes/Stage.json"]})");
    dir.Write("scenes/Stage.json", R"({"name": "Stage", "objects": []})");
    w = std::make_unique<test::TestWorld>(dir.path);
    ASSERT_TRUE(w->Load(0));
    GameObject* c = (*w)->CreateObject("Main Camera");
    c->tag = "MainCamera";
    cam = c->AddComponent<Camera>();
  }
  void TearDown() override {
    game::KnifeNewMovement::Instance.Reset();
    game::SpoonNewController::Instance.Reset();
  }

  // A tool made inactive, set up, then switched on (its creation step sees the fields).
  template <class T>
  T* Tool(const Vec3& at, const std::function<void(T&)>& setUp) {
    GameObject* go = (*w)->CreateObject(T::kClassName);
    go->SetActive(false);
    go->transform().localPosition = at;
    T* t = go->AddComponent<T>();
    t->cam = cam;
    t->ready = true;
    setUp(*t);
    go->SetActive(true);
    return t;
  }
  GameObject* Pivot(GameObject& owner) {
    GameObject* pivot = (*w)->CreateObject("Soket", &owner.transform());
    return pivot;
  }
  void Finger(bool down, bool held, bool up, Vec2 at, float dt = kDt) {
    PointerState p;
    p.down = down;
    p.held = held;
    p.up = up;
    p.position = at;
    (*w)->Step(dt, p);
  }

  test::TempDir dir;
  std::unique_ptr<test::TestWorld> w;
  Camera* cam = nullptr;
};

// The drag step closes a frame-time share of the gap to the aim point: 20
// a second for the knife, 15 for the spoon, never more than all of it.
TEST_F(Stage, ToolsCloseTheGapByTheirFactorTimesTheFrameTime) {
  struct Case {
    bool spoon;
    float dt;
    float share;
  } cases[] = {{false, 1 / 60.0f, 1 / 3.0f}, {false, 0.025f, 0.5f}, {false, 0.05f, 1},    {false, 0.1f, 1},
               {true, 1 / 60.0f, 0.25f},     {true, 1 / 30.0f, 0.5f},  {true, 1 / 15.0f, 1}, {true, 0.2f, 1}};
  Vec2 finger(400, 300);
  for (const Case& c : cases) {
    auto reach = [&](float dt) {
      game::KnifeNewController* tool =
          c.spoon ? static_cast<game::KnifeNewController*>(Tool<game::SpoonNewController>({0, 0, 1}, [](auto& s) { s.isSpoon = true; }))
                  : Tool<game::KnifeNewMovement>({0, 0, 1}, [](auto&) {});
      Finger(false, true, false, finger, dt);
      Vec3 p = tool->transform().position();
      (*w)->Destroy(&tool->gameObject());
      w->Step();
      game::KnifeNewMovement::Instance.Reset();
      game::SpoonNewController::Instance.Reset();
      return p;
    };
    Vec3 full = reach(c.spoon ? 0.5f : 0.5f);
    Vec3 step = reach(c.dt);
    Vec3 start(0, 0, 1);
    EXPECT_LT(glm::length(step - (start + (full - start) * c.share)), 1e-4f) << (c.spoon ? "spoon " : "knife ") << c.dt;
  }
}

// The view rectangle and the dead zone are measured from the bottom edge.
TEST_F(Stage, LimitsAndDeadZoneCountFromTheBottomOfTheScreen) {
  struct Case {
    Vec2 finger;
    bool moves;
    float viewportX, viewportYFromBottom;
  } cases[] = {
      {{0, 0}, true, 0.2f, 0.6f},       // top left: the rectangle's left and top edges
      {{540, 850}, true, 0.8f, 0.3f},   // bottom right, above the dead zone: right and bottom edges
      {{270, 900}, false, 0, 0},        // 60 px from the bottom: inside the 100 px dead zone
  };
  for (const Case& c : cases) {
    auto* spoon = Tool<game::SpoonNewController>({0.01f, 0.02f, 1}, [](auto& s) {
      s.isSpoon = true;
      s.limitX = {0.2f, 0.8f};
      s.limitY = {0.3f, 0.6f};
      s.deadZone = 100;
    });
    Vec3 before = spoon->transform().position();
    Finger(true, true, false, c.finger, 0.2f);
    Vec3 after = spoon->transform().position();
    if (!c.moves) {
      EXPECT_EQ(after, before);
    } else {
      Vec3 v = cam->WorldToViewportPoint(after);
      EXPECT_NEAR(v.x, c.viewportX, 1e-4f);
      EXPECT_NEAR(Camera::ViewportYFromBottom(v.y), c.viewportYFromBottom, 1e-4f);
    }
    Finger(false, false, true, c.finger);
    (*w)->Destroy(&spoon->gameObject());
    w->Step();
    game::SpoonNewController::Instance.Reset();
  }
}

TEST_F(Stage, LockedAxesKeepTheirCoordinateAndAToolNotReadyIgnoresTheFinger) {
  auto* locked = Tool<game::SpoonNewController>({0.1f, 0.1f, 1}, [](auto& s) {
    s.isSpoon = true;
    s.lockY = true;
    s.lockZ = true;
  });
  Finger(true, true, false, {500, 100}, 0.2f);
  Vec3 p = locked->transform().position();
  EXPECT_FLOAT_EQ(p.y, 0.1f);
  EXPECT_FLOAT_EQ(p.z, 1);
  EXPECT_GT(p.x, 0.15f);
  locked->ready = false;
  Finger(false, true, false, {20, 900}, 0.2f);
  EXPECT_EQ(locked->transform().position(), p);
}

// A press drops the knife and rocks its blade; a lift raises it and stills
// it; a press during the rise starts afresh from where the knife is.
TEST_F(Stage, KnifeDropsRocksAndRises) {
  auto* knife = Tool<game::KnifeNewMovement>({0, -0.1f, 1}, [](auto& k) {
    k.y_CutPosition = -0.25f;
    k.deadZone = 100;
    k.lockX = k.lockY = k.lockZ = true;
  });
  knife->soket = Pivot(knife->gameObject())->GetComponent<Transform>();
  // A press inside the dead zone still cuts in place.
  Vec2 low(270, 920);
  // The press frame's own tween step counts: five more frames make 0.1 s.
  Finger(true, true, false, low);
  EXPECT_TRUE(knife->isFresh);
  for (int i = 0; i < 5; ++i) Finger(false, true, false, low);
  EXPECT_NEAR(knife->transform().localPosition.y, -0.25f, 1e-5f) << "down after 0.1 s";
  EXPECT_NEAR(AngleBetween(knife->soket->localRotation, Quat(1, 0, 0, 0)), 25, 0.5f);
  for (int i = 0; i < 6; ++i) Finger(false, true, false, low);
  EXPECT_LT(AngleBetween(knife->soket->localRotation, Quat(1, 0, 0, 0)), 0.5f) << "one swing per 0.1 s";

  Finger(false, false, true, low);
  EXPECT_FALSE(knife->isFresh);
  EXPECT_EQ(knife->soket->localRotation, Quat(1, 0, 0, 0));
  for (int i = 0; i < 6; ++i) Finger(false, false, false, low);
  float midRise = knife->transform().localPosition.y;
  EXPECT_GT(midRise, -0.25f);
  EXPECT_LT(midRise, -0.1f);
  Finger(true, true, false, low);
  for (int i = 0; i < 12; ++i) Finger(false, true, false, low);
  EXPECT_NEAR(knife->transform().localPosition.y, -0.25f, 1e-5f) << "no rise left over";
  Finger(false, false, true, low);
  for (int i = 0; i < 13; ++i) Finger(false, false, false, low);
  EXPECT_NEAR(knife->transform().localPosition.y, -0.1f, 1e-5f) << "up after 0.2 s";
}

// While cutting the knife turns its handle by the side of the view it is on.
TEST_F(Stage, KnifeTurnsByTheSideOfTheView) {
  struct Case {
    float viewportX;
    float yaw;
    bool leftRange;
  } cases[] = {{0.7f, 160, false}, {0.2f, 200, true}};
  for (const Case& c : cases) {
    Vec3 at = cam->ViewportToWorldPoint({c.viewportX, 0.5f, 1});
    auto* knife = Tool<game::KnifeNewMovement>(at, [](auto& k) {
      k.limitX = {0.3f, 0.9f};
      k.newX = {0.1f, 0.6f};
      k.lockX = k.lockY = k.lockZ = true;
    });
    knife->ready = false;  // cutting without following the finger
    knife->StartCutting();
    for (int i = 0; i < 120; ++i) w->Step();
    EXPECT_LT(AngleBetween(knife->transform().localRotation, EulerDegrees({0, c.yaw, 0})), 0.5f) << c.viewportX;
    EXPECT_EQ(knife->limitX, c.leftRange ? Vec2(0.1f, 0.6f) : Vec2(0.3f, 0.9f));
    (*w)->Destroy(&knife->gameObject());
    w->Step();
    game::KnifeNewMovement::Instance.Reset();
  }
}

// The spoon's pivot tilts by the quarter of the pan it is over, and the
// quarter's rectangle becomes the drag limit.
TEST_F(Stage, SpoonTakesTheTiltAndLimitsOfItsQuarter) {
  struct Case {
    float viewportX, depth;
    Vec3 tilt;
    Vec2 x;
    bool changes;
  } cases[] = {
      {0.8f, 0.9f, {-12, -3, 16}, {0.7f, 0.71f}, true},  {0.8f, 0.7f, {-5, -25, 20}, {0.8f, 0.81f}, true},
      {0.4f, 0.9f, {10, 2, 15}, {0.5f, 0.51f}, true},    {0.4f, 0.7f, {18, -15, 20}, {0.6f, 0.61f}, true},
      {0.4f, 0.78f, {0, 0, 0}, {0.2f, 0.21f}, false},
  };
  for (const Case& c : cases) {
    auto* spoon = Tool<game::SpoonNewController>({0, 0, 0}, [](auto& s) {
      s.isSpoon = true;
      s.ready = false;
      s.limitX = {0.2f, 0.21f};
      s.ru_x = {0.7f, 0.71f};
      s.rb_x = {0.8f, 0.81f};
      s.lu_x = {0.5f, 0.51f};
      s.lb_x = {0.6f, 0.61f};
    });
    GameObject* pivot = Pivot(spoon->gameObject());
    spoon->soket = &pivot->transform();
    pivot->transform().SetPosition(cam->ViewportToWorldPoint({c.viewportX, 0.5f, c.depth}));
    for (int i = 0; i < 120; ++i) {
      spoon->RotatePosition();
      w->Step();
    }
    EXPECT_EQ(spoon->limitX, c.x) << c.viewportX << " " << c.depth;
    if (c.changes) EXPECT_LT(AngleBetween(pivot->transform().localRotation, EulerDegrees(c.tilt)), 0.5f);
    else EXPECT_EQ(pivot->transform().localRotation, Quat(1, 0, 0, 0));
    (*w)->Destroy(&spoon->gameObject());
    w->Step();
    game::SpoonNewController::Instance.Reset();
  }
}

TEST_F(Stage, SpoonStirWobbleStopsAtRest) {
  auto* spoon = Tool<game::SpoonNewController>({0, 0, 1}, [](auto& s) { s.isSpoon = true; });
  GameObject* pivot = Pivot(spoon->gameObject());
  spoon->soket = &pivot->transform();
  spoon->StartMix();
  w->Step(10);
  EXPECT_GT(AngleBetween(pivot->transform().localRotation, EulerDegrees({0, 0.357f, 0})), 1);
  spoon->StopMix();
  EXPECT_EQ(pivot->transform().localRotation, EulerDegrees({0, 0.357f, 0}));
  EXPECT_EQ((*w)->Service<engine::TweenService>().KillTarget(pivot), 0) << "no wobble left running";
}

// A bottle follows the finger along its line while the ray finds a surface.
TEST_F(Stage, BottlePoursAlongItsLineAndGoesHome) {
  GameObject* surface = (*w)->CreateObject("Counter");
  surface->transform().localPosition = {0, -0.3f, 2};
  surface->AddComponent<BoxCollider>()->size = {3, 0.1f, 3};
  GameObject* line = (*w)->CreateObject("Line");
  line->transform().localPosition = {0, 0.2f, 1.5f};
  GameObject* go = (*w)->CreateObject("Bottle");
  go->transform().localPosition = {0.3f, 0, 1.5f};
  go->layer = 10;
  GameObject* pour = (*w)->CreateObject("Pour", &go->transform());
  pour->SetActive(false);
  auto* bottle = go->AddComponent<game::Condiments>();
  bottle->restrainer = line;
  bottle->effects = pour;
  w->Step();
  Vec3 home = go->transform().position();

  bottle->OnTouchExit();  // never touched: it stays home, upright, not pouring
  EXPECT_EQ(go->transform().position(), home);
  EXPECT_FALSE(pour->activeSelf());

  bottle->OnTouch();
  EXPECT_NEAR(go->transform().eulerAngles().z, 180, 0.01f);
  Vec2 overCounter(200, 700);
  Finger(false, true, false, overCounter);
  Vec3 poured = go->transform().position();
  EXPECT_NEAR(poured.y, 0.2f, 1e-5f);
  EXPECT_NEAR(poured.z, 1.5f, 1e-5f);
  EXPECT_LT(poured.x, 0);
  EXPECT_TRUE(pour->activeSelf());
  Finger(false, true, false, {270, 10});  // over nothing: it stays, still pouring
  EXPECT_EQ(go->transform().position(), poured);
  EXPECT_TRUE(pour->activeSelf());
  bottle->OnTouchExit();
  EXPECT_LT(glm::length(go->transform().position() - home), 1e-5f);
  EXPECT_FALSE(pour->activeSelf());
}

TEST_F(Stage, MovementLimitKeepsAnObjectInItsBoxAndAboveItsFloor) {
  GameObject* box = (*w)->CreateObject("Box");
  box->transform().localPosition = {1, 1, 1};
  auto* reference = box->AddComponent<game::RestrainerReference>();
  reference->min = {0.5f, 9, 0.5f};
  reference->max = {0.5f, 0.2f, 0.5f};
  struct Case {
    Vec3 from, to;
    bool limited;
  } cases[] = {
      {{1.2f, 1.5f, 0.8f}, {1.2f, 1.5f, 0.8f}, true},  // inside
      {{3, 1.5f, -2}, {1.5f, 1.5f, 0.5f}, true},       // out on x and z
      {{1, 1.1f, 1}, {1, 1.2f, 1}, true},              // below the floor, inside the box's height
      {{3, -5, 3}, {3, -5, 3}, false},                 // no reference: left alone
  };
  for (const Case& c : cases) {
    GameObject* piece = (*w)->CreateObject("Piece");
    auto* limit = piece->AddComponent<game::TransformRestrainer>();
    if (c.limited) limit->reference = reference;
    piece->transform().localPosition = c.from;
    w->Step();
    EXPECT_LT(glm::length(piece->transform().position() - c.to), 1e-5f) << c.from.x << "," << c.from.y;
    EXPECT_EQ(limit->min(), c.limited ? reference->min : Vec3(0));
    (*w)->Destroy(piece);
  }
}

TEST_F(Stage, SmallSceneBehaviours) {
  // The spoon's push: away from its pivot, only for food.
  GameObject* pivot = (*w)->CreateObject("Pivot");
  GameObject* spoonBowl = (*w)->CreateObject("Bowl");
  auto* push = spoonBowl->AddComponent<game::SpoonForce>();
  push->pivot = &pivot->transform();
  for (const char* tag : {"Food", "Untagged"}) {
    GameObject* piece = (*w)->CreateObject("Piece");
    piece->tag = tag;
    piece->transform().localPosition = {0.3f, 0, 0.4f};
    auto* body = piece->AddComponent<Rigidbody>();
    body->useGravity = false;
    Collision contact;
    contact.collider = piece->AddComponent<SphereCollider>();
    push->OnCollisionEnter(contact);
    if (std::string(tag) == "Food") {
      ASSERT_GT(glm::length(body->velocity), 0);
      EXPECT_GT(glm::dot(glm::normalize(body->velocity), glm::normalize(Vec3(0.3f, 0, 0.4f))), 0.999f);
    } else {
      EXPECT_EQ(body->velocity, Vec3(0));
    }
    (*w)->Destroy(piece);
  }
  EXPECT_EQ(test::TestWorld::CountLog("COLLISION WORKING"), 2);

  // The spinner turns by its angle every physics step, either way or not at all.
  for (float angle : {0.0f, 3.0f, -3.0f}) {
    GameObject* spinner = (*w)->CreateObject("Spinner");
    auto* spin = spinner->AddComponent<game::RotatingObject>();
    spin->angle = angle;
    spin->axis = int(game::Axis::UP);
    w->StepSeconds(0.2);  // ten physics steps
    EXPECT_LT(AngleBetween(spinner->transform().localRotation, EulerDegrees({0, 10 * angle, 0})), 0.2f) << angle;
    (*w)->Destroy(spinner);
  }

  // The relay box tells its listener of entries and exits, if it has one.
  GameObject* boxObject = (*w)->CreateObject("Relay");
  auto* box = boxObject->AddComponent<game::TriggerBox>();
  auto* other = (*w)->CreateObject("Other")->AddComponent<SphereCollider>();
  box->OnTriggerEnter(*other);  // no listener: nothing happens
  std::vector<bool> heard;
  box->Trigger = [&](bool entered, Collider& c) {
    EXPECT_EQ(&c, other);
    heard.push_back(entered);
  };
  box->OnTriggerEnter(*other);
  box->OnTriggerExit(*other);
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));

  // The depth keeper: an unrotated object takes the target's depth; a rotated one the rotated point.
  GameObject* target = (*w)->CreateObject("Target");
  target->transform().localPosition = {0, 0, 5};
  for (float yaw : {0.0f, 90.0f}) {
    GameObject* keeper = (*w)->CreateObject("Keeper");
    keeper->transform().localPosition = {1, 2, 3};
    keeper->transform().localRotation = EulerDegrees({0, yaw, 0});
    keeper->AddComponent<game::CameraTarget>()->target = &target->transform();
    w->Step();
    Vec3 expected = EulerDegrees({0, yaw, 0}) * Vec3(1, 2, 5);
    EXPECT_LT(glm::length(keeper->transform().position() - expected), 1e-4f) << yaw;
    (*w)->Destroy(keeper);
  }

  // The label faces the way the camera looks.
  cam->transform().localRotation = EulerDegrees({20, 30, 0});
  GameObject* label = (*w)->CreateObject("Label");
  label->transform().localPosition = {0.5f, 0, 2};
  label->AddComponent<game::LookAtCamera>();
  w->Step(2);
  EXPECT_GT(glm::dot(label->transform().forward(), cam->transform().forward()), 0.9999f);
}

TEST_F(Stage, ColliderTriggerFiresOnItsLayersAndOnEveryTap) {
  // The event's listener: a knife switch, whose working part shows when it fires.
  GameObject* listener = (*w)->CreateObject("Listener");
  (*w)->CreateObject("Part", &listener->transform());
  auto* knifeSwitch = listener->AddComponent<game::KnifeController>();
  GameObject* go = (*w)->CreateObject("Bell");
  auto* relay = go->AddComponent<game::ColliderTrigger>();
  relay->layerToTrigger = 1 << 9;
  CallBinding b;
  b.target = listener;
  b.className = "KnifeController";
  b.operation = "StartChopping";
  relay->OnTriggerEvent = {b};
  struct Case {
    int layer;
    bool fires;
  } cases[] = {{9, true}, {3, false}, {0, false}};
  for (const Case& c : cases) {
    knifeSwitch->StopChopping();
    auto* other = (*w)->CreateObject("Other")->AddComponent<SphereCollider>();
    other->gameObject().layer = c.layer;
    relay->OnTriggerEnter(*other);
    EXPECT_EQ(knifeSwitch->_isUsingKnife, c.fires) << "entered from layer " << c.layer;
    knifeSwitch->StopChopping();
    Collision contact;
    contact.collider = other;
    relay->OnCollisionEnter(contact);
    EXPECT_EQ(knifeSwitch->_isUsingKnife, c.fires) << "touched from layer " << c.layer;
  }
  // A tap always fires, whatever the layers.
  knifeSwitch->StopChopping();
  relay->layerToTrigger = 0;
  engine::Log::ClearCaptured();
  relay->OnMouseDown();
  EXPECT_TRUE(knifeSwitch->_isUsingKnife);
  EXPECT_TRUE(listener->transform().GetChild(0)->gameObject().activeSelf());
  EXPECT_EQ(test::TestWorld::CountLog("Triggering Bell"), 1);
}

}  // namespace
