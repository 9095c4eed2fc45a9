// How the streamer and the table look to a player, on the shipped levels and
// animation data: the food taken stays in the hand until it is bitten at the
// mouth, the arm hangs together and stays in the picture whatever the bots
// tap, every pose of every clip stays in the picture, and every food on the
// table can be seen, tapped and reached.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "BotRun.h"
#include "ScenePicture.h"
#include "TestWorld.h"
#include "app/App.h"
#include "app/Bots.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimController.h"
#include "engine/core/Content.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Picking.h"
#include "engine/ui/AnimProperty.h"
#include "engine/ui/ClipPlayer.h"
#include "game/core/TargetFood.h"
#include "game/eater/PlayerControllerV2.h"
#include "game/ui/ScrollDetect.h"

using namespace engine;

namespace {

// How far the food in the hand may be from the hand: about the size of a food.
constexpr float kHeldNearHand = 0.1f;
// How far the middle of the food being bitten may be from the mouth.
constexpr float kBittenNearMouth = 0.09f;
// The share of a food's picture that other foods, or the resting hands, may hide.
constexpr float kMostHidden = 0.1f;

// The streamer's right arm as the scene builds it.
struct Arm {
  Transform* shoulder;
  Transform* elbow;
  Transform* wrist;
  float upper, lower;  // bone lengths
  static Arm Of(Transform& streamer, const std::string& side) {
    Arm a;
    a.shoulder = streamer.Find(side + "UpperArm");
    a.elbow = a.shoulder ? a.shoulder->Find(side + "LowerArm") : nullptr;
    a.wrist = a.elbow ? a.elbow->Find(side + "Hand") : nullptr;
    if (a.wrist) {
      a.upper = glm::length(a.elbow->position() - a.shoulder->position());
      a.lower = glm::length(a.wrist->position() - a.elbow->position());
    }
    return a;
  }
  bool ok() const { return wrist != nullptr; }
};

// The eating levels of the build: those with a streamer and neither a
// cooking phase nor a food panel (their tables fill up in play).
std::vector<int> EatingLevels() {
  std::vector<int> levels;
  test::TestWorld w;
  for (int i = 1; i < w->content().SceneCount(); ++i) {
    if (!w.Load(i)) continue;
    auto* gm = game::GameManager::Instance.Get();
    if (game::PlayerControllerV2::Instance && gm && !gm->cookingManager && !w->FindObjectOfType<game::ScrollDetect>())
      levels.push_back(i);
  }
  return levels;
}

std::vector<game::TargetFood*> TableFoods(World& world) {
  std::vector<game::TargetFood*> foods;
  for (auto* f : world.FindObjectsOfType<game::TargetFood>())
    if (f->gameObject().activeInHierarchy() && f->GetComponent<Collider>()) foods.push_back(f);
  return foods;
}

// ---- in play ----

using test::BotRun;

std::string Name(const BotRun& r) {
  std::ostringstream s;
  s << "scene " << r.scene << ", " << r.bot << " bot, seed " << r.seed;
  return s.str();
}

TEST(StreamerInPlay, FoodStaysInTheHandArmHangsTogetherAndAllStaysInThePicture) {
  std::vector<BotRun> runs;
  for (int level : EatingLevels())
    for (const BotRun& r : {BotRun{level, "good", 1, -1}, BotRun{level, "wrong", 1, -1}, BotRun{level, "random", 3, 20},
                            BotRun{level, "random", 4, 20}})
      runs.push_back(r);
  ASSERT_FALSE(runs.empty());
  for (const BotRun& run : runs) {
    SCOPED_TRACE(Name(run));
    auto game = test::StartBotRun(run);
    ASSERT_NE(game, nullptr);
    auto* streamer = game::PlayerControllerV2::Instance.Get();
    ASSERT_NE(streamer, nullptr);
    Arm arm = Arm::Of(streamer->transform(), "Right");
    ASSERT_TRUE(arm.ok());
    const Transform* mouth = streamer->transform().Find("Head/Mouth");
    ASSERT_NE(mouth, nullptr);
    int shown = 0, bitten = 0, faults = 0;
    const Ref<game::PlayerControllerV2> level(streamer);
    while (!game->Finished() && faults < 5) {
      game->Frame(1.0f / 60);
      // A bot that completes the level may go on to the next: this one is over.
      if (!level || game::PlayerControllerV2::Instance.Get() != streamer) break;
      const double t = game->world().time();
      const Vec3 hand = arm.wrist->position();
      for (size_t i = 0; i < streamer->targetFoods.size(); ++i) {
        GameObject* copy = streamer->targetFoods[i].Get();
        if (!copy || !copy->activeInHierarchy()) continue;
        ++shown;
        const float fromHand = glm::length(copy->transform().position() - hand);
        if (fromHand > kHeldNearHand) {
          ADD_FAILURE() << copy->name << " shown " << fromHand << " from the hand at " << t << " s";
          ++faults;
        }
        // The bite shrinks the food: by then it is at the mouth.
        if (copy->transform().localScale.x < streamer->scales[i].x - 1e-3f) {
          ++bitten;
          const float fromMouth = glm::length(test::WorldBoxOf(copy->transform()).Center() - mouth->position());
          if (fromMouth > kBittenNearMouth) {
            ADD_FAILURE() << copy->name << " bitten " << fromMouth << " from the mouth at " << t << " s";
            ++faults;
          }
        }
      }
      const float upper = glm::length(arm.elbow->position() - arm.shoulder->position());
      const float lower = glm::length(hand - arm.elbow->position());
      if (std::fabs(upper - arm.upper) > 1e-3f || std::fabs(lower - arm.lower) > 1e-3f) {
        ADD_FAILURE() << "arm bones " << upper << " and " << lower << " long at " << t << " s, built " << arm.upper
                      << " and " << arm.lower;
        ++faults;
      }
      const test::ScreenExtent e = test::ScreenExtentOf(game->world(), streamer->transform());
      if (!e.Inside()) {
        ADD_FAILURE() << e.outermost << " " << e.outside << " px off the screen at " << t << " s";
        ++faults;
      }
    }
    EXPECT_GT(shown, 0) << "no food was ever taken";
    if (run.bot == "good") {
      EXPECT_GT(bitten, 0) << "no food was ever bitten";
    }
  }
}

// ---- every pose of the animation data ----

TEST(StreamerClips, EveryPoseKeepsTheStreamerInThePictureAndItsHandsOutOfTheTable) {
  test::TestWorld w;
  ASSERT_TRUE(w.Load(1));
  w.Step();
  GameObject* streamer = w->ActiveScene()->Find("Streamer");
  ASSERT_NE(streamer, nullptr);
  std::string error;
  AnimControllerRef controller = LoadAnimController(w->content(), "anims/Streamer.controller.json", error);
  ASSERT_NE(controller, nullptr) << error;
  const GameObject* table = w->ActiveScene()->Find("Table");
  ASSERT_NE(table, nullptr);
  const test::WorldBox top = test::WorldBoxOf(table->transform());
  for (const AnimState& state : controller->states) {
    // The clips key the whole pose; the hand reach only ever moves the right
    // hand onto a food on the table, which the plays above cover.
    for (float t = 0; t <= state.clip->length + 1e-4f; t += 1.0f / 60) {
      for (const AnimTrack& track : state.clip->tracks) {
        if (track.property.rfind("param:", 0) == 0 || track.property.rfind("blendShape:", 0) == 0) continue;
        Transform* target = track.path.empty() ? &streamer->transform() : streamer->transform().Find(track.path);
        ASSERT_NE(target, nullptr) << state.name << ": " << track.path;
        const AnimProperty* property = AnimProperty::Find(track.property);
        ASSERT_NE(property, nullptr) << state.name << ": " << track.property;
        property->Apply(target->gameObject(), SampleTrack(track, t, property->stepped));
      }
      const test::ScreenExtent e = test::ScreenExtentOf(*w, streamer->transform());
      ASSERT_TRUE(e.Inside()) << state.name << " at " << t << " s: " << e.outermost << " " << e.outside
                              << " px off the screen";
      for (const char* side : {"Right", "Left"}) {
        const Transform* hand = streamer->transform().Find(std::string(side) + "UpperArm/" + side + "LowerArm/" + side + "Hand");
        ASSERT_NE(hand, nullptr);
        const test::WorldBox box = test::WorldBoxOf(*hand);
        const Vec3 c = box.Center();
        const bool overTable = c.x > top.low.x && c.x < top.high.x && c.z > top.low.z && c.z < top.high.z;
        EXPECT_FALSE(overTable && box.low.y < top.high.y - 0.005f)
            << state.name << " at " << t << " s: the " << side << " hand is " << top.high.y - box.low.y
            << " into the table";
      }
    }
  }
}

// ---- the table ----

class TableLayout : public ::testing::Test {
 protected:
  // The level as the player first sees it: loaded, the foods settled, the
  // streamer resting.
  void Show(int level) {
    w = std::make_unique<test::TestWorld>();
    ASSERT_TRUE(w->Load(level));
    w->StepSeconds(1.0);
    streamer = game::PlayerControllerV2::Instance.Get();
    ASSERT_NE(streamer, nullptr);
    foods = TableFoods(**w);
    ASSERT_FALSE(foods.empty());
  }
  std::unique_ptr<test::TestWorld> w;
  game::PlayerControllerV2* streamer = nullptr;
  std::vector<game::TargetFood*> foods;
};

TEST_F(TableLayout, EveryFoodIsSeenWholeEnoughAndItsMiddleTakesTheTap) {
  for (int level : EatingLevels()) {
    SCOPED_TRACE("scene " + std::to_string(level));
    Show(level);
    // Owners: each food by its index; the streamer's arms and hands; the rest none.
    const int kArms = int(foods.size());
    const Transform* arms[] = {streamer->transform().Find("RightUpperArm"), streamer->transform().Find("LeftUpperArm")};
    auto ownerOf = [&](const Transform& t) {
      for (const Transform* p = &t; p; p = p->parent()) {
        for (size_t i = 0; i < foods.size(); ++i)
          if (p == &foods[i]->transform()) return int(i);
        if (p == arms[0] || p == arms[1]) return kArms;
      }
      return -1;
    };
    const test::ScenePicture picture(**w, ownerOf);
    Camera* camera = engine::Camera::Main(**w);
    ASSERT_NE(camera, nullptr);
    for (size_t i = 0; i < foods.size(); ++i) {
      const game::TargetFood& food = *foods[i];
      std::vector<int> others;
      for (size_t j = 0; j < foods.size(); ++j)
        if (j != i) others.push_back(int(j));
      const float area = float(picture.Area(int(i)));
      ASSERT_GT(area, 50) << food.name << " is hardly in the picture";
      EXPECT_LE(picture.HiddenBy(int(i), others) / area, kMostHidden) << food.name << " behind other foods";
      EXPECT_LE(picture.HiddenBy(int(i), {kArms}) / area, kMostHidden) << food.name << " under the resting hands";
      // A player taps the middle of the food: the tap takes that food.
      const Vec3 tap = camera->WorldToScreenPoint(food.GetComponent<Collider>()->WorldCenter());
      EXPECT_EQ(picture.SeenAt(tap.x, tap.y), int(i)) << food.name << ": its middle shows something else";
      RaycastHit hit;
      ASSERT_TRUE(engine::PickAt(**w, Vec2(tap.x, tap.y), hit, 10, unsigned(streamer->interactLayer)))
          << food.name << ": a tap on its middle hits nothing";
      EXPECT_EQ(&hit.collider->gameObject(), &food.gameObject()) << food.name << ": a tap on its middle takes "
                                                                  << hit.collider->gameObject().name;
    }
  }
}

TEST_F(TableLayout, EveryFoodStandsOnTheTableWithinReachAndClearOfTheRestingHands) {
  for (int level : EatingLevels()) {
    SCOPED_TRACE("scene " + std::to_string(level));
    Show(level);
    Arm right = Arm::Of(streamer->transform(), "Right");
    ASSERT_TRUE(right.ok());
    const test::WorldBox top = test::WorldBoxOf((*w)->ActiveScene()->Find("Table")->transform());
    std::vector<test::WorldBox> hands;
    for (const char* side : {"Right", "Left"})
      hands.push_back(test::WorldBoxOf(*streamer->transform().Find(std::string(side) + "UpperArm/" + side +
                                                                   "LowerArm/" + side + "Hand")));
    for (const game::TargetFood* food : foods) {
      const test::WorldBox box = test::WorldBoxOf(food->transform());
      // On the table, not hanging over its edge, not floating above it.
      EXPECT_GE(box.low.x, top.low.x) << food->name;
      EXPECT_LE(box.high.x, top.high.x) << food->name;
      EXPECT_GE(box.low.z, top.low.z) << food->name << " hangs over the front edge";
      EXPECT_NEAR(box.low.y, top.high.y, 0.003f) << food->name << " does not stand on the table";
      // The hand can get to where it takes the food.
      const float reach = glm::length(food->transform().position() + food->soketPosition - right.shoulder->position());
      EXPECT_LE(reach, right.upper + right.lower - 0.02f) << food->name << " is out of the right hand's reach";
      for (const test::WorldBox& hand : hands) {
        const bool apart = hand.high.x < box.low.x || hand.low.x > box.high.x || hand.high.z < box.low.z ||
                           hand.low.z > box.high.z || hand.low.y > box.high.y;
        EXPECT_TRUE(apart) << food->name << " touches a resting hand";
      }
    }
  }
}

}  // namespace

