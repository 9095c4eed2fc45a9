// The two other streamers on their shipped levels: the simplest one, ready
// from the start, busy for a food's eating time and always completing the
// level; and the one whose face fills with every food, swallows at 200 and
// lets the mood bar decide at once. Taps go through the pointer.
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "app/Bots.h"
#include "game/audience/BarController.h"
#include "game/audience/CommentsController.h"
#include "game/cooking/CookingManager.h"
#include "game/core/GameManager.h"
#include "game/eater/PlayerController.h"
#include "game/eater/PlayerControllerV3.h"
#include "game/ui/ScrollDetect.h"

using namespace engine;

namespace {

// A level and what a player sees of it.
class VariantLevel : public ::testing::Test {
 protected:
  void Load(const std::string& file) {
    ASSERT_TRUE(w.Load(w.SceneIndex(file)));
    w.Step();
    feed = game::CommentsController::Instance.Get();
    ASSERT_NE(feed, nullptr);
  }
  // The start screen goes, so that later presses reach the table.
  void Start() {
    Manager().StartGame();
    w.StepSeconds(1);
  }
  game::TargetFood* Food(const std::string& name) {
    for (auto* f : w->FindObjectsOfType<game::TargetFood>(true))
      if (f->name == name) return f;
    ADD_FAILURE() << "no " << name;
    return nullptr;
  }
  void TapFood(const std::string& name) {
    for (const auto& f : app::ScreenView::Look(*w).foods)
      if (f.name == name) return w.Tap(f.screen.x, f.screen.y);
    ADD_FAILURE() << "no " << name << " on screen";
  }
  void SetMood(float value) { game::BarController::Instance->slider->SetValue(value); }
  game::GameManager& Manager() { return *game::GameManager::Instance; }

  test::TestWorld w;
  game::CommentsController* feed = nullptr;
};

// ---------------------------------------------------------------- PlayerController

class Simple : public VariantLevel {
 protected:
  void SetUp() override {
    Load("levels/Simple1.json");  // Burger, Pizza, Broccoli, Donut, Onion
    p = game::PlayerController::Instance.Get();
    ASSERT_NE(p, nullptr);
  }
  // The bite as the clips' events call it, then the reaction's end.
  void EatWhole(const std::string& name) {
    p->food = Food(name);
    p->SelectFood();
    p->Eat();
    w.StepSeconds(0.2);
    p->FinishEat();
  }
  game::PlayerController* p = nullptr;
};

TEST_F(Simple, ReadyFromCreationAndCountsEveryFoodOnTheTable) {
  EXPECT_TRUE(p->ready);
  EXPECT_EQ(p->maxFood, 5);
  EXPECT_EQ(p->foodCount, 0);
  EXPECT_FALSE(Manager().isStart);
}

TEST_F(Simple, CompletesAfterTheLastFoodWhateverTheMood) {
  SetMood(100);
  const char* foods[] = {"Burger", "Pizza", "Broccoli", "Donut", "Onion"};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_FALSE(Manager().isCompleted) << i;
    EatWhole(foods[i]);
    EXPECT_EQ(p->foodCount, int(i) + 1);
  }
  EXPECT_TRUE(Manager().isCompleted);
  EXPECT_FALSE(Manager().isFailed);
  p->FinishEat();  // later calls change nothing
  EXPECT_FALSE(Manager().isFailed);
}

TEST_F(Simple, ATapIsAnsweredUnderTheFoodPanelAndDuringABreakAndBusyForTheFoodsEatTime) {
  GameObject* panel = w->CreateObject("FoodPanel");
  panel->AddComponent<game::ScrollDetect>()->isScrollBarEnable = true;
  Start();
  feed->onBreakTime = true;
  feed->isPlay = false;
  game::TargetFood* burger = Food("Burger");
  TapFood("Burger");
  EXPECT_EQ(test::TestWorld::CountLog("Raycast in"), 1);
  EXPECT_FALSE(p->ready);
  EXPECT_EQ(p->food.Get(), burger);
  EXPECT_TRUE(p->anim->GetBool("Eating"));
  EXPECT_FALSE(feed->isClicked);  // this streamer leaves the chat's flag alone
  // Busy until the food's own eating time has passed, even before FinishEat.
  w.StepSeconds(burger->eatTime - 0.1);
  EXPECT_FALSE(p->ready);
  w.StepSeconds(0.15);
  EXPECT_TRUE(p->ready);
  EXPECT_FALSE(p->anim->GetBool("Eating"));
  game::ScrollDetect::Instance.Reset();
}

