/*
 * Runs a cooking level as a chain of states: a Start function moves the camera target, and
 * SetState, called at once for cooking and at the end of a tween for the other phases, stores the
 * state and lets Refresh apply its entry effects. Update polls the taps for choosing and for
 * condiments, while cutting and stirring report through CutCounterInc and OnDragMixer. The phases
 * share `_foodContainer`, which holds the chosen foods, then the pan's meatballs and last those on
 * the plate. `badFood`, counted while choosing, sets the mix of meatballs and whether the meal is
 * lost at once.
 */
#include "game/cooking/CookingManager.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/kits/VirtualCamera.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiTweens.h"
#include "engine/render/Picking.h"
#include "game/audience/CommentsController.h"
#include "game/core/AudioManager.h"
#include "game/core/Extensions.h"
#include "game/core/GameManager.h"
#include "game/core/Timer.h"
#include "game/eater/PlayerControllerV2.h"
#include "game/tools/Condiments.h"
#include "game/tools/Cuttable.h"
#include "game/tools/KnifeController.h"
#include "game/tools/KnifeNewMovement.h"
#include "game/tools/SpoonNewController.h"

namespace game {

engine::Ref<CookingManager> CookingManager::instance;

using engine::Log;
using engine::Ref;
using engine::Transform;
using engine::Vec3;

namespace {
// How far apart the chosen foods land on the block, in the block's units
// (a little more than the widest food).
constexpr float kLandingSpacing = 0.14f;
}  // namespace

// A value outside the enum gives "?", so the result can go straight into a log line.
const char* CookingStateName(CookingState state) {
  switch (state) {
    case CookingState::IDLE: return "IDLE";
    case CookingState::INGREDIENTS: return "INGREDIENTS";
    case CookingState::CUTTING: return "CUTTING";
    case CookingState::COOKING: return "COOKING";
    case CookingState::EATING: return "EATING";
  }
  return "?";
}

// The state is stored even when no toggler is set, so isOn does not depend on there being a tick
// to show.
void CheckToggle::SetIsOn(bool on) {
  if (toggler) toggler->SetActive(on);
  _isOn = on;
}

// The strings are the names by which fields and calls are reached from outside, so renaming a
// member must not change its string by accident. Counters and flags such as `badFood`, `isSpawn`
// and `_currentFoodCount` are left out because they are run-time state.
void CookingManager::Describe(engine::ClassInfo<CookingManager>& c) {
  c.Field("_virtualCam", &CookingManager::_virtualCam)
      .Field("_followTarget", &CookingManager::_followTarget)
      .Field("_mainCameraLocation", &CookingManager::_mainCameraLocation)
      .Field("_choosingLocation", &CookingManager::_choosingLocation)
      .Field("_cuttingLocation", &CookingManager::_cuttingLocation)
      .Field("_cookingLocation", &CookingManager::_cookingLocation)
      .Field("AvailableFoodItems", &CookingManager::AvailableFoodItems)
      .Field("idleComments", &CookingManager::idleComments)
      .Field("_foodContainer", &CookingManager::_foodContainer)
      .Field("_tableTransformPoint", &CookingManager::_tableTransformPoint)
      .Field("_foodCount", &CookingManager::_foodCount)
      .Field("_checkContainer", &CookingManager::_checkContainer)
      .Field("pickingComments", &CookingManager::pickingComments)
      .Field("checks", &CookingManager::checks)
      .Field("interactLayer", &CookingManager::interactLayer)
      .Field("glowMaterial", &CookingManager::glowMaterial)
      .Field("_knifeTrigger", &CookingManager::_knifeTrigger)
      .Field("_kController", &CookingManager::_kController)
      .Field("slicingComments", &CookingManager::slicingComments)
      .Field("_stirCook", &CookingManager::_stirCook)
      .Field("_cookBtn", &CookingManager::_cookBtn)
      .Field("_mixerImg", &CookingManager::_mixerImg)
      .Field("_cookingPotTransform", &CookingManager::_cookingPotTransform)
      .Field("panReach", &CookingManager::panReach)
      .Field("_cookingPan", &CookingManager::_cookingPan)
      .Field("_fireEffect", &CookingManager::_fireEffect)
      .Field("cloud", &CookingManager::cloud)
      .Field("meatball", &CookingManager::meatball)
      .Field("badMeatball", &CookingManager::badMeatball)
      .Field("panTarget", &CookingManager::panTarget)
      .Field("bar", &CookingManager::bar)
      .Field("pick3", &CookingManager::pick3)
      .Field("holdToCut", &CookingManager::holdToCut)
      .Field("_cutCount", &CookingManager::_cutCount)
      .Field("doneParticle", &CookingManager::doneParticle)
      .Field("gloveMat", &CookingManager::gloveMat)
      .Field("cookingComments", &CookingManager::cookingComments)
      .Field("tabToCook", &CookingManager::tabToCook)
      .Field("pick3Items", &CookingManager::pick3Items)
      .Field("hand", &CookingManager::hand)
      .Field("_timeToCook", &CookingManager::_timeToCook)
      .Field("_transferToEatBtn", &CookingManager::_transferToEatBtn)
      .Field("_plateTransform", &CookingManager::_plateTransform)
      .Field("_endGoalContainer", &CookingManager::_endGoalContainer)
      .Field("targetPos", &CookingManager::targetPos)
      .Field("targetRot", &CookingManager::targetRot)
      .Field("foodTarget", &CookingManager::foodTarget)
      .Call("Refresh", &CookingManager::Refresh)
      .Call("StartChoosing", &CookingManager::StartChoosing)
      .Call("StartCutting", &CookingManager::StartCutting)
      .Call("StartCooking", &CookingManager::StartCooking)
      .Call("StartEating", &CookingManager::StartEating)
      .Call("OnDown", &CookingManager::OnDown)
      .Call("OnUp", &CookingManager::OnUp)
      .Call("OnDragMixer", &CookingManager::OnDragMixer)
      .Call("OnLetGoMixer", &CookingManager::OnLetGoMixer);
}

// ---------------------------------------------------------------- lifecycle

void CookingManager::Awake() {
  // The first manager to wake takes the slot, and a later one leaves it alone.
  if (!instance) instance = this;
}

void CookingManager::Start() {
  // Points at this object's own list, so it lives as long as the manager.
  // GetShelvedFoodBasedOnFoodTargets reads through it without a null test and therefore needs
  // Start to have run.
  currentFoodItems = &AvailableFoodItems;
  SetState(CookingState::IDLE);
  pController = world().FindObjectOfType<PlayerControllerV2>();
  cuttedFood.clear();
  audio = world().FindObjectOfType<engine::AudioSource>();
}

// The state is stored first because Refresh switches on it. Entering the same state again is not
// filtered out and repeats its effects, which for COOKING includes setting the stirring time back
// to zero.
void CookingManager::SetState(CookingState state) {
  _currentCookingState = state;
  Refresh();
}

void CookingManager::Update() {
  Prompts();
  if (_currentCookingState == CookingState::INGREDIENTS) {
    // The count is compared before this frame's tap is read, so the tap that adds the last food
    // leads to StartCutting on the next frame.
    if (_currentFoodCount == _foodCount) StartCutting();
    ChoosingTap();
  } else if (_currentCookingState == CookingState::COOKING) {
    CondimentTouches();
  }
}

void CookingManager::FixedUpdate() {
  // Adds 0.01 per fixed step while the control is held, whatever the real length of the step. With
  // `_timeToCook` at 5, the meatballs are due at 2.5, after about 250 held steps.
  if (press) _cookingTime += 0.01f;
}

// ---------------------------------------------------------------- phases

static void RotateToPose(Transform& t, const Transform& pose, float seconds) {
  engine::TweenRotation(t, engine::EulerDegrees(pose.eulerAngles()), seconds);
}

// Carries out the entry effects of the current state without changing it. Props are tested before
// use, so a kitchen that lacks one skips that effect and goes on with the rest.
void CookingManager::Refresh() {
  Log::Info(std::string("Entering new cooking state ") + CookingStateName(_currentCookingState));
  switch (_currentCookingState) {
    case CookingState::IDLE: break;
    case CookingState::INGREDIENTS:
      if (_checkContainer) _checkContainer->SetActive(true);
      if (pick3) pick3->SetActive(true);
      break;
    case CookingState::CUTTING:
      if (_checkContainer) _checkContainer->SetActive(false);
      if (holdToCut) holdToCut->SetActive(true);
      if (KnifeNewMovement* knife = KnifeNewMovement::Instance.Get()) {
        // Entering COOKING takes both of these back, so a change here needs its counterpart there.
        knife->ready = true;
        if (knife->transform().childCount() > 0) knife->transform().GetChild(0)->gameObject().SetActive(true);
      }
      break;
    case CookingState::COOKING: {
      if (holdToCut) holdToCut->SetActive(false);
      if (_stirCook) _stirCook->alpha = 1;
      if (_foodContainer)
        for (Transform* child : _foodContainer->children()) child->localScale = Vec3(0.85f);
      if (_fireEffect) _fireEffect->SetActive(true);
      if (GameManager::Instance && GameManager::Instance->SFXController()) GameManager::Instance->SFXController()->Play(19);
      if (audio) audio->SetLoop(true);
      if (_foodContainer && _cookingPotTransform) {
        // The container goes to the pot first and carries its children along; only then is each
        // one kept within `panReach`. The other way round, the move would shift pieces that had
        // already been placed.
        _foodContainer->SetPosition(_cookingPotTransform->position());
        for (Transform* child : _foodContainer->children()) {
          if (panReach.x > 0 && panReach.y > 0)
            child->SetPosition(Support::KeepInArea(child->position(), *_cookingPotTransform, panReach));
          if (auto* body = child->gameObject().GetComponent<engine::Rigidbody>()) {
            // The piece is handed to physics only once it has its place over the pan, so it falls
            // from there and not from the block.
            body->isKinematic = false;
            body->collisionDetectionMode = engine::CollisionDetection::ContinuousDynamic;
          }
          if (auto* mesh = child->gameObject().GetComponent<engine::MeshCollider>()) mesh->convex = true;
          Log::Info("Is Kinematic false");
        }
      }
      // FixedUpdate adds up held time in whatever state the level is, so the reset keeps earlier
      // presses from counting as stirring.
      _cookingTime = 0;
      // The cook button has done its work; left up, a tap would start the
      // cooking over (no stirring done, the sizzle again).
      if (_cookBtn) _cookBtn->SetActive(false);
      if (_mixerImg) _mixerImg->SetActive(true);
      if (_cookingPan) _cookingPan->SetTrigger("Ready");
      // The knife's work is done: left ready, it would follow every later
      // press, over the pan and beside the streamer at the meal.
      if (KnifeNewMovement* knife = KnifeNewMovement::Instance.Get()) {
        knife->ready = false;
        knife->StopCutting();
        if (knife->transform().childCount() > 0) knife->transform().GetChild(0)->gameObject().SetActive(false);
      }
      if (_kController) {
        _kController->StopChopping();
        if (_kController->transform().childCount() > 0)
          _kController->transform().GetChild(0)->gameObject().SetActive(false);
      }
      break;
    }
    case CookingState::EATING: {
      if (pController) {
        pController->gameObject().SetActive(false);
        pController->gameObject().SetActive(true);
        // The restart cuts short any watching clip the idle streamer was in,
        // and with it the clip's call that ends the chat's pause: end it here,
        // or the chat would never ask for the meatballs.
        CommentsController* feed = CommentsController::Instance.Get();
        if (feed && feed->onBreakTime && feed->hasAnimationBreak) feed->FinishWatchedAnimations();
      }
      if (Draggin) {
        // Update reads condiment touches only during COOKING, so a bottle still held when the meal
        // begins has to be let go here.
        Draggin->OnTouchExit();
        Draggin.Reset();
      }
      if (_fireEffect) _fireEffect->SetActive(false);
      if (_foodContainer) {
        // The chat lists the pan's meatballs for the meal: on a slow frame the
        // pan may still be filling, so its batch is finished now, then ended.
        while (SpawnNextMeatball()) {
        }
        // A SpawnMeat routine still waiting from the pan finds another number when it wakes, and
        // stops.
        ++_batchNumber;
        // The pan's meatballs are not carried over to the plate: SpawnMeat drops a new batch of
        // the same mix once the container has moved.
        for (Transform* child : _foodContainer->children()) world().Destroy(&child->gameObject());
        Transform& container = *_foodContainer;
        // The kitchen is built larger than the studio: on the plate the
        // meatballs take the plate's size.
        if (_plateTransform) {
          Vec3 plate = _plateTransform->lossyScale();
          Vec3 parent = container.parent() ? container.parent()->lossyScale() : Vec3(1);
          // World size is the local scale times the parent's, so the division gives the container
          // the plate's size: a plate at 1 and a parent at 2 make 0.5. SpawnNextMeatball measures
          // its spread by this scale, so it is set before the new batch starts.
          container.localScale = plate / parent;
        }
        // Without a plate the container is tweened to where it already is. That moves nothing, but
        // it still ends in the callback that spawns the meal's meatballs.
        auto move = _plateTransform ? engine::TweenPosition(container, _plateTransform->position(), 0.05f)
                                    : engine::TweenPosition(container, container.position(), 0.05f);
        Ref<CookingManager> self(this);
        move.OnComplete([self] {
          if (self) self->StartRoutine(self->SpawnMeat(-0.14f));
        });
      }
      Log::Info(std::string("Setting ") + CookingStateName(_currentCookingState));
      if (CommentsController::Instance) CommentsController::Instance->Play(true);
      LoseMealWithoutGoodFood();
      break;
    }
  }
}

void CookingManager::StartChoosing() {
  // The start screen takes taps while it fades: a second tap there must not
  // restart the chat, whose next card would come in over the last one.
  if (startChoose) return;
  startChoose = true;
  if (CommentsController::Instance) CommentsController::Instance->Play(true);
  // Only the end of the camera tween leads on to INGREDIENTS, so without both transforms the chat
  // plays but the state stays IDLE.
  if (!_followTarget || !_choosingLocation) return;
  RotateToPose(*_followTarget, *_choosingLocation, 1);
  Ref<CookingManager> self(this);
  engine::TweenPosition(*_followTarget, _choosingLocation->position(), 1).OnComplete([self] {
    if (self) self->SetState(CookingState::INGREDIENTS);
  });
}

// The count test matters for calls by name, which can come before the choosing is complete.
// CUTTING begins when the knife has finished its one-second move from child 1's place to child
// 0's; a `_kController` with fewer than two children therefore leaves the state at INGREDIENTS
// although the camera has set off.
void CookingManager::StartCutting() {
  if (_currentFoodCount != _foodCount) return;
  if (_followTarget && _cuttingLocation) {
    engine::TweenPosition(*_followTarget, _cuttingLocation->position(), 1);
    RotateToPose(*_followTarget, *_cuttingLocation, 1);
  }
  if (!_kController || _kController->transform().childCount() < 2) return;
  Transform& pose = *_kController->transform().GetChild(0);
  Transform& knife = *_kController->transform().GetChild(1);
  Ref<CookingManager> self(this);
  engine::TweenPosition(knife, pose.position(), 1).OnComplete([self] {
    if (self) self->SetState(CookingState::CUTTING);
  });
}

// Unlike the other phases this one switches state at once, while the camera is still on its way.
void CookingManager::StartCooking() {
  engine::VirtualCamera* rig = _virtualCam.Get();
  if (rig) {
    // The rig is off while it is being redirected. It comes back on following `_followTarget`,
    // which is itself being tweened to the cooking place, so the follow set just below is only an
    // intermediate one.
    rig->SetEnabled(false);
    if (_cookingLocation) {
      engine::TweenPosition(rig->transform(), _cookingLocation->position(), 0.5f);
      rig->follow = _cookingLocation;
    }
  }
  if (_followTarget && _cookingLocation) {
    engine::TweenPosition(*_followTarget, _cookingLocation->position(), 0.5f);
    RotateToPose(*_followTarget, *_cookingLocation, 0.5f);
  }
  // Only children active at this moment are listed, and they are added to what the list already
  // holds; Start is where it is emptied.
  if (_foodContainer)
    for (Transform* child : _foodContainer->children())
      if (child->gameObject().activeInHierarchy()) cuttedFood.push_back(&child->gameObject());
  if (rig) {
    rig->follow = _followTarget;
    rig->SetEnabled(true);
  }
  SetState(CookingState::COOKING);
}

// The spoon, the button and the stirring prompt stop at once, but EATING waits half a second for
// the camera. The pan's batch may still be filling during that time, and Refresh completes it on
// entry.
void CookingManager::StartEating() {
  if (audio) audio->SetLoop(false);
  if (bar) bar->SetActive(true);
  if (SpoonNewController::Instance) SpoonNewController::Instance->ready = false;
  if (_transferToEatBtn) _transferToEatBtn->SetActive(false);
  if (_stirCook) _stirCook->alpha = 0;
  if (!_followTarget || !_mainCameraLocation) return;
  RotateToPose(*_followTarget, *_mainCameraLocation, 0.5f);
  Ref<CookingManager> self(this);
  engine::TweenPosition(*_followTarget, _mainCameraLocation->position(), 0.5f).OnComplete([self] {
    if (self) self->SetState(CookingState::EATING);
  });
}

// Alpha rises for 0.4 s, holds for 2 s and falls for 2 s, about 4.4 s in all. The group travels as
// a Ref and is tested again after each wait, since it may be gone by then.
void CookingManager::FadeInOutCanvasGroup(engine::CanvasGroup& toFade) {
  Ref<CookingManager> self(this);
  Ref<engine::CanvasGroup> group(&toFade);
  engine::TweenAlpha(toFade, 1, 0.4f).OnComplete([self, group] {
    if (self && group) self->StartRoutine(self->FadeOutLater(group));
  });
}

engine::Routine CookingManager::FadeOutLater(Ref<engine::CanvasGroup> toFade) {
  co_await engine::WaitSeconds(2);
  if (toFade) engine::TweenAlpha(*toFade, 0, 2);
}

// ---------------------------------------------------------------- choosing

void CookingManager::ChoosingTap() {
  if (!world().pointer().down) return;
  engine::RaycastHit hit;
  if (!engine::PickUnderPointer(world(), hit, 10, unsigned(interactLayer)))
    return;
  engine::GameObject& picked = hit.collider->gameObject();
  // This component is what makes a food choosable. It is destroyed once the food is taken, so a
  // later tap on the same food ends here.
  ShelvedFood* shelved = picked.GetComponent<ShelvedFood>();
  if (!shelved) return;
  Log::Info("Choosing food");
  if (GameManager::Instance && GameManager::Instance->SFXController()) GameManager::Instance->SFXController()->Play(20);
  if (auto* renderer = picked.GetComponent<engine::MeshRenderer>()) {
    // The added material is the flash, which the timer removes after 0.4 s. The size test and the
    // erase at index 1 leave the first material in place whatever happened to the list meanwhile.
    renderer->materials.push_back(gloveMat);
    Ref<engine::MeshRenderer> flashed(renderer);
    if (Timer* timer = GameManager::Instance ? GameManager::Instance->GetTimer() : nullptr)
      timer->Add({renderer, "RemoveChoosingFlash", [flashed] {
                    if (flashed && flashed->materials.size() > 1) flashed->materials.erase(flashed->materials.begin() + 1);
                  }},
                 0.4f, "");
  }
  // The component still gives access to the food's transform and object here, so it is destroyed
  // only afterwards.
  AddShelvedToChoppingBlock(*shelved);
  world().Destroy(shelved);
}

// Takes one food onto the block, or refuses it before changing anything when `_foodCount` is
// reached. Before the increment `_currentFoodCount` is the index of the box to tick, and after it
// the number of foods chosen, so the order of these steps matters.
void CookingManager::AddShelvedToChoppingBlock(ShelvedFood& food) {
  if (_currentFoodCount + 1 > _foodCount) return;
  if (_foodContainer) food.transform().SetParent(_foodContainer.Get(), true);
  if (size_t(_currentFoodCount) < checks.size() && checks[size_t(_currentFoodCount)])
    checks[size_t(_currentFoodCount)]->SetIsOn(true);
  ++_currentFoodCount;
  TargetFood* record = food.GetComponent<TargetFood>();
  // Each unwanted food later turns four of the twelve meatballs bad. A food without a TargetFood
  // counts as a good one.
  if (record && !record->happyFood) ++badFood;
  Log::Info("Adding to chopping block " + food.gameObject().name);
  if (_tableTransformPoint) {
    // Each chosen food lands on a spot of its own along the block, the first
    // on the left, so the three lie side by side rather than in one another.
    const float spacing = kLandingSpacing * _tableTransformPoint->lossyScale().x;
    // Centres the row on the table point: with three foods the middle is (3 - 1) / 2 = 1, so they
    // land at -1, 0 and 1 spacings. At a block scale of 2 one spacing is 0.28.
    const float across = float(_currentFoodCount - 1) - float(_foodCount - 1) / 2;
    Vec3 spot = _tableTransformPoint->position() + _tableTransformPoint->right() * (across * spacing);
    engine::TweenPosition(food.transform(), spot, 0.3f).SetDelay(0.3f).OnComplete([] {});
  }
  // Later calls return at the top, so this branch is taken once and the glow material is added a
  // single time.
  if (_currentFoodCount == _foodCount && _knifeTrigger) {
    Transform& knifeShown = _knifeTrigger->transform();
    if (knifeShown.childCount() > 0) knifeShown.GetChild(0)->gameObject().SetActive(true);
    if (auto* renderer = knifeShown.gameObject().GetComponent<engine::MeshRenderer>())
      renderer->materials.push_back(glowMaterial);
  }
}

// Up to 10 pieces only the text changes, from "1 PIECE" to "10 PIECES". From 11 on the cook button
// shows and the particle plays, once. From 51 on cooking starts without a tap after 0.5 s, and the
// button is hidden so that it cannot be pressed in the meantime.
void CookingManager::CutCounterInc() {
  ++cutCounter;
  if (_cutCount)
    _cutCount->text = std::to_string(cutCounter) + (cutCounter == 1 ? " PIECE" : " PIECES") +
                      (cutCounter > 10 ? " - COOK WHEN READY" : "");
  if (cutCounter <= 10) return;
  if (_cookBtn) _cookBtn->SetActive(true);
  if (!isDone) {
    isDone = true;
    if (doneParticle) doneParticle->Play();
  }
  if (cutCounter > 50) {
    Invoke("StartCooking", 0.5f);
    if (_kController) _kController->StopChopping();
    if (_cookBtn) _cookBtn->SetActive(false);
  }
}

// Lists the container's active children that carry a TargetFood, in child order. The pointers are
// raw and the children are destroyed during stirring and again at the meal, so use the result at
// once rather than keep it.
std::vector<TargetFood*> CookingManager::targetFoods() const {
  std::vector<TargetFood*> out;
  if (!_foodContainer) return out;
  for (Transform* child : _foodContainer->children())
    if (TargetFood* food = child->gameObject().GetComponent<TargetFood>())
      if (child->gameObject().activeInHierarchy()) out.push_back(food);
  return out;
}

TargetFood* CookingManager::GetRandomFoodTargettedFromShelf() const {
  if (foodTarget.empty()) return nullptr;
  // The index is in bounds only as long as the integer Range leaves out its upper end. An empty
  // Ref in the list gives null too, so callers must test the result.
  return foodTarget[size_t(engine::Random::Range(0, int(foodTarget.size())))].Get();
}

bool CookingManager::isContainedInTarget(const std::string& target) const {
  for (const auto& food : foodTarget)
    if (food && food->name == target) return true;
  return false;
}

// When at least one targeted food is unwanted, the answer is the first happy food on offer, not a
// random one. With no such target, or no happy food to give, it is a random entry of the offer,
// and null when the offer is empty.
TargetFood* CookingManager::GetShelvedFoodBasedOnFoodTargets() const {
  const auto& offered = *currentFoodItems;
  bool anyUnwanted = false;
  for (const auto& food : foodTarget) anyUnwanted = anyUnwanted || (food && !food->happyFood);
  if (!foodTarget.empty() && anyUnwanted)
    for (const auto& food : offered)
      if (food && food->happyFood) return food.Get();
  if (offered.empty()) return nullptr;
  return offered[size_t(engine::Random::Range(0, int(offered.size())))].Get();
}

TargetFood* CookingManager::GetRandomFoodT(int) const {
  std::vector<TargetFood*> foods = targetFoods();
  if (foods.empty()) return nullptr;
  return foods[size_t(engine::Random::Range(0, int(foods.size())))];
}

// ---------------------------------------------------------------- cooking

void CookingManager::Prompts() {
  // Each prompt has a flag that is raised the first time it is seen active. Without it a new
  // looping tween would be started on every frame.
  if (!istab && tabToCook && tabToCook->gameObject().activeInHierarchy()) {
    istab = true;
    engine::TweenScale(*tabToCook, Vec3(1.1f), 0.6f).SetLoops(-1, engine::LoopType::Yoyo);
  }
  if (!isSway && holdToCut && holdToCut->activeInHierarchy()) {
    // The hand on the cutting prompt sways across the block, as the finger should.
    isSway = true;
    // This local hides the field `hand`, which the picking prompt further down uses. The hand
    // starts 90 below its resting x and swings to 90 above it, so the sway stays centred on the
    // resting place.
    if (engine::Transform* hand = holdToCut->transform().Find("Hand")) {
      Vec3 from = hand->localPosition;
      hand->localPosition = from - Vec3(90, 0, 0);
      engine::TweenLocalPosition(*hand, from + Vec3(90, 0, 0), 0.6f).SetLoops(-1, engine::LoopType::Yoyo);
    }
  }
  if (!ispick && pick3Items && pick3Items->gameObject().activeInHierarchy()) {
    ispick = true;
    engine::TweenScale(*pick3Items, Vec3(1.1f), 0.6f).SetLoops(-1, engine::LoopType::Yoyo);
    if (hand) engine::TweenLocalRotation(*hand, engine::EulerDegrees({0, 0, -10}), 0.3f).SetLoops(-1, engine::LoopType::Yoyo);
  }
}

void CookingManager::CondimentTouches() {
  const engine::PointerState& pointer = world().pointer();
  if (!pointer.down && !pointer.up) return;
  engine::RaycastHit hit;
  if (!engine::PickUnderPointer(world(), hit, 10, unsigned(interactLayer))) return;
  if (pointer.down) {
    Log::Info("Condiments Start Touch");
    if (Condiments* bottle = hit.collider->gameObject().GetComponent<Condiments>()) {
      // One bottle is held at a time: pressing another lets go of the first, while pressing the
      // same one again goes straight to OnTouch.
      if (Draggin && Draggin.Get() != bottle) {
        Draggin->OnTouchExit();
        Draggin.Reset();
      }
      Draggin = bottle;
      bottle->OnTouch();
    }
  } else {
    Log::Info("Condiments Stop Drag");
    if (Draggin) Draggin->OnTouchExit();
  }
}

void CookingManager::OnDragMixer() {
  // Drags stop having an effect at twice the cooking time: with `_timeToCook` at 5 that is 10, or
  // about 1000 held steps.
  if (_currentCookingState != CookingState::COOKING || _cookingTime >= 2 * _timeToCook) return;
  if (SpoonNewController::Instance) SpoonNewController::Instance->ready = true;
  Log::Info("Dragging Mixer");
  if (_cookingTime >= 0.5f * _timeToCook && !isSpawn) {
    // Raised first so that later drags do not start a second batch. The pieces are cleared before
    // SpawnMeat fills the same container, or its first meatball could be cleared with them.
    isSpawn = true;
    if (cloud) cloud->Play();
    if (_foodContainer)
      for (Transform* child : _foodContainer->children()) world().Destroy(&child->gameObject());
    StartRoutine(SpawnMeat(-0.2f));
    if (_transferToEatBtn) _transferToEatBtn->SetActive(true);
    if (doneParticle) doneParticle->Play();
  }
}

void CookingManager::OnLetGoMixer() {
  // A release while "Mix" is off, or outside the cooking phase, changes nothing.
  if (_currentCookingState != CookingState::COOKING || !_cookingPan || !_cookingPan->GetBool("Mix")) return;
  _cookingPan->SetBool("Mix", false);
  Log::Info("Dragging Mixer");
}

// Prepares a batch of twelve and drops it over time, good ones first. One bad food makes 8 good
// and 4 bad, three make 0 and 12. The eater is told the number of good ones before the first one
// falls.
engine::Routine CookingManager::SpawnMeat(float yPos) {
  const int number = ++_batchNumber;
  const int bad = 4 * badFood;
  _batch = {yPos, 12 - bad, bad, 0};
  if (PlayerControllerV2::Instance) PlayerControllerV2::Instance->foodCount = _batch.good;
  constexpr float kGap = 0.03f;
  while (SpawnNextMeatball()) {
    // If the wait returns after 0.10 s, `late` is 0.07 and the loop below drops two meatballs, at
    // 0.07 and 0.04. The `while` then drops a third, which matches the three due at 0.03, 0.06 and
    // 0.09.
    const double due = world().time() + kGap;
    co_await engine::WaitSeconds(kGap);
    // The pan's run and the plate's run share `_batch`, so an outdated run has to stop before it
    // touches the new one's counts.
    if (number != _batchNumber) co_return;
    // A frame longer than the gap brings the meatballs that fell due in it.
    for (double late = world().time() - due; late >= kGap && _batch.made < _batch.good + _batch.bad; late -= kGap)
      SpawnNextMeatball();
  }
}

bool CookingManager::SpawnNextMeatball() {
  if (_batch.made >= _batch.good + _batch.bad) return false;
  const engine::TemplateRef& kind = _batch.made < _batch.good ? meatball : badMeatball;
  // Counted before the template is tried, so a missing or failing one still uses up its turn.
  // Otherwise the loops that call this until it returns false would never end.
  ++_batch.made;
  if (!kind || !_foodContainer) return true;
  engine::GameObject* ball = world().Instantiate(kind, _foodContainer.Get());
  if (!ball) return true;  // the template failed to build; the log says why
  const float rx = engine::Random::Range(-0.1f, 0.1f);
  const float rz = engine::Random::Range(-0.1f, 0.1f);
  // The spread and the drop are in the container's units: in a kitchen
  // built larger than the studio the meatballs are larger too, and at
  // the studio's spread they would start inside one another and burst apart.
  const float unit = std::fabs(_foodContainer->lossyScale().x);
  // At a container scale of 2 the spread of 0.1 to each side becomes 0.2, and a `yPos` of -0.2
  // puts the meatball 0.4 below the container's position.
  ball->transform().SetPosition(_foodContainer->position() + Vec3(rx, _batch.yPos, rz) * unit);
  return true;
}

// Uses the same sum as SpawnMeat, so the two must change together: two bad foods leave 4 good
// meatballs and the meal goes on, three leave none.
void CookingManager::LoseMealWithoutGoodFood() {
  if (12 - 4 * badFood > 0) return;
  GameManager* gm = GameManager::Instance.Get();
  // A level that is already won or lost is not ended a second time.
  if (!gm || gm->isCompleted || gm->isFailed) return;
  Log::Info("No good meatball to eat: the meal is lost");
  if (PlayerControllerV2* eater = pController.Get()) {
    eater->finish = true;
    if (eater->anim) eater->anim->SetTrigger("Cook-Lose");
  }
  gm->GameOver();
}

}  // namespace game