namespace {

// A player who taps the next food while the streamer still chews sends the
// chew straight into the next reach: the arm blends from where the chew has
// it into the reach, as the other states hand over on matching poses, and
// never snaps back to rest between them.
TEST(StreamerInPlay, AChewGoesStraightIntoTheNextReachWithoutASnap) {
  constexpr float kMostInAFrame = 0.06f;  // a reach's own fastest step is about 0.05
  for (int level : EatingLevels()) {
    SCOPED_TRACE("scene " + std::to_string(level));
    auto game = test::StartBotRun({level, "", 1, 30});
    ASSERT_NE(game, nullptr);
    auto player = app::Bot::Make("good", 1);
    auto* streamer = game::PlayerControllerV2::Instance.Get();
    ASSERT_NE(streamer, nullptr);
    Arm arm = Arm::Of(streamer->transform(), "Right");
    ASSERT_TRUE(arm.ok());
    Vec3 last = arm.wrist->position();
    std::string lastState;
    double reachFromChewAt = -1;
    int intoReach = 0;
    bool lift = false;
    engine::Vec2 pressedAt(0);
    while (!game->Finished()) {
      engine::PointerState p;
      if (lift) {
        p.up = true;
        p.position = pressedAt;
        lift = false;
      } else if (streamer->anim->IsInState("Chew") && streamer->anim->stateTime() > 0.3f && streamer->ready) {
        // Mid-chew, the next liked food on the table.
        for (const auto& f : app::ScreenView::Look(game->world()).foods)
          if (f.treat) {
            p.down = p.held = lift = true;
            p.position = pressedAt = f.screen;
            break;
          }
      }
      if (!p.down && !p.up) p = player->Next(game->world());
      game->Frame(1.0f / 60, p);
      if (game::PlayerControllerV2::Instance.Get() != streamer) break;
      const double t = game->world().time();
      const std::string state = streamer->anim->CurrentStateName();
      if (state == "Reach" && lastState == "Chew") {
        reachFromChewAt = t;
        ++intoReach;
      }
      const float moved = glm::length(arm.wrist->position() - last);
      if (state == "Reach" && reachFromChewAt >= 0 && t < reachFromChewAt + 0.25) {
        EXPECT_LT(moved, kMostInAFrame) << "the hand jumps " << moved << " at " << t << " s, "
                                        << t - reachFromChewAt << " s into a reach from a chew";
      }
      last = arm.wrist->position();
      lastState = state;
    }
    EXPECT_GT(intoReach, 0) << "no chew went into a reach";
  }
}

}  // namespace
