// The chat feed: when requests open, how the chat judges an eaten food, the
// time-out, pauses, bonus and cooking levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>

#include "ChatScene.h"
#include "engine/anim/Animator.h"
#include "game/cooking/CookingManager.h"
#include "game/eater/PlayerControllerV2.h"
#include "game/ui/ScrollDetect.h"

using namespace engine;
using game::CommentMovement;
using test::ChatLevel;
using test::ChatOptions;

namespace {

const Color kWhite{1, 1, 1, 1};

std::vector<std::pair<std::string, bool>> WantedFoods(int n) {
  const char* names[] = {"Burger", "Pizza", "Donut", "Sushi", "Taco"};
  std::vector<std::pair<std::string, bool>> foods;
  for (int i = 0; i < n; ++i) foods.push_back({names[i], true});
  foods.push_back({"Broccoli", false});
  return foods;
}

// Steps until the pool hands out its next card; that card.
CommentMovement* StepUntilNextCard(ChatLevel& level) {
  CommentMovement* last = level.LastCard();
  const double end = level.w->world->time() + 2;
  while (level.LastCard() == last && level.w->world->time() < end) level.w->Step();
  return level.LastCard();
}

bool StreamerAngry() {
  auto* streamer = game::PlayerControllerV2::Instance.Get();
  return streamer && streamer->anim && streamer->anim->GetBool("Angry");
}

int ActiveCards(const ChatLevel& level) {
  int n = 0;
  for (CommentMovement* c : level.Cards()) n += c->gameObject().activeSelf();
  return n;
}

// The two pauses of the chat: a level's break and a watched animation, each
// begun and ended the way the streamer does.
struct Pause {
  const char* name;
  void (game::CommentsController::*begin)();
  void (game::CommentsController::*end)();
};
const Pause kPauses[] = {
    {"break", &game::CommentsController::SetBreakTime, &game::CommentsController::FinisToBreakTime},
    {"watched animation", &game::CommentsController::WatchAnimations,
     &game::CommentsController::FinishWatchedAnimations}};

TEST(CommentFeed, FirstRequestOpensAtOnceInTheFirstLevelAndAfterAPauseElsewhere) {
  {
    ChatLevel level({.buildIndex = 1});
    ASSERT_TRUE(level.loaded) << level.errors;
    level.w->Step();
    EXPECT_TRUE(level.feed->selectFood.has_value());
    EXPECT_TRUE(level.feed->isPlay);
  }
  {
    ChatLevel level({.buildIndex = 2});
    ASSERT_TRUE(level.loaded) << level.errors;
    level.w->StepUntil(0.8);
    EXPECT_FALSE(level.feed->selectFood.has_value());
    EXPECT_FALSE(level.feed->isPlay);
    level.w->StepUntil(0.84);
    EXPECT_TRUE(level.feed->selectFood.has_value());
    EXPECT_TRUE(level.feed->isPlay);
    EXPECT_FALSE(level.feed->isFoodCommentsSpawned);  // the hand waits a second more
    level.w->StepUntil(1.84);
    EXPECT_TRUE(level.feed->isFoodCommentsSpawned);
  }
}

TEST(CommentFeed, FriendlyCardsCarryOneToThreeEmojiAfterTwoSpaces) {
  ChatLevel level;
  ASSERT_TRUE(level.loaded) << level.errors;
  level.w->Step();
  EXPECT_FLOAT_EQ(level.feed->spawnInterval, 0.74f);
  const std::regex friendly("(so tasty|yum)  [AB]( [AB]){0,2}");
  CommentMovement* card = level.LastCard();
  EXPECT_TRUE(card->gameObject().activeSelf());
  EXPECT_TRUE(std::regex_match(card->currentComment(), friendly)) << card->currentComment();
  // Placed at the spawn point; the rise has just begun.
  EXPECT_FLOAT_EQ(card->transform().position().x, 150);
  EXPECT_NEAR(card->transform().position().y, 880, 2);
  // One card every 0.74 s.
  level.w->StepUntil(0.74);
  EXPECT_EQ(level.LastCard(), card);
  level.w->StepUntil(0.78);
  EXPECT_NE(level.LastCard(), card);
}

TEST(CommentFeed, ARequestComesOutAsOneCardAndIsShownAgainLater) {
  // Levels before the sixth repeat the same food until it is eaten; later
  // ones pick again, possibly another food.
  for (int buildIndex : {2, 6}) {
    SCOPED_TRACE(buildIndex);
    ChatLevel level({.foods = WantedFoods(4), .buildIndex = buildIndex});
    ASSERT_TRUE(level.loaded) << level.errors;
    level.StepUntilRequestOpen();
    ASSERT_TRUE(level.feed->selectComments != &level.feed->goodComments);
    EXPECT_EQ(level.feed->selectEmoji, nullptr);
    const std::string food = *level.feed->selectFood;

    CommentMovement* request = StepUntilNextCard(level);
    double cardTime = level.w->world->time();
    EXPECT_EQ(request->currentComment(), food + " ");
    // The chat is friendly again, the request stays open and the card is tracked.
    EXPECT_EQ(level.feed->selectComments, &level.feed->goodComments);
    EXPECT_EQ(level.feed->selectEmoji, &level.feed->goodEmoji);
    EXPECT_FALSE(level.feed->whish);
    EXPECT_EQ(level.feed->foodCommentSpawnedCount, 0);
    EXPECT_EQ(level.feed->selectFood, food);
    ASSERT_EQ(level.feed->foods.size(), 1u);
    EXPECT_EQ(level.feed->foods[0].Get(), request);
    EXPECT_EQ(test::TestWorld::CountLog("selected food: " + food), buildIndex < 6 ? 1 : 0);
    level.w->StepSeconds(0.15);
    EXPECT_TRUE(test::SameColor(request->background->color, kWhite));
    EXPECT_TRUE(test::SameColor(request->text->color, Color(0, 0, 0, 1)));

    // 2.2 s after each request card the request is shown again. (A tap
    // keeps the time-out away; the request stays open.)
    level.feed->isClicked = true;
    std::set<std::string> repeated;
    for (int i = 0; i < 6; ++i) {
      while (level.feed->selectComments == &level.feed->goodComments && level.w->world->time() < cardTime + 3)
        level.w->Step();
      EXPECT_NEAR(level.w->world->time() - cardTime, 2.2, 0.02);
      ASSERT_EQ(level.feed->selectComments->size(), 1u);
      const std::string again = level.feed->selectComments->front();
      EXPECT_EQ(StepUntilNextCard(level)->currentComment(), again + " ");
      cardTime = level.w->world->time();
      repeated.insert(again);
    }
    if (buildIndex < 6) EXPECT_EQ(repeated, std::set<std::string>{food});
    else EXPECT_GT(repeated.size(), 1u);
  }
}

TEST(CommentFeed, TheRightFoodRaisesViewersAndLowersTheBarByItsShare) {
  struct Case {
    int wanted;
    float barAfter;
    const char* barLog;
  };
  for (const Case& c : {Case{4, 75, "BAR: 25"}, Case{3, 66, "BAR: 33.3333"}}) {
    SCOPED_TRACE(c.wanted);
    ChatLevel level({.foods = WantedFoods(c.wanted)});
    ASSERT_TRUE(level.loaded) << level.errors;
    level.StepUntilRequestOpen();
    CommentMovement* request = StepUntilNextCard(level);
    CommentMovement* friendly = StepUntilNextCard(level);
    level.w->StepSeconds(0.15);
    ASSERT_EQ(level.feed->foods.size(), 2u);
    const Color friendlyColor = friendly->background->color;

    const std::string food = *level.feed->selectFood;
    level.feed->CheckComment(food);
    const double judged = level.w->world->time();
    EXPECT_FALSE(level.feed->selectFood.has_value());
    EXPECT_FALSE(level.feed->selectedFoodComment.has_value());
    EXPECT_TRUE(level.feed->foods.empty());
    EXPECT_EQ(level.feed->selectComments, &level.feed->goodComments);
    EXPECT_EQ(std::count(level.feed->foodComments.begin(), level.feed->foodComments.end(), food), 0);
    EXPECT_EQ(test::TestWorld::CountLog(c.barLog), 1);
    // The request card turns green with its particle; the friendly line keeps its colour.
    EXPECT_TRUE(test::SameColor(request->background->color, Color(0, 1, 0, 1)));
    EXPECT_TRUE(test::SameColor(friendly->background->color, friendlyColor));
    EXPECT_TRUE(level.feed->commentParticle->isPlaying());

    // The next request opens a second later.
    level.w->StepUntil(judged + 0.95);
    EXPECT_FALSE(level.feed->selectFood.has_value());
    level.w->StepUntil(judged + 1.05);
    EXPECT_TRUE(level.feed->selectFood.has_value());

    level.w->StepUntil(judged + 18);  // a climb of up to 499 viewers, one or two frames each
    EXPECT_NEAR(level.bar->slider->value(), c.barAfter, 1e-3f);
    EXPECT_GE(level.viewers->viewerCount, 120);
    EXPECT_LE(level.viewers->viewerCount, 519);
    EXPECT_EQ(level.viewers->viewerText->text, std::to_string(level.viewers->viewerCount));
  }
}

TEST(CommentFeed, AWrongFoodAngersTheStreamerAndPaintsTheRequestCardsRed) {
  ChatLevel level({.foods = WantedFoods(3), .timer = false});
  ASSERT_TRUE(level.loaded) << level.errors;
  level.StepUntilRequestOpen();
  level.feed->isClicked = true;  // a tap: the request waits for the streamer
  level.w->StepSeconds(5.2);
  const auto tracked = level.feed->foods;
  ASSERT_GE(tracked.size(), 6u);
  std::vector<bool> wasWhite;
  for (const auto& card : tracked) wasWhite.push_back(test::SameColor(card->background->color, kWhite));
  ASSERT_GE(std::count(wasWhite.begin(), wasWhite.end(), true), 2);
  ASSERT_GE(std::count(wasWhite.begin(), wasWhite.end(), false), 2);
  level.bar->slider->SetValue(50);
  const Color lightColor = level.feed->mainLight->color;

  level.feed->CheckComment("Broccoli");
  EXPECT_TRUE(StreamerAngry());
  for (size_t i = 0; i < tracked.size(); ++i)
    EXPECT_EQ(test::SameColor(tracked[i]->background->color, Color(1, 0, 0, 1)), bool(wasWhite[i])) << i;
  // One wrong-food sound and one flash per tracked card.
  EXPECT_EQ(level.SoundsPlayed("wrong_buzzer"), int(tracked.size()));
  EXPECT_EQ(level.feed->selectComments, &level.feed->badComments);
  EXPECT_EQ(level.feed->selectEmoji, &level.feed->badEmoji);
  level.w->StepSeconds(0.28);
  EXPECT_TRUE(test::SameColor(level.feed->mainLight->color, Color(1, 0, 0, 1), 0.05f));
  level.w->StepSeconds(0.2);
  EXPECT_TRUE(test::SameColor(level.feed->mainLight->color, lightColor));

  level.w->StepSeconds(5);
  EXPECT_NEAR(level.bar->slider->value(), 53.3f, 1e-3f);  // 100 / 3 wanted foods, whole: 33 steps of 0.1
  EXPECT_GE(level.viewers->viewerCount, 0);
  EXPECT_LE(level.viewers->viewerCount, 15);
}

TEST(CommentFeed, AWrongFoodWithNoTrackedCardMakesNoSoundOrFlash) {
  ChatLevel level({.timer = false});
  ASSERT_TRUE(level.loaded) << level.errors;
  level.StepUntilRequestOpen();
  ASSERT_TRUE(level.feed->foods.empty());
  const Color lightColor = level.feed->mainLight->color;
  level.feed->CheckComment("Broccoli");
  level.w->StepSeconds(0.3);
  EXPECT_EQ(level.SoundsPlayed("wrong_buzzer"), 0);
  EXPECT_TRUE(test::SameColor(level.feed->mainLight->color, lightColor));
}

TEST(CommentFeed, AnEatenFoodIsNoLongerAskedForWhateverTheJudgement) {
  ChatLevel level;
  ASSERT_TRUE(level.loaded) << level.errors;
  level.w->Step();
  auto& list = level.feed->foodComments;
  EXPECT_EQ(list, (std::vector<std::string>{"Burger", "Pizza", "Donut", "Sushi"}));
  EXPECT_EQ(level.feed->foodCount, 4);
  // Listing again rebuilds the list: the same foods are not asked for twice.
  level.feed->FoodCommentList();
  EXPECT_EQ(list.size(), 4u);
  EXPECT_EQ(level.feed->foodCount, 4);

  // No request open: the food only leaves the list.
  level.feed->CheckComment("Pizza");
  EXPECT_EQ(list, (std::vector<std::string>{"Burger", "Donut", "Sushi"}));
  EXPECT_EQ(level.feed->selectComments, &level.feed->goodComments);

  // A wanted food that the chat did not ask for is a wrong food.
  level.StepUntilRequestOpen();
  const std::string asked = *level.feed->selectFood;
  const std::string other = asked == "Burger" ? "Sushi" : "Burger";
  level.feed->CheckComment(other);
  EXPECT_EQ(level.feed->selectComments, &level.feed->badComments);
  EXPECT_EQ(std::count(list.begin(), list.end(), other), 0);
  EXPECT_EQ(std::count(list.begin(), list.end(), asked), 1);
  EXPECT_EQ(level.feed->foodCount, 4);  // the bar's divisor stays
}

TEST(CommentFeed, AJudgementWithNoWantedFoodsCountedMovesTheBarAsForOne) {
  // A count of zero would divide the bar's step by zero: a crash for a
  // wrong food, an endless fill for a right one.
  for (bool right : {true, false}) {
    SCOPED_TRACE(right);
    ChatLevel level;
    ASSERT_TRUE(level.loaded) << level.errors;
    level.StepUntilRequestOpen();
    level.bar->slider->SetValue(50);
    level.feed->foodCount = 0;
    level.feed->CheckComment(right ? *level.feed->selectFood : "Broccoli");
    EXPECT_EQ(test::TestWorld::CountLog("CommentsController judged a food with no wanted foods listed"), 1);
    level.w->StepSeconds(3);
    EXPECT_NEAR(level.bar->slider->value(), right ? 0 : 60, 1e-3f);
  }
}

TEST(CommentFeed, FiveSecondsWithoutATapAreATimeOut) {
  ChatLevel level({.buildIndex = 1});
  ASSERT_TRUE(level.loaded) << level.errors;
  level.w->StepSeconds(4.9);
  EXPECT_EQ(test::TestWorld::CountLog("Still not select"), 0);
  while (test::TestWorld::CountLog("Still not select") == 0 && level.w->world->time() < 6) level.w->Step();
  const double timeOut = level.w->world->time();
  EXPECT_NEAR(timeOut, 5.03, 0.03);
  // Unfriendly chat, no change to viewers or bar, the asked food is kept.
  EXPECT_EQ(level.feed->selectComments, &level.feed->badComments);
  EXPECT_FALSE(level.feed->selectFood.has_value());
  EXPECT_TRUE(level.feed->selectedFoodComment.has_value());
  EXPECT_EQ(level.viewers->viewerCount, 20);
  EXPECT_FLOAT_EQ(level.bar->slider->value(), 100);
  level.w->StepUntil(timeOut + 1.05);
  EXPECT_TRUE(level.feed->selectFood.has_value());
  // The judgement restarted the timer: the next time-out is 5 s later.
  level.w->StepUntil(timeOut + 4.9);
  EXPECT_EQ(test::TestWorld::CountLog("Still not select"), 1);
  level.w->StepUntil(timeOut + 5.2);
  EXPECT_EQ(test::TestWorld::CountLog("Still not select"), 2);
}

TEST(CommentFeed, NoTimeOutAfterATapOrOnceTheLevelIsOver) {
  enum class Then { Tap, Completed, Failed };
  for (Then then : {Then::Tap, Then::Completed, Then::Failed}) {
    ChatLevel level({.buildIndex = 1});
    ASSERT_TRUE(level.loaded) << level.errors;
    level.w->StepSeconds(2);
    if (then == Then::Tap) level.feed->isClicked = true;
    if (then == Then::Completed) game::GameManager::Instance->isCompleted = true;
    if (then == Then::Failed) game::GameManager::Instance->isFailed = true;
    level.w->StepSeconds(8);
    EXPECT_EQ(test::TestWorld::CountLog("Still not select"), 0) << int(then);
  }
}

TEST(CommentFeed, StartingTheChatAgainRestartsTheTimeOut) {
  // A bonus level starts the chat twice in a row; the time-out still comes,
  // five seconds after the second start.
  ChatLevel level;
  ASSERT_TRUE(level.loaded) << level.errors;
  level.w->StepUntil(2);
  level.feed->Play(true);
  level.w->StepUntil(6.9);
  EXPECT_EQ(test::TestWorld::CountLog("Still not select"), 0);
  level.w->StepUntil(7.2);
  EXPECT_EQ(test::TestWorld::CountLog("Still not select"), 1);
}

TEST(CommentFeed, ALevelWithoutWantedFoodsNeverAsks) {
  ChatLevel level({.foods = {{"Broccoli", false}}});
  ASSERT_TRUE(level.loaded) << level.errors;
  level.w->StepSeconds(3);
  EXPECT_FALSE(level.feed->isPlay);
  EXPECT_FALSE(level.feed->selectFood.has_value());
  EXPECT_EQ(level.feed->foodCount, 0);
  EXPECT_GE(ActiveCards(level), 3);  // the chat still talks
}

TEST(CommentFeed, APauseHoldsRequestsUntilItEndsAndStopsTheTimer) {
  for (const Pause& p : kPauses) {
    SCOPED_TRACE(p.name);
    ChatLevel level({.hasBreakTime = true});
    ASSERT_TRUE(level.loaded) << level.errors;
    level.w->Step();
    EXPECT_FALSE(level.feed->hasAnimationBreak);  // a level with a break has no watched pauses
    level.w->StepUntil(0.5);
    level.feed->onBreakTime = true;  // the streamer sets it as the pause begins
    (level.feed->*p.begin)();
    EXPECT_EQ(level.feed->hasBreakTime, p.begin != &game::CommentsController::SetBreakTime);
    level.feed->Play(true);  // ignored during a pause
    level.w->StepUntil(3);
    EXPECT_FALSE(level.feed->selectFood.has_value());
    EXPECT_GE(ActiveCards(level), 3);  // friendly lines keep coming
    (level.feed->*p.end)();
    EXPECT_FALSE(level.feed->onBreakTime);
    level.w->StepUntil(3.95);
    EXPECT_FALSE(level.feed->selectFood.has_value());
    level.w->StepUntil(4.05);
    EXPECT_TRUE(level.feed->selectFood.has_value());
    // The timer stays stopped until the next judgement.
    level.w->StepUntil(12);
    EXPECT_EQ(test::TestWorld::CountLog("Still not select"), 0);
  }
  ChatLevel plain({.hasBreakTime = false});
  ASSERT_TRUE(plain.loaded);
  plain.w->Step();
  EXPECT_TRUE(plain.feed->hasAnimationBreak);
}

TEST(CommentFeed, APauseEndingWithARequestOpenAsksForThatFoodAgain) {
  // Drawing another food as the pause ends would change the request under a
  // card the player can still read, and judge the food on it wrong.
  for (const Pause& p : kPauses)
    for (int buildIndex : {2, 6}) {
      SCOPED_TRACE(std::string(p.name) + ", level " + std::to_string(buildIndex));
      ChatLevel level({.foods = WantedFoods(4), .buildIndex = buildIndex});
      ASSERT_TRUE(level.loaded) << level.errors;
      level.StepUntilRequestOpen();
      const std::string food = *level.feed->selectFood;
      for (int round = 0; round < 3; ++round) {
        level.feed->onBreakTime = true;
        (level.feed->*p.begin)();
        level.w->StepSeconds(2.5);
        (level.feed->*p.end)();
        // Until the next request card, and on it, the chat asks for the same food.
        CommentMovement* next = nullptr;
        const double end = level.w->world->time() + 3;
        while (!next && level.w->world->time() < end) {
          CommentMovement* card = StepUntilNextCard(level);
          EXPECT_EQ(level.feed->selectFood, food) << round;
          if (card->currentComment() == food + " ") next = card;
        }
        EXPECT_NE(next, nullptr) << "the request card came out again, round " << round;
      }
    }
}

TEST(CommentFeed, ARepeatStillDueAfterAJudgementAsksAgainOnlyAfterATimeOut) {
  // A judgement cancels no pending call: the repeat of the request that was
  // scheduled with its last card still comes. After a time-out it asks for
  // the same food again; after an eaten food there is nothing to repeat.
  struct Case {
    const char* what;
    bool eaten;    // a food was eaten (else the time-out judged)
    bool right;
    bool repeats;
  };
  for (Case c : {Case{"time-out", false, false, true}, Case{"right food", true, true, false},
                 Case{"wrong food", true, false, false}}) {
    SCOPED_TRACE(c.what);
    ChatLevel level({.foods = WantedFoods(4), .buildIndex = 2});
    ASSERT_TRUE(level.loaded) << level.errors;
    level.StepUntilRequestOpen();
    const std::string food = *level.feed->selectFood;
    StepUntilNextCard(level);  // the request card: its repeat is now due in 2.2 s
    if (!c.eaten) {
      while (test::TestWorld::CountLog("Still not select") == 0) level.w->Step();
    } else {
      level.feed->CheckComment(c.right ? food : std::string("Broccoli"));
    }
    EXPECT_FALSE(level.feed->selectFood.has_value());
    level.feed->SendCall("ShowSameFoodComment");  // the repeat that was due
    EXPECT_EQ(level.feed->selectFood.has_value(), c.repeats);
    if (c.repeats) {
      EXPECT_EQ(level.feed->selectFood, food);
      EXPECT_EQ(level.feed->selectComments->front(), food);
    }
  }
}

TEST(CommentFeed, ABonusLevelChatWaitsForTheFoodPanel) {
  ChatLevel level({.foodPanel = true});
  ASSERT_TRUE(level.loaded) << level.errors;
  game::ScrollDetect::Instance->isScrollBarEnable = true;
  level.w->StepSeconds(3);
  EXPECT_EQ(ActiveCards(level), 0);
  EXPECT_FALSE(level.feed->isPlay);
  EXPECT_TRUE(level.feed->foodComments.empty());

  game::ScrollDetect::Instance->isScrollBarEnable = false;
  level.feed->PlayForScrollDetect();
  level.feed->Play(true);  // the panel starts the chat a second time
  const double handedOver = level.w->world->time();
  level.w->Step();
  EXPECT_EQ(ActiveCards(level), 1);
  EXPECT_EQ(level.feed->foodCount, 4);
  level.w->StepUntil(handedOver + 0.85);
  EXPECT_TRUE(level.feed->selectFood.has_value());
  level.w->StepUntil(handedOver + 5.3);
  EXPECT_EQ(test::TestWorld::CountLog("Still not select"), 1);
}

// ---- cooking levels ----

class TestCookingManager : public game::CookingManager {
 public:
  static void Describe(engine::ClassInfo<TestCookingManager>& c) { c.Inherit<game::CookingManager>(); }
  void SetState(game::CookingState s) { _currentCookingState = s; }
};

class CookingChat : public ::testing::Test {
 protected:
  void SetUp() override {
    ChatOptions options;
    options.extraObjects = R"(, {"name": "Container", "children": [
        {"name": "Meatball", "components": [{"type": "TargetFood", "name": "Meatball", "happyFood": true}]},
        {"name": "BadBall", "components": [{"type": "TargetFood", "name": "Bad Meatball", "happyFood": false}]}]})";
    level = std::make_unique<ChatLevel>(options);
    ASSERT_TRUE(level->loaded) << level->errors;
    GameObject* go = level->w->world->CreateObject("CookingManager");
    cooking = go->AddComponent<TestCookingManager>();
    cooking->idleComments = {"what will we cook?"};
    cooking->pickingComments = {"pick the good stuff"};
    cooking->slicingComments = {"chop chop"};
    cooking->pController = game::PlayerControllerV2::Instance;
    cooking->pController->foodCount = 10;
    cooking->_foodContainer = &level->w->world->ActiveScene()->Find("Container")->transform();
    game::GameManager::Instance->cookingManager = cooking;
    level->w->Step();  // the cooking manager's start-up sets the phase IDLE
  }
  std::unique_ptr<ChatLevel> level;
  TestCookingManager* cooking = nullptr;
};