TEST_F(Simple, APressBesideTheFoodsIsLoggedAndChangesNothing) {
  Start();
  w.Tap(20, 300);
  EXPECT_EQ(test::TestWorld::CountLog("Raycast out"), 1);
  EXPECT_EQ(test::TestWorld::CountLog("Raycast not found"), 1);
  EXPECT_TRUE(p->ready);
}

TEST_F(Simple, ThePlayedLevelEatsEveryFoodAndCompletes) {
  // Through the animation data: each tap reaches, bites, chews and reacts.
  Start();
  for (const char* name : {"Broccoli", "Burger", "Onion", "Pizza", "Donut"}) {
    TapFood(name);
    w.StepSeconds(2.3);
  }
  EXPECT_EQ(p->foodCount, 5);
  EXPECT_TRUE(Manager().isCompleted);
}

// A cooking level's meal: the cooking manager is in its eating phase.
class EatingPhase : public game::CookingManager {
 public:
  static void Describe(engine::ClassInfo<EatingPhase>& c) { c.Inherit<game::CookingManager>(); }
  void Set(game::CookingState s) { _currentCookingState = s; }
};

TEST_F(Simple, InACookingMealTheFoodGoesToThePlateAtTheMouth) {
  // A minimal cooking level: this scene with a cooking manager added.
  GameObject* cooking = w->CreateObject("CookingManager");
  auto* cm = cooking->AddComponent<EatingPhase>();
  GameObject* plate = w->CreateObject("EndGoal");
  cm->_endGoalContainer = &plate->transform();
  cm->targetPos = Vec3(0.1f, 1.2f, -0.2f);
  cm->targetRot = Vec3(0, 90, 0);
  Manager().cookingManager = cm;
  game::TargetFood* burger = Food("Burger");
  Start();

  cm->Set(game::CookingState::CUTTING);  // not eating yet: taps and events do nothing
  TapFood("Burger");
  EXPECT_TRUE(p->ready);
  p->food = burger;
  p->Eat();
  EXPECT_EQ(p->foodCount, 0);
  p->food.Reset();

  cm->Set(game::CookingState::EATING);
  TapFood("Burger");
  ASSERT_EQ(p->food.Get(), burger);
  EXPECT_NEAR(glm::length(p->soket->position() - cm->targetPos), 0, 1e-4);
  EXPECT_NEAR(glm::length(p->soket->eulerAngles() - cm->targetRot), 0, 1e-2);
  p->SelectFood();
  EXPECT_EQ(burger->transform().parent(), &plate->transform());
  EXPECT_NEAR(glm::length(burger->transform().localPosition), 0, 1e-6);
  EXPECT_EQ(test::TestWorld::CountLog("Hello Eating"), 1);
  EXPECT_TRUE(burger->gameObject().activeSelf());  // no hand copy in a cooked meal
  p->Eat();
  EXPECT_EQ(p->foodCount, 1);
  w.StepSeconds(0.2);
  EXPECT_FALSE(burger->gameObject().activeSelf());  // the food itself was bitten
  EXPECT_EQ(test::TestWorld::CountLog("select food:"), 1);
  Manager().cookingManager.Reset();
}

// ---------------------------------------------------------------- PlayerControllerV3

class FullFace : public VariantLevel {
 protected:
  void SetUp() override {
    Load("levels/FullFace1.json");  // Sushi, Taco, Chili (hot), Cake, Fries, Onion; foodEatCount 3
    p = game::PlayerControllerV3::Instance.Get();
    ASSERT_NE(p, nullptr);
    Start();
    p->Play();
  }
  void Bite(const std::string& name) {
    p->food = Food(name);
    p->ready = false;  // as the tap leaves it
    p->SelectFood();
    p->Eat();
  }
  float Face() const { return p->bodyMesh->GetBlendShapeWeight(24); }
  game::PlayerControllerV3* p = nullptr;
};

