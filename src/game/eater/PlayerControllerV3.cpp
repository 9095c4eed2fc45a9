/*
 * Takes a tap, swaps in the hand copy and bites it, with the filling of the face decided in Eat.
 * While the face has room Eat itself lets the next tap in; once it is full the face drains, and
 * ready is left to FinishEat. foodCount runs up towards maxFood, and the FinishEat that finds it
 * there reads the mood bar for the result. Unlike PlayerControllerV2, this streamer also takes
 * food without a chat.
 */
#include "game/eater/PlayerControllerV3.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/tween/TweenService.h"
#include "game/audience/BarController.h"
#include "game/audience/CommentsController.h"
#include "game/core/GameManager.h"
#include "game/core/Timer.h"

namespace game {

engine::Ref<PlayerControllerV3> PlayerControllerV3::Instance;

void PlayerControllerV3::Describe(engine::ClassInfo<PlayerControllerV3>& c) {
  c.Inherit<StreamerVariant>();
  c.Field("eatTime", &PlayerControllerV3::eatTime).Field("foodEatCount", &PlayerControllerV3::foodEatCount)
      .Field("bodyMesh", &PlayerControllerV3::bodyMesh);
  c.Call("SelectFood", &PlayerControllerV3::SelectFood).Call("Eat", &PlayerControllerV3::Eat)
      .Call("FinishEat", &PlayerControllerV3::FinishEat).Call("PlaySplat", &PlayerControllerV3::PlaySplat)
      .Call("StartChewing", &PlayerControllerV3::StartChewing)
      .Call("GetBreakTime", &PlayerControllerV3::GetBreakTime)
      .Call("FinishToBreak", &PlayerControllerV3::FinishToBreak);
  c.Check([](const PlayerControllerV3& p, engine::CheckReport& r) {
    CheckStreamerVariant(p, r);
    if (p.foodEatCount < 1) r.Error("foodEatCount", "must be at least 1 (each food fills 200 / foodEatCount of the face)");
    if (p.eatTime < 0) r.Error("eatTime", "must be 0 or more");
    if (!p.bodyMesh) r.Error("bodyMesh", "the streamer needs its body mesh (the face shapes)");
  });
}

static CommentsController* Feed() { return CommentsController::Instance.Get(); }

void PlayerControllerV3::Awake() {
  if (Instance && Instance.Get() != this) world().Destroy(&gameObject());
  else Instance = this;
  FindParts();
}

void PlayerControllerV3::Update() {
  if (!ready) return;
  CommentsController* feed = Feed();
  if (feed && feed->onBreakTime) return;
  bool pressed = false, hit = false;
  TargetFood* tapped = FoodUnderPress(pressed, hit);
  if (!tapped) return;
  // Closed at the tap and opened again by Eat or FinishEat, so the food cannot be replaced before
  // its bite.
  ready = false;
  if (feed) feed->isClicked = true;
  if (anim) anim->SetTrigger("Eat");
  TakeFood(*tapped);
  if (ik && soket) ik->SetHandSoket(soket.Get());
  // This streamer's look sticks only remember the pose; the swallow's end
  // turns them back to it.
  for (Stick* stick : {&leftStick, &rightStick})
    if (stick->Point) stick->origRotation = stick->Point->localRotation;
}

void PlayerControllerV3::SelectFood() {
  // The food is tested first because SwapInHandCopy reads its name. The chat's clicked mark is
  // cleared only after a successful swap.
  if (!food || !SwapInHandCopy()) return;
  if (CommentsController* feed = Feed()) feed->isClicked = false;
}

void PlayerControllerV3::Eat() {
  if (!food) return;
  engine::GameObject* copy = GetTarget(food->name);
  engine::Log::Info(copy ? copy->name : "no hand copy for " + food->name);
  // Bite shrinks the copy and reports to the chat when its tween ends, but the count and the face
  // below change at once. They do so even without a copy, so foodCount can still reach maxFood.
  if (copy) Bite(*copy);
  ++foodCount;
  world().Service<engine::TweenService>().Kill("FaceBS");
  // With the default of 4 foods the step is 50 and the fourth food reaches 200. With 3 the step is
  // rounded up to 67, so the third gives 201 and not a value just short of full.
  const float step = std::ceil(200.0f / float(foodEatCount));
  bsWeight += step;
  char line[32];
  std::snprintf(line, sizeof line, "%g", double(step));
  engine::Log::Info(line);
  if (bsWeight >= 200) {
    if (anim) anim->SetBool("Eating", true);
    CommentsController* feed = Feed();
    // Marked before GetBreakTime runs, so that Update takes no tap in between.
    if (feed && feed->hasBreakTime) feed->onBreakTime = true;
    // The next food counts from zero straight away, though the visible face takes eatTime to
    // empty. SwallowOver is timed to the same span.
    bsWeight = 0;
    TweenFace(bodyMesh, 0, eatTime);
    if (Timer* timer = GameManager::Instance ? GameManager::Instance->GetTimer() : nullptr) {
      engine::Ref<PlayerControllerV3> self(this);
      timer->Add({this, "SwallowOver", [self] {
                    if (self) self->SwallowOver();
                  }},
                 eatTime, "");
    }
  } else {
    // The next tap may come before this food's FinishEat, so a new food can be taken while the
    // copy is still shrinking.
    ready = true;
    TweenFace(bodyMesh, bsWeight, 0.2f);
  }
}

// Ends the swallow pose only; it does not set ready, which stays with FinishEat.
void PlayerControllerV3::SwallowOver() {
  if (anim) anim->SetBool("Eating", false);
  leftStick.OnReset();
  rightStick.OnReset();
}

void PlayerControllerV3::FinishEat() {
  ready = true;
  SetAngry(false);
  if (foodCount < maxFood || !GameManager::Instance) return;
  // Without a bar the mood reads as 100 and the level is lost. With one, 74 completes the level
  // and 75 is GameOver.
  const float mood = BarController::Instance ? BarController::Instance->Value() : 100.0f;
  if (mood < 75) GameManager::Instance->LevelCompleted();
  else GameManager::Instance->GameOver();
}

void PlayerControllerV3::PlaySplat() {
  if (splatEffect) splatEffect->Play();
}

void PlayerControllerV3::StartChewing() {
  PlaySplat();
  PlayChewingSound();
}

void PlayerControllerV3::GetBreakTime() {
  CommentsController* feed = Feed();
  // Without break times in the chat the animator must not enter its Break state either.
  if (!feed || !feed->hasBreakTime) return;
  feed->SetBreakTime();
  if (anim) {
    anim->SetBool("Break", true);
    anim->SetInteger("CommentState", engine::Random::Range(0, 3));
  }
}

void PlayerControllerV3::FinishToBreak() {
  if (CommentsController* feed = Feed()) feed->FinisToBreakTime();
  if (anim) anim->SetBool("Break", false);
}

}  // namespace game