TEST_F(CookingChat, StaysSilentUntilChoosingStartsThenTalksAboutThePhase) {
  level->w->StepSeconds(2);
  EXPECT_EQ(ActiveCards(*level), 0);
  cooking->startChoose = true;
  level->feed->Play(true);
  level->w->Step();
  EXPECT_EQ(level->LastCard()->currentComment().rfind("what will we cook?  ", 0), 0u);
  level->w->StepSeconds(2);
  EXPECT_FALSE(level->feed->isPlay);  // no requests before the meal

  cooking->SetState(game::CookingState::CUTTING);
  EXPECT_EQ(StepUntilNextCard(*level)->currentComment().rfind("chop chop  ", 0), 0u);

  // Quiet while cooking, and whenever the streamer has nothing left to eat.
  cooking->SetState(game::CookingState::COOKING);
  level->w->StepSeconds(3);
  EXPECT_EQ(ActiveCards(*level), 0);
  cooking->SetState(game::CookingState::IDLE);
  cooking->pController->foodCount = 0;
  level->w->StepSeconds(3);
  EXPECT_EQ(ActiveCards(*level), 0);
}

TEST_F(CookingChat, PickingSometimesNamesAnIngredientInsteadOfAChatLine) {
  cooking->startChoose = true;
  cooking->SetState(game::CookingState::INGREDIENTS);
  level->w->Step();
  auto countHidden = [&] {
    int hidden = 0;
    for (int i = 0; i < 300; ++i) {
      level->feed->SpawnComment();
      hidden += !level->LastCard()->gameObject().activeSelf();
    }
    return hidden;
  };
  // Fewer than three ingredients to name: those calls show nothing.
  const int hidden = countHidden();
  EXPECT_GT(hidden, 60);
  EXPECT_LT(hidden, 120);

  for (const char* name : {"Tomato", "Onion", "Cheese"}) {
    GameObject* go = level->w->world->CreateObject(name);
    auto* food = go->AddComponent<game::TargetFood>();
    food->name = name;
    cooking->foodTarget.push_back(food);
  }
  EXPECT_EQ(countHidden(), 0);
  // An ingredient card: the name, black on white.
  CommentMovement* named = nullptr;
  for (int i = 0; i < 50 && !named; ++i) {
    level->feed->SpawnComment();
    const std::string text = level->LastCard()->currentComment();
    if (text.rfind("pick the good stuff", 0) != 0) named = level->LastCard();
  }
  ASSERT_NE(named, nullptr);
  EXPECT_TRUE(std::regex_match(named->currentComment(), std::regex("(Tomato|Onion|Cheese)  [AB]( [AB]){0,2}")));
  level->w->StepSeconds(0.15);
  EXPECT_TRUE(test::SameColor(named->background->color, kWhite));
  EXPECT_TRUE(test::SameColor(named->text->color, Color(0, 0, 0, 1)));
}

