/*
 * Runs a meal from tap to result with the ready flag as its gate. Update takes the tapped food and
 * starts a timer; the calls published by name in Describe then swap in the hand copy, count and
 * bite the food, and test for the end of the level. In a cooking level taps are refused until the
 * EATING state, and the cooked food itself is eaten instead of a hand copy.
 */
#include "game/eater/PlayerController.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/kits/Fracture.h"
#include "game/audience/CommentsController.h"
#include "game/cooking/CookingManager.h"
#include "game/core/GameManager.h"
#include "game/core/Timer.h"
#include "game/tools/Condiments.h"
#include "game/tools/Cuttable.h"

namespace game {

engine::Ref<PlayerController> PlayerController::Instance;

void PlayerController::Describe(engine::ClassInfo<PlayerController>& c) {
  c.Inherit<StreamerVariant>();
  c.Call("SelectFood", &PlayerController::SelectFood).Call("Eat", &PlayerController::Eat)
      .Call("FinishEat", &PlayerController::FinishEat).Call("PlaySplat", &PlayerController::PlaySplat)
      .Call("StartChewing", &PlayerController::StartChewing).Call("AciSound", &PlayerController::AciSound);
  c.Check([](const PlayerController& p, engine::CheckReport& r) { CheckStreamerVariant(p, r); });
}

namespace {

CookingManager* Cooking() { return GameManager::Instance ? GameManager::Instance->cookingManager.Get() : nullptr; }

bool CookingAndEating() {
  CookingManager* cm = Cooking();
  return cm && cm->currentCookingState() == CookingState::EATING;
}

// A cooked food held at the mouth must not be cut, split or kept in its box
// any more.
void StopCuttingParts(engine::GameObject& go) {
  for (const auto& c : go.components())
    if (engine::IsComponentOf<Cuttable>(*c) || engine::IsComponentOf<engine::Fracture>(*c) ||
        engine::IsComponentOf<TransformRestrainer>(*c))
      c->SetEnabled(false);
}

}  // namespace

void PlayerController::Awake() {
  // The first instance keeps its place; a later one asks for its own object to be destroyed.
  if (Instance && Instance.Get() != this) world().Destroy(&gameObject());
  else Instance = this;
  FindParts();
  ready = true;
}

bool PlayerController::CookingButNotEating() const {
  CookingManager* cm = Cooking();
  // False without a cooking manager, so a plain level is never held back here.
  return cm && cm->currentCookingState() != CookingState::EATING;
}

void PlayerController::Update() {
  if (!ready || CookingButNotEating()) return;
  bool pressed = false, hit = false;
  TargetFood* tapped = FoodUnderPress(pressed, hit);
  if (!pressed) return;
  engine::Log::Info("Raycast out");
  if (!hit) {
    engine::Log::Info("Raycast not found");
    return;
  }
  if (!tapped) return;
  engine::Log::Info("Raycast in");
  // Closed before the food is taken, so that a further tap cannot replace it. EatTimeOver or
  // FinishEat opens it again.
  ready = false;
  if (anim) anim->SetBool("Eating", true);
  TakeFood(*tapped);
  // This must follow TakeFood, which has just put the socket at the food: the cooking manager's
  // target pose replaces that one.
  if (CookingAndEating()) {
    StopCuttingParts(food->gameObject());
    CookingManager* cm = Cooking();
    PlaceHandTarget(cm->targetPos, cm->targetRot);
  }
  if (ik && soket) ik->SetHandSoket(soket.Get());
  if (Timer* timer = GameManager::Instance ? GameManager::Instance->GetTimer() : nullptr) {
    // The timer may fire after this streamer is gone, so the callback holds a handle and tests it.
    engine::Ref<PlayerController> self(this);
    timer->Add({this, "EatTimeOver", [self] {
                  if (self) self->EatTimeOver();
                }},
               food->eatTime, "");
  }
}

void PlayerController::EatTimeOver() {
  if (anim) anim->SetBool("Eating", false);
  ready = true;
}

void PlayerController::SelectFood() {
  if (!food) return;
  if (CookingAndEating()) {
    StopCuttingParts(food->gameObject());
    CookingManager* cm = Cooking();
    if (cm->_endGoalContainer) {
      food->transform().SetParent(cm->_endGoalContainer.Get());
      food->transform().localPosition = engine::Vec3(0);
    }
    engine::Log::Info("Hello Eating");
    return;
  }
  SwapInHandCopy();
}

void PlayerController::Eat() {
  if (CookingButNotEating() || !food) return;
  // With a cooking manager the food itself is bitten, as SelectFood swaps in no copy while cooking
  // food is eaten. A food without a copy is still counted below, so the level can end.
  engine::GameObject* eaten = Cooking() ? &food->gameObject() : GetTarget(food->name);
  ++foodCount;
  if (eaten) Bite(*eaten);
}

void PlayerController::FinishEat() {
  ready = true;
  SetAngry(false);
  // maxFood is the number of foods FindParts found. With 3 foods the test passes once foodCount is
  // 3, at the first FinishEat after the third Eat.
  if (foodCount >= maxFood && GameManager::Instance) GameManager::Instance->LevelCompleted();
}

}  // namespace game