TEST_F(FullFace, WaitsForPlayThenTakesTapsEvenBeforeTheFirstRequest) {
  p->ready = false;
  TapFood("Onion");
  EXPECT_EQ(p->food.Get(), nullptr);
  p->Play();
  feed->isPlay = false;
  TapFood("Onion");
  EXPECT_EQ(p->food->name, "Onion");
  EXPECT_FALSE(p->ready);
  EXPECT_TRUE(feed->isClicked);
}

TEST_F(FullFace, IgnoresTapsDuringABreak) {
  feed->onBreakTime = true;
  TapFood("Onion");
  EXPECT_EQ(p->food.Get(), nullptr);
  EXPECT_TRUE(p->ready);
}

TEST_F(FullFace, EveryFoodFillsTheFaceAndTheFoodThatReaches200Swallows) {
  struct Case {
    int foodEatCount;
    std::vector<const char*> foods;  // the last one starts the swallow
  } cases[] = {
      {3, {"Onion", "Chili", "Sushi"}},  // unwanted, hot, wanted: 67 each, 201
      {4, {"Chili", "Taco", "Onion", "Cake"}},
      {1, {"Fries"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.foodEatCount);
    SetUp();
    p->foodEatCount = c.foodEatCount;
    const float step = std::ceil(200.0f / float(c.foodEatCount));
    for (size_t i = 0; i + 1 < c.foods.size(); ++i) {
      Bite(c.foods[i]);
      EXPECT_TRUE(p->ready) << c.foods[i];  // ready again at once
      EXPECT_FLOAT_EQ(p->bsWeight, step * float(i + 1));
      w.StepSeconds(0.25);
      EXPECT_NEAR(Face(), step * float(i + 1), 0.5);
    }
    Bite(c.foods.back());
    EXPECT_FALSE(p->ready);
    EXPECT_FLOAT_EQ(p->bsWeight, 0);
    EXPECT_TRUE(p->anim->GetBool("Eating"));
    EXPECT_EQ(p->foodCount, int(c.foods.size()));
    w.StepSeconds(p->eatTime + 0.05);
    EXPECT_FALSE(p->anim->GetBool("Eating"));
    EXPECT_NEAR(Face(), 0, 0.5);
    EXPECT_FALSE(p->ready);  // waits for FinishEat
    p->FinishEat();
    EXPECT_TRUE(p->ready);
  }
}

TEST_F(FullFace, TheFaceAndTheCountMoveAtTheBiteBeforeTheChatJudges) {
  Bite("Sushi");
  EXPECT_EQ(p->foodCount, 1);
  EXPECT_FLOAT_EQ(p->bsWeight, 67);
  EXPECT_EQ(test::TestWorld::CountLog("CHECK COMMENT"), 0);
  w.StepSeconds(0.1);
  EXPECT_EQ(test::TestWorld::CountLog("CHECK COMMENT"), 0);
  w.StepSeconds(0.07);
  EXPECT_EQ(test::TestWorld::CountLog("CHECK COMMENT"), 1);
}

TEST_F(FullFace, ASwallowWithABreakPendingHoldsTapsUntilTheBreakEnds) {
  ASSERT_TRUE(feed->hasBreakTime);
  p->foodEatCount = 1;
  Bite("Taco");
  EXPECT_TRUE(feed->onBreakTime);
  p->GetBreakTime();
  EXPECT_FALSE(feed->hasBreakTime);
  EXPECT_TRUE(p->anim->GetBool("Break"));
  p->FinishToBreak();
  EXPECT_FALSE(feed->onBreakTime);
  EXPECT_FALSE(p->anim->GetBool("Break"));
}

TEST_F(FullFace, TheLastFinishEatDecidesByTheMoodBarAtOnce) {
  struct Case {
    float mood;
    bool completed;
  } cases[] = {{74.9f, true}, {75.0f, false}, {0.0f, true}, {100.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mood);
    SetUp();
    SetMood(c.mood);
    p->foodCount = p->maxFood - 1;
    p->FinishEat();
    EXPECT_FALSE(Manager().isCompleted || Manager().isFailed);  // not the last food yet
    p->foodCount = p->maxFood;
    p->FinishEat();
    EXPECT_EQ(Manager().isCompleted, c.completed);
    EXPECT_EQ(Manager().isFailed, !c.completed);
  }
}

}  // namespace