// The request timer starts with the chat when choosing starts, as it does in
// every level, and runs out five seconds later in the middle of choosing.
// No request is open then, so its judgement changes nothing a player sees:
// no viewer or mood change, no grumpy chat, no angry streamer, no request
// card, and it does not start another timer. The meal's own timer starts
// with the meal.
TEST_F(CookingChat, TheRequestTimerOfThePhasesBeforeTheMealRunsOutUnseen) {
  cooking->startChoose = true;
  cooking->SetState(game::CookingState::INGREDIENTS);
  level->feed->Play(true);
  const int viewers = level->viewers->viewerCount;
  const float bar = level->bar->Value();
  level->w->StepSeconds(5.3);
  EXPECT_EQ(test::TestWorld::CountLog("CHECK COMMENT"), 1);
  EXPECT_EQ(test::TestWorld::CountLog("select food:  food: " + level->feed->stillNotSelect), 1);
  EXPECT_EQ(test::TestWorld::CountLog("Still not select"), 0);
  EXPECT_EQ(level->viewers->viewerCount, viewers);
  EXPECT_EQ(level->bar->Value(), bar);
  EXPECT_EQ(level->feed->selectComments, &level->feed->goodComments);
  EXPECT_FALSE(game::PlayerControllerV2::Instance->anim->GetBool("Angry"));
  level->w->StepSeconds(10);
  EXPECT_EQ(test::TestWorld::CountLog("CHECK COMMENT"), 1) << "one timer, and it is not restarted";
  EXPECT_FALSE(level->feed->isPlay);

  cooking->SetState(game::CookingState::EATING);
  level->feed->Play(true);
  level->w->StepSeconds(5.3);
  EXPECT_EQ(test::TestWorld::CountLog("Still not select"), 1) << "the meal asks, and waits five seconds";
}

