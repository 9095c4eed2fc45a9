/*
 * Runs the chat on two schedules that meet in shared pointers. A repeating call puts out cards
 * whose text comes from whatever selectComments and selectEmoji point at, while separately
 * scheduled calls open a request by pointing them at a one-name list. Ordinary cards raise
 * FoodCommentEvent, whose handler turns the chat friendly after a request card and schedules the
 * next request. CheckComment compares an eaten food, or the time-out text, with selectFood, sets
 * the tone, recolours the cards collected in foods and closes the request. No request opens while
 * foodComments is empty, so FoodCommentList has to run first.
 */
#include "game/audience/CommentsController.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/tween/TweenService.h"
#include "game/audience/BarController.h"
#include "game/audience/CommentMovement.h"
#include "game/audience/ObjectPooling.h"
#include "game/audience/ViewerController.h"
#include "game/cooking/CookingManager.h"
#include "game/core/TargetFood.h"
#include "game/core/AudioManager.h"
#include "game/core/GameManager.h"
#include "game/eater/PlayerControllerV2.h"
#include "game/ui/ScrollDetect.h"

namespace game {

using engine::Color;
using engine::Log;
using engine::Random;

engine::Ref<CommentsController> CommentsController::Instance;

namespace {

constexpr float kRequestDelay = 0.8f;     // after start-up, before the first request
constexpr float kRepeatDelay = 2.2f;      // a request card, then the same request again
constexpr float kNextRequestDelay = 1.0f;  // after a judgement or a pause
constexpr int kTimeOutSteps = 50;         // 0.1 s steps without a tap: 5 s
constexpr int kWrongFoodSound = 17;

// Colours compare as equal when they are within 0.00001 of each other.
bool SameColor(const Color& a, const Color& b) {
  // Compares the squared distance with 0.00001 squared, which spares the square root. Alpha counts
  // too: white at alpha 0.85 differs by 0.0225 and is not taken for white.
  const Color d = a - b;
  return d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w < 9.9999994e-11f;
}

std::string FormatFloat(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", double(v));
  return text;
}

GameManager* Manager() { return GameManager::Instance.Get(); }

// Null means no cooking level is running; callers then treat the level as a plain eating level.
CookingManager* Cooking() {
  GameManager* gm = Manager();
  return gm ? gm->cookingManager.Get() : nullptr;
}

bool FoodPanelUp() { return ScrollDetect::Instance && ScrollDetect::Instance->isScrollBarEnable; }

// Gives 0 without a manager, which takes the same branches as an early level other than level 1.
int LevelId() { return Manager() ? Manager()->id : 0; }

// The designer's lists every card draws from, by field name.
std::vector<std::pair<const char*, const std::vector<std::string>*>> DrawnLists(const CommentsController& f) {
  // The pointers lead into f itself, so the result must not outlive it. The check and Start share
  // this table, so a list added here is covered by both.
  return {{"icons", &f.icons},
          {"goodComments", &f.goodComments},
          {"badComments", &f.badComments},
          {"goodEmoji", &f.goodEmoji},
          {"badEmoji", &f.badEmoji}};
}

}  // namespace

void CommentsController::Describe(engine::ClassInfo<CommentsController>& c) {
  c.Field("spawnInterval", &CommentsController::spawnInterval)
      .Field("objectPool", &CommentsController::objectPool)
      .Field("spawnPos", &CommentsController::spawnPos)
      .Field("icons", &CommentsController::icons)
      .Field("goodComments", &CommentsController::goodComments)
      .Field("badComments", &CommentsController::badComments)
      .Field("goodEmoji", &CommentsController::goodEmoji)
      .Field("badEmoji", &CommentsController::badEmoji)
      .Field("commentParticle", &CommentsController::commentParticle)
      .Field("heartParticle", &CommentsController::heartParticle)
      .Field("stillNotSelect", &CommentsController::stillNotSelect)
      .Field("hasBreakTime", &CommentsController::hasBreakTime)
      .Field("hasAnimationBreak", &CommentsController::hasAnimationBreak)
      .Field("targetCookingEat", &CommentsController::targetCookingEat);
  // The strings passed to Invoke, InvokeRepeating and CancelInvoke below are among these names, so
  // a renamed method has to change in both places.
  c.Call("PlayForScrollDetect", &CommentsController::PlayForScrollDetect)
      .Call("FoodCommentList", &CommentsController::FoodCommentList)
      .Call("SpawnedFoodComment", &CommentsController::SpawnedFoodComment)
      .Call("SetBreakTime", &CommentsController::SetBreakTime)
      .Call("FinisToBreakTime", &CommentsController::FinisToBreakTime)
      .Call("WatchAnimations", &CommentsController::WatchAnimations)
      .Call("FinishWatchedAnimations", &CommentsController::FinishWatchedAnimations)
      .Call("SpawnComment", &CommentsController::SpawnComment)
      .Call("ShowFoodComments", &CommentsController::ShowFoodComments)
      .Call("ShowSameFoodComment", &CommentsController::ShowSameFoodComment)
      .Call("ForHandAnimation", &CommentsController::ForHandAnimation);
  c.Check([](const CommentsController& f, engine::CheckReport& r) {
    for (auto [name, list] : DrawnLists(f))
      if (list->empty()) r.Error(name, "needs at least one entry: every chat card draws from it");
    if (!f.objectPool) r.Error("objectPool", "no card pool: the chat cannot show any card");
    if (!f.spawnPos) r.Error("spawnPos", "no spawn point for the chat cards");
    if (f.stillNotSelect.empty()) r.Error("stillNotSelect", "must name the time-out (any text that is not a food)");
  });
}

void CommentsController::Awake() {
  if (!Instance) Instance = this;
  selectComments = &goodComments;
  selectEmoji = &goodEmoji;
}

// With the food panel up this stops before any scheduling, subscription or light colour;
// PlayForScrollDetect does those later. The pointers and the light are ready by then.
void CommentsController::Start() {
  foodComments.clear();
  foods.clear();
  mainLight = world().FindObjectOfType<engine::Light>();
  selectComments = &goodComments;
  selectEmoji = &goodEmoji;
  for (auto [name, list] : DrawnLists(*this))
    if (list->empty())
      Log::Error(transform().Path() + ": CommentsController." + name + " is empty; its cards get no " + name);
  // A bonus level's chat waits for the food panel to hand over.
  if (FoodPanelUp()) return;
  // Replaces the designer's interval, and has to come before Play, which hands the value to
  // InvokeRepeating.
  spawnInterval = 0.74f;
  Play(true);
  hasAnimationBreak = !hasBreakTime;
  ListenToFoodComments();
  if (mainLight) startLightColor = mainLight->color;
}

void CommentsController::PlayForScrollDetect() {
  spawnInterval = 0.74f;
  Play(true);
  ListenToFoodComments();
  if (mainLight) startLightColor = mainLight->color;
}

void CommentsController::ListenToFoodComments() {
  // One subscription is enough: a second handler would find the count
  // already reset and do nothing.
  if (_listening) return;
  // The signal is a member of this object, so the handler does not outlive the pointer it
  // captures.
  _listening = true;
  FoodCommentEvent.Subscribe([this] { DetectFoodCommentCount(); });
}

// Passing false leaves the card rhythm and the time-out alone and only schedules a request and
// rebuilds the food list. An early return schedules nothing, so Play must be called again once the
// break is over or choosing has begun.
void CommentsController::Play(bool restartSpawning) {
  if (onBreakTime) return;
  // A cooking level's chat starts when ingredient choosing starts.
  if (CookingManager* cm = Cooking(); cm && !cm->startChoose) return;
  if (restartSpawning) {
    // Without this, each restart would add another repeating call and the cards would come faster
    // and faster.
    CancelInvoke("SpawnComment");
    InvokeRepeating("SpawnComment", 0, spawnInterval);
    RestartRequestTimer();
  }
  Invoke("ShowFoodComments", LevelId() == 1 ? 0.0f : kRequestDelay);
  FoodCommentList();
}

void CommentsController::FoodCommentList() {
  // Built afresh each time: listing the same foods twice would make the chat
  // ask for foods already eaten and halve every step of the mood bar.
  foodComments.clear();
  std::vector<TargetFood*> candidates;
  if (CookingManager* cm = Cooking()) candidates = cm->targetFoods();
  else candidates = world().FindObjectsOfType<TargetFood>();
  for (TargetFood* food : candidates)
    if (food->happyFood) foodComments.push_back(food->name);
  // Stays fixed while CheckComment removes eaten foods from the list, so the steps keep their
  // size: with four wanted foods each right one is worth 25, the last as much as the first.
  foodCount = int(foodComments.size());
}

bool CommentsController::CookingButNotEating() const {
  CookingManager* cm = Cooking();
  return cm && cm->currentCookingState() != CookingState::EATING;
}

// Writes the name twice because the copies end differently: selectFood lasts until the verdict,
// selectedFoodComment serves the repeats. foodName may refer to the string inside
// selectedFoodComment, as when ShowSameFoodComment calls, so that member must not be reset in here
// before the last use of foodName.
void CommentsController::OpenRequest(const std::string& foodName) {
  isPlay = true;
  whish = true;
  selectFood = foodName;
  selectedFoodComment = foodName;
  _requestComments = {foodName};
  // Points at a member, not a local, because SpawnComment reads it on a later tick. With one
  // entry, the draw can only give the requested name.
  selectComments = &_requestComments;
  selectEmoji = nullptr;
  Invoke("ForHandAnimation", 1);
}

// Does not schedule itself again. After an early return, the next request depends on Play, a
// verdict, the event handler or the end of a pause.
void CommentsController::ShowFoodComments() {
  if (CookingButNotEating() || foodComments.empty()) return;
  const int k = Random::Range(0, int(foodComments.size()));
  OpenRequest(foodComments[size_t(k)]);
}

// A right or wrong verdict resets selectedFoodComment, so a repeat still pending from that request
// comes to nothing here.
void CommentsController::ShowSameFoodComment() {
  if (CookingButNotEating() || foodComments.empty() || !selectedFoodComment) return;
  OpenRequest(*selectedFoodComment);
}

void CommentsController::ForHandAnimation() { isFoodCommentsSpawned = true; }

const std::string& CommentsController::Draw(const std::vector<std::string>& list) {
  // Static because the function returns a reference, which must stay valid after the call.
  static const std::string kNothing;
  if (list.empty()) return kNothing;  // reported once at start-up
  return list[size_t(Random::Range(0, int(list.size())))];
}

std::string CommentsController::BuildEmoji(const std::vector<std::string>* source) {
  std::string emoji;
  if (!source) return emoji;
  // The upper bound is exclusive, as in the index draws, so this gives one to three emoji. They
  // are drawn independently and may repeat; each brings its own leading space.
  const int n = Random::Range(1, 4);
  for (int i = 0; i < n; ++i) emoji += " " + Draw(*source);
  return emoji;
}

void CommentsController::PlaceCard(engine::GameObject& card) {
  if (spawnPos) card.transform().SetPosition(spawnPos->transform().position());
  card.transform().localScale = engine::Vec3(1, 1, 1);
  card.SetActive(true);
}

// Each successful call uses up a turn in the pool's rotation and returns an already active card,
// so a caller that then shows nothing has to deactivate it.
engine::GameObject* CommentsController::TakeCard() {
  if (!objectPool) return nullptr;
  return objectPool->GetPooledObject(0);
}

// One tick of the chat. The steps keep a fixed order: text first, then the event, then the record
// in foods, because the event handler may switch selectComments and selectEmoji back to the
// friendly lists. Raised earlier, it could replace a request's text before the card got it.
void CommentsController::SpawnComment() {
  if (FoodPanelUp()) return;
  if (CookingManager* cm = Cooking(); cm && cm->currentCookingState() != CookingState::EATING) {
    SpawnPhaseComment(*cm);
    return;
  }
  engine::GameObject* card = TakeCard();
  if (!card) return;
  if (CommentMovement* comment = card->GetComponent<CommentMovement>()) {
    const std::string emoji = BuildEmoji(selectEmoji);
    CookingManager* cm = Cooking();
    // In a cooking level whose player controller still counts food, the card carries its line
    // without emoji.
    if (cm && cm->pController && cm->pController->foodCount != 0) {
      SpawnCookedFoodComment(*comment, *selectComments);
    } else {
      const std::string sprite = Draw(icons);
      comment->SetContent(sprite, Draw(*selectComments) + " " + emoji, whish);
    }
    FoodCommentEvent.Raise();
    // selectFood stays set after the chat has turned friendly, so the friendly cards that follow a
    // request are collected too. CheckComment tells them apart by their background colour.
    if (selectFood) foods.push_back(comment);
  }
  PlaceCard(*card);
}

// Phase cards neither raise FoodCommentEvent nor enter foods, so they take no part in requests or
// verdicts. Nothing is shown without a player controller or when its foodCount is 0.
void CommentsController::SpawnPhaseComment(CookingManager& cm) {
  if (!cm.pController || cm.pController->foodCount == 0) return;
  engine::GameObject* card = TakeCard();
  if (!card) return;
  const std::vector<std::string>* lines = nullptr;
  switch (cm.currentCookingState()) {
    case CookingState::IDLE: lines = &cm.idleComments; break;
    case CookingState::INGREDIENTS: lines = &cm.pickingComments; break;
    case CookingState::CUTTING: lines = &cm.slicingComments; break;
    default: card->SetActive(false); return;  // the chat is quiet while cooking
  }
  if (cm.currentCookingState() == CookingState::INGREDIENTS && Random::Range(0, 10) <= 2) {
    // Three calls in ten name an ingredient instead. The plain card goes
    // first, so a pool of one still shows the ingredient.
    card->SetActive(false);
    // With fewer than three entries in foodTarget, or no food returned, this tick shows no card at
    // all.
    if (cm.foodTarget.size() >= 3)
      if (TargetFood* food = cm.GetRandomFoodTargettedFromShelf()) SpawnFoodComment(*food);
    return;
  }
  // Phase chatter uses the friendly emoji whatever selectEmoji points at.
  const std::string emoji = BuildEmoji(&goodEmoji);
  const std::string sprite = Draw(icons);
  if (CommentMovement* comment = card->GetComponent<CommentMovement>())
    comment->SetContent(sprite, Draw(*lines) + " " + emoji, whish);
  PlaceCard(*card);
}

// Gives the card the black on white of a request, but does not add it to foods, so its white
// background does not make it part of a later verdict.
void CommentsController::SpawnFoodComment(TargetFood& food) {
  engine::GameObject* card = TakeCard();
  if (!card) return;
  const std::string emoji = BuildEmoji(&goodEmoji);
  const std::string sprite = Draw(icons);
  if (CommentMovement* comment = card->GetComponent<CommentMovement>()) {
    comment->SetContent(sprite, food.name + " " + emoji, whish);
    comment->SetCommentColor(engine::Colors::black);
    comment->SetCommmentBackgroundColor(engine::Colors::white);
  }
  PlaceCard(*card);
}

void CommentsController::SpawnCookedFoodComment(CommentMovement& comment, const std::vector<std::string>& comments) {
  const std::string sprite = Draw(icons);
  comment.SetContent(sprite, Draw(comments) + " ", whish);
}

// Changes only the tone. selectFood is left alone, so an open request can still be answered while
// friendly lines run.
void CommentsController::BackToFriendlyChat() {
  whish = false;
  selectComments = &goodComments;
  selectEmoji = &goodEmoji;
}

// Runs for every raise of the event, but acts only at a count of exactly 1 and resets it to 0,
// ready for the next request card.
void CommentsController::DetectFoodCommentCount() {
  // Right after the first request card of a request came out.
  if (foodCommentSpawnedCount != 1) return;
  // A request still pending would otherwise open beside the one scheduled below and could replace
  // the food being asked for.
  CancelInvoke("ShowFoodComments");
  BackToFriendlyChat();
  foodCommentSpawnedCount = 0;
  if (LevelId() < 6) {
    // Early levels repeat the same food until it is eaten; later ones may
    // switch to another.
    CancelInvoke("ShowSameFoodComment");
    Log::Info("selected food: " + selectedFoodComment.value_or(""));
    // At 0.74 s per card, the ticks after a request card fall at 0.74, 1.48 and 2.22 s. The
    // request reopens at 2.2 s, so about two friendly lines stand between two request cards.
    Invoke(selectedFoodComment ? "ShowSameFoodComment" : "ShowFoodComments", kRepeatDelay);
  } else {
    Invoke("ShowFoodComments", kRepeatDelay);
  }
}

// On a time-out this is reached through CheckComment from inside the very routine it stops; the
// timer has no statement left after that call.
void CommentsController::RestartRequestTimer() {
  // The feed's only routines are request timers.
  StopAllRoutines();
  foodCommentCount = 0;
  StartRoutine(IncreaceFoodCommentSpawnCount());
}

engine::Routine CommentsController::IncreaceFoodCommentSpawnCount() {
  // A tap ends the loop early: after two seconds the count is about 20, so the test for 50 below
  // fails and no time-out is judged.
  for (int i = 0; i < kTimeOutSteps && !isClicked; ++i) {
    foodCommentCount += 1;
    co_await engine::WaitSeconds(0.1f);
  }
  GameManager* gm = Manager();
  const bool levelOver = gm && (gm->isCompleted || gm->isFailed);
  if (foodCommentCount == kTimeOutSteps && !levelOver) CheckComment(stillNotSelect);
}

// Takes the name of an eaten food or stillNotSelect. A match raises viewers and bar, a time-out
// only sours the tone, and another food lowers both and angers the player. All three restart the
// timer and lead to a new request.
void CommentsController::CheckComment(const std::string& food) {
  Log::Warning("CHECK COMMENT");
  Log::Warning("select food: " + selectFood.value_or("") + " food: " + food);
  // An eaten food is no longer asked for, whatever the outcome.
  if (auto it = std::find(foodComments.begin(), foodComments.end(), food); it != foodComments.end())
    foodComments.erase(it);
  // Without an open request the food is only struck off the list: no reaction, no timer restart
  // and no new request.
  if (!selectFood) return;

  // The bar moves by a share of the wanted foods; a level that lists none
  // still moves as if it had one rather than dividing by zero.
  const int divisor = foodCount > 0 ? foodCount : 1;
  if (foodCount <= 0) Log::Warning(transform().Path() + ": CommentsController judged a food with no wanted foods listed");

  if (food == *selectFood) {
    foodCommentCount = 0;
    selectedFoodComment.reset();
    selectComments = &goodComments;
    selectEmoji = &goodEmoji;
    // The five seconds count from the verdict, not from the next request, which opens one second
    // later and so has about four left.
    RestartRequestTimer();
    if (ViewerController::Instance) ViewerController::Instance->IncreaseViewer(Random::Range(100, 500));
    const float v = 100.0f / float(divisor);
    if (BarController::Instance) BarController::Instance->HappyState(v);
    Log::Info("BAR: " + FormatFloat(v));
    for (const auto& card : foods) {
      // White marks the request cards. A card turned green no longer matches, so one that is
      // listed twice, after the pool has reused it, is handled once.
      if (!card || !card->background || !SameColor(card->background->color, engine::Colors::white)) continue;
      card->background->color = engine::Colors::green;
      if (commentParticle) {
        commentParticle->transform().SetPosition(card->background->transform().position() + engine::Vec3(0.1f, 0, 0));
        commentParticle->Play();
        if (card->whish && heartParticle) heartParticle->Play();
      }
    }
  } else if (food == stillNotSelect) {
    Log::Info("Still not select");
    // selectedFoodComment is kept here, unlike in the other two outcomes, so a repeat already
    // scheduled can still ask for the same food.
    foodCommentCount = 0;
    selectComments = &badComments;
    selectEmoji = &badEmoji;
    RestartRequestTimer();
  } else {
    foodCommentCount = 0;
    // The unfriendly tone lasts until the event handler sees the next request card and calls
    // BackToFriendlyChat.
    selectComments = &badComments;
    selectedFoodComment.reset();
    selectEmoji = &badEmoji;
    RestartRequestTimer();
    if (PlayerControllerV2::Instance) PlayerControllerV2::Instance->SetAngry(true);
    if (ViewerController::Instance) ViewerController::Instance->DecreaseViewer(Random::Range(5, 50));
    // This is an integer division, unlike the step for a right food: with three wanted foods it
    // passes 33, where HappyState gets 33.3333.
    if (BarController::Instance) BarController::Instance->SadState(float(100 / divisor));
    AudioManager* sfx = Manager() ? Manager()->SFXController() : nullptr;
    for (const auto& card : foods) {
      if (card && card->background && SameColor(card->background->color, engine::Colors::white))
        card->background->color = engine::Colors::red;
      if (sfx) sfx->Play(kWrongFoodSound);
      FlashLightRed();
    }
  }
  // Closes the request only after the branches have compared against it. From here new cards are
  // no longer collected, and the cleared list keeps old cards out of the next verdict. Once the
  // last wanted food is gone, the call scheduled below finds an empty list and asks for nothing.
  selectFood.reset();
  whish = false;
  foods.clear();
  Invoke("ShowFoodComments", kNextRequestDelay);
}

// Fades to red in 0.3 s and back in 0.1 s. The way back aims at the colour stored at start-up, not
// the one found at the call, so a flash that begins during another does not settle on a reddish
// light.
void CommentsController::FlashLightRed() {
  if (!mainLight) return;
  engine::Light* light = mainLight.Get();
  auto get = [light] { return light->color; };
  auto set = [light](engine::Vec4 c) { light->color = c; };
  engine::Ref<CommentsController> self(this);
  world().Service<engine::TweenService>()
      .To<engine::Vec4>(get, set, engine::Colors::red, 0.3f)
      .SetTarget(&light->gameObject(), light->LifeToken())
      .OnComplete([self, light, get, set] {
        // The controller may be gone when the first fade ends, and both the tween service and the
        // stored colour are reached through it.
        if (!self) return;
        self->world().Service<engine::TweenService>().To<engine::Vec4>(get, set, self->startLightColor, 0.1f)
            .SetTarget(&light->gameObject(), light->LifeToken());
      });
}

// Cards keep coming in the friendly tone. Only new requests and the time-out stop; a pending
// repeat is not cancelled, and selectFood keeps its value for ResumeRequests.
void CommentsController::SetBreakTime() {
  CancelInvoke("ShowFoodComments");
  StopAllRoutines();
  BackToFriendlyChat();
  hasBreakTime = false;  // a level grants one break
}

void CommentsController::ResumeRequests() {
  // A request that came out again during the pause (a repeat that was
  // already due) stays the one asked for: drawing another food now would
  // change the request under a card the player can still read.
  Invoke(selectFood ? "ShowSameFoodComment" : "ShowFoodComments", kNextRequestDelay);
}

void CommentsController::FinisToBreakTime() {
  ResumeRequests();
  onBreakTime = false;
}

// Pauses requests as SetBreakTime does, but leaves hasBreakTime as it is, so an animation does not
// use up the level's break.
void CommentsController::WatchAnimations() {
  CancelInvoke("ShowFoodComments");
  StopAllRoutines();
  BackToFriendlyChat();
}

void CommentsController::FinishWatchedAnimations() {
  ResumeRequests();
  onBreakTime = false;
}

// Looks for the name anywhere in the card's text, since emoji may follow it. A name inside a
// longer one matches as well, such as "egg" in "eggplant", and an empty name matches any text.
bool CommentsController::IsCookEatingTarget(const std::string& targetToEat) {
  if (!targetCookingEat || targetCookingEat->currentComment().find(targetToEat) == std::string::npos) return false;
  CommentMovement& card = *targetCookingEat;
  if (card.gameObject().activeInHierarchy()) {
    if (card.background) card.background->color = engine::Colors::green;
    if (card.text) card.text->color = engine::Colors::white;
  }
  // Each target is answered once: later calls return false until a new card is set. The result is
  // true even if the card was already hidden and got no new colours.
  targetCookingEat.Reset();
  return true;
}

// Raises the signal without putting out a card. Before ListenToFoodComments has run there is no
// handler and nothing happens.
void CommentsController::SpawnedFoodComment() {
  if (FoodCommentEvent.HasSubscribers()) FoodCommentEvent.Raise();
}

}  // namespace game