TEST_F(CookingChat, AsksForTheCookedFoodsOnceEatingStarts) {
  cooking->startChoose = true;
  level->w->StepSeconds(2);
  EXPECT_FALSE(level->feed->isPlay);
  cooking->SetState(game::CookingState::EATING);
  level->feed->Play(true);
  EXPECT_EQ(level->feed->foodComments, std::vector<std::string>{"Meatball"});
  level->w->StepSeconds(0.85);
  EXPECT_EQ(level->feed->selectFood, "Meatball");
  // While the streamer still has food, cards carry plain lines without emoji.
  EXPECT_EQ(StepUntilNextCard(*level)->currentComment(), "Meatball ");
  EXPECT_TRUE(std::regex_match(StepUntilNextCard(*level)->currentComment(), std::regex("(so tasty|yum) ")));
}

}  // namespace

namespace {

TEST(CommentFeed, AChatWithoutLinesOrCardsSaysSoAndCarriesOn) {
  test::TempDir dir;
  dir.Write("build.json", R"({"scenes": ["c.json", "c.json"]})");
  dir.Write("templates/Bare.json", R"({"name": "Bare", "components": [{"type": "CommentMovement"}]})");
  dir.Write("c.json", R"({"name": "C", "objects": [
    {"name": "GameManager", "components": [{"type": "GameManager"}]},
    {"name": "Chat", "components": [{"type": "Canvas"}, {"type": "CommentsController", "objectPool": "Chat"},
      {"type": "ObjectPooling", "pools": [{"objectPrefab": "templates/Bare.json", "poolSize": 2, "parentCanvas": "Chat"},
                                          {"objectPrefab": null, "poolSize": 3, "parentCanvas": "Chat"}]}]},
    {"name": "Burger", "components": [{"type": "TargetFood", "name": "Burger", "happyFood": true}]},
    {"name": "Pizza", "components": [{"type": "TargetFood", "name": "Pizza", "happyFood": true}]}]})");
  test::TestWorld w(dir.path);
  ASSERT_TRUE(w.Load(1));
  w.StepSeconds(1);
  auto* feed = game::CommentsController::Instance.Get();
  ASSERT_NE(feed, nullptr);
  // No viewers, bar, streamer, light or sound player here: the judgements
  // still run.
  feed->CheckComment(feed->selectFood.value_or("Burger"));
  w.StepSeconds(1.1);
  ASSERT_TRUE(feed->selectFood.has_value());
  feed->CheckComment("Onion");
  EXPECT_EQ(feed->selectComments, &feed->badComments);
  w.StepSeconds(6);
  // Each missing piece is named once, with where it is missing.
  EXPECT_EQ(test::TestWorld::CountLog("Chat: CommentsController.icons is empty"), 1);
  EXPECT_EQ(test::TestWorld::CountLog("Chat: CommentsController.goodComments is empty"), 1);
  EXPECT_EQ(test::TestWorld::CountLog("Chat: ObjectPooling.pools[1] has no objectPrefab"), 1);
  EXPECT_EQ(test::TestWorld::CountLog("a chat card needs a child \"Background\""), 2);
  EXPECT_TRUE(feed->isPlay);
}

}  // namespace
