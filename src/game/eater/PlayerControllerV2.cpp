/*
 * Turns one tap into a chain: Update takes the food, SelectFood shows the hand copy, Eat shrinks
 * it, and BiteReaction reports it to the chat and picks the hot, the wanted or the unwanted
 * reaction. The flag ready lets a tap in, while _foodOnItsWay holds off taps and stray FinishEat
 * calls between the tap and the bite. foodCount runs down with the wanted foods. Once FinishEat
 * finds none left, the end is polled until the animator is idle, and the mood bar then decides the
 * result.
 */
#include "game/eater/PlayerControllerV2.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/tween/Tweens.h"
#include "game/audience/BarController.h"
#include "game/audience/CommentsController.h"
#include "game/core/AudioManager.h"
#include "game/core/GameManager.h"
#include "game/core/Timer.h"
#include "game/ui/ScrollDetect.h"

namespace game {

using engine::Random;
using engine::Ref;
using engine::Vec3;

engine::Ref<PlayerControllerV2> PlayerControllerV2::Instance;

void PlayerControllerV2::Describe(engine::ClassInfo<PlayerControllerV2>& c) {
  // The shared fields and calls are listed again below through this class's own members, so that
  // names such as Play and EndChewing reach the versions defined here and not those of
  // StreamerVariant.
  c.DerivesFrom<StreamerVariant>();
  c.Field("eatTime", &PlayerControllerV2::eatTime).Field("foodEatCount", &PlayerControllerV2::foodEatCount)
      .Field("interactLayer", &PlayerControllerV2::interactLayer).Field("leftStick", &PlayerControllerV2::leftStick)
      .Field("rightStick", &PlayerControllerV2::rightStick).Field("splatEffect", &PlayerControllerV2::splatEffect)
      .Field("vomitEffect", &PlayerControllerV2::vomitEffect).Field("cryEffects", &PlayerControllerV2::cryEffects)
      .Field("bodyMesh", &PlayerControllerV2::bodyMesh).Field("baseColor", &PlayerControllerV2::baseColor)
      .Field("hotColor", &PlayerControllerV2::hotColor).Field("badColor", &PlayerControllerV2::badColor)
      .Field("eatMultiplier", &PlayerControllerV2::eatMultiplier).Field("targetFoods", &PlayerControllerV2::targetFoods);
  c.Call("Play", &PlayerControllerV2::Play).Call("SelectFood", &PlayerControllerV2::SelectFood)
      .Call("Eat", &PlayerControllerV2::Eat).Call("FinishEat", &PlayerControllerV2::FinishEat)
      .Call("EatFinish", &PlayerControllerV2::EatFinish).Call("PlaySplat", &PlayerControllerV2::PlaySplat)
      .Call("StartChewing", &PlayerControllerV2::StartChewing).Call("EndChewing", &PlayerControllerV2::EndChewing)
      .Call("Vomit", &PlayerControllerV2::Vomit).Call("GetBreakTime", &PlayerControllerV2::GetBreakTime)
      .Call("FinishToBreak", &PlayerControllerV2::FinishToBreak)
      .Call("WatchAnimations", &PlayerControllerV2::WatchAnimations)
      .Call("FinishWatchAnimations", &PlayerControllerV2::FinishWatchAnimations)
      .Call("CheckFinishComplete", &PlayerControllerV2::CheckFinishComplete)
      .Call("TryOverScreen", &PlayerControllerV2::TryOverScreen)
      .Call("HappyAnimationSound", &PlayerControllerV2::HappyAnimationSound)
      .Call("SadAnimationSound", &PlayerControllerV2::SadAnimationSound)
      .Call("StartSniffingSound", &PlayerControllerV2::StartSniffingSound)
      .Call("LaughSound", &PlayerControllerV2::LaughSound).Call("AngrySound", &PlayerControllerV2::AngrySound)
      .Call("HuhuHappySound", &PlayerControllerV2::HuhuHappySound);
  c.Check([](const PlayerControllerV2& p, engine::CheckReport& r) {
    if (p.foodEatCount < 1) r.Error("foodEatCount", "must be at least 1 (each wanted food fills 200 / foodEatCount of the face)");
    if (p.eatTime < 0) r.Error("eatTime", "must be 0 or more");
    if (!p.bodyMesh) r.Error("bodyMesh", "the streamer needs its body mesh");
    if (!p.gameObject().transform().Find("Soket")) r.Error("Soket", "the streamer needs a direct child \"Soket\" (the hand target)");
    for (size_t i = 0; i < p.targetFoods.size(); ++i)
      if (!p.targetFoods[i]) r.Error("targetFoods[" + std::to_string(i) + "]", "is empty");
    // Without a list of scene objects only the streamer's own settings can be checked.
    if (!r.objects) return;
    for (const auto& go : *r.objects)
      for (TargetFood* f : go->GetComponents<TargetFood>()) {
        const std::string food = go->transform().Path() + " (\"" + f->name + "\")";
        if (p.IndexOf(f->name) < 0)
          r.Error("targetFoods", "no hand copy named \"" + f->name + "\" for the food " + food);
        // A hot food never lowers the count of wanted foods, so a wanted hot
        // food would leave a meal that can never end.
        if (f->happyFood && f->isHot)
          r.Warning("targetFoods", "the food " + food + " is wanted and hot: eating it never counts, so the meal cannot end");
      }
  });
}

// These lookups are made anew at each use and give null without a GameManager, so callers test the
// result.
static AudioManager* Sfx() { return GameManager::Instance ? GameManager::Instance->SFXController() : nullptr; }
static Timer* LevelTimer() { return GameManager::Instance ? GameManager::Instance->GetTimer() : nullptr; }
static CommentsController* Feed() { return CommentsController::Instance.Get(); }

void PlayerControllerV2::Awake() {
  if (Instance && Instance.Get() != this) world().Destroy(&gameObject());
  else Instance = this;
  FindParts();
  // A cooking level starts from a fixed count of 10. Elsewhere only wanted foods count: a table
  // with three wanted and two other foods starts at 3, and the other two need not be eaten.
  if (GameManager::Instance && GameManager::Instance->cookingManager) {
    foodCount = 10;
  } else {
    foodCount = 0;
    for (TargetFood* f : world().FindObjectsOfType<TargetFood>())
      if (f->happyFood) ++foodCount;
  }
}

bool PlayerControllerV2::CookingButNotEating() const {
  return GameManager::Instance && GameManager::Instance->cookingManager &&
         GameManager::Instance->cookingManager->currentCookingState() != CookingState::EATING;
}

void PlayerControllerV2::Play() {
  // Once a food has been taken, the meal's own FinishEat says when the next
  // tap may come: a second Play (the start screen tapped again while it
  // fades) must not let a tap replace the food being eaten.
  if (!food) ready = true;
}

void PlayerControllerV2::Update() {
  // The idle animation may turn to watch the chat only while the chat asks
  // for nothing, so that a watch never eats into the time a request gives.
  if (anim) anim->SetBool("CanWatch", ChatIsQuiet());
  // A request that comes up while the streamer watches (a repeat that was
  // already due) ends the pause, so the player can answer it at once.
  if (_watchPaused && Feed() && Feed()->selectFood) FinishWatchAnimations();
  if (!ready || finish || _foodOnItsWay) return;
  if (CookingButNotEating()) return;
  if (ScrollDetect::Instance && ScrollDetect::Instance->isScrollBarEnable) return;
  CommentsController* feed = Feed();
  // This streamer takes no tap without a chat, during a break or before the chat is playing.
  if (!feed || feed->onBreakTime || !feed->isPlay) return;
  bool pressed = false, hit = false;
  TargetFood* tapped = FoodUnderPress(pressed, hit);
  if (pressed) engine::Log::Info("TIKLANDI");
  if (!tapped) return;
  ready = false;
  _foodOnItsWay = true;
  // Stays set until SelectFood has swapped in the hand copy.
  feed->isClicked = true;
  if (anim) {
    anim->SetBool("Hot", tapped->isHot);
    anim->SetTrigger("Eat");
  }
  TakeFood(*tapped);
  if (ik && soket) ik->SetHandSoket(soket.Get());
  // Each stick stores its present pose here; EatFinish turns it back to that pose.
  leftStick.MoveFocus();
  rightStick.MoveFocus();
}

void PlayerControllerV2::SelectFood() {
  // The test for a food has to come before SwapInHandCopy, which reads the food's name without a
  // test of its own.
  if (CookingButNotEating() || !food || !SwapInHandCopy()) return;
  if (CommentsController* feed = Feed()) feed->isClicked = false;
}

void PlayerControllerV2::Eat() {
  if (CookingButNotEating()) return;
  if (!food) {
    _foodOnItsWay = false;  // the food is gone: nothing is left to wait for
    return;
  }
  engine::GameObject* copy = GetTarget(food->name);
  // Drawn before the reaction starts because two later steps read it after an unwanted food: 1
  // makes EatFinish tint the body with badColor, and 0 makes EndChewing play sound 11.
  if (anim) anim->SetInteger("BadType", Random::Range(0, 2));
  // With no copy there is nothing to shrink, so the reaction runs at once. Otherwise it waits for
  // the 0.1 second tween below, which is why both objects are held by handles that are tested
  // again.
  if (!copy) {
    BiteReaction(nullptr);
    return;
  }
  Ref<PlayerControllerV2> self(this);
  Ref<engine::GameObject> copyRef(copy);
  engine::TweenScale(copy->transform(), copy->transform().localScale - Vec3(0.4f), 0.1f).OnComplete([self, copyRef] {
    if (self) self->BiteReaction(copyRef.Get());
  });
}

// Needs a body mesh, since the tween's target is read from it without a test; the callers check
// first. The tween is tied to the mesh's life token, and its callbacks hold their own handle to
// the mesh rather than to this streamer.
engine::TweenHandle PlayerControllerV2::TweenBodyColor(const engine::Color& color, float duration) {
  Ref<engine::SkinnedMesh> body = bodyMesh;
  return world()
      .Service<engine::TweenService>()
      .To<engine::Vec4>([body] { return body ? body->color : engine::Vec4(1); },
                        [body](engine::Vec4 c) {
                          if (body) body->color = c;
                        },
                        color, duration)
      .SetTarget(&body->gameObject(), body->LifeToken());
}

// The body takes a tint after a moment, then the callback runs (which turns
// it back): the hot food's red and the sick reaction's green.
void PlayerControllerV2::TintBody(const engine::Color& tint, std::function<void()> afterTint) {
  // Without a mesh the callback is dropped together with the tint; the check in Describe reports a
  // missing mesh as an error.
  if (!bodyMesh) return;
  // The callback comes 0.7 + 1.5 = 2.2 seconds after this call.
  TweenBodyColor(tint, 1.5f).SetDelay(0.7f).OnComplete(std::move(afterTint));
}

void PlayerControllerV2::BiteReaction(engine::GameObject* copy) {
  // Has to be cleared before the reaction, because FinishEat ignores calls while it is set, and a
  // wanted food calls FinishEat directly below.
  _foodOnItsWay = false;
  if (!food) return;
  ++bitten;
  Ref<PlayerControllerV2> self(this);
  if (food->isHot) {
    // The tears start at 0.9 seconds and are stopped when the red tint is complete at 2.2 seconds,
    // so they run for about 1.3 seconds.
    if (Timer* timer = LevelTimer())
      timer->Add({this, "HotTears", [self] {
                    if (!self) return;
                    if (AudioManager* s = Sfx()) s->Play(9);
                    for (auto& e : self->cryEffects)
                      if (e) e->Play();
                  }},
                 0.9f, "");
    TintBody(hotColor, [self] {
      if (!self || !self->bodyMesh) return;
      self->TweenBodyColor(self->baseColor, 0.5f);
      for (auto& e : self->cryEffects)
        if (e) e->Stop();
    });
  }
  if (CommentsController* feed = Feed()) feed->CheckComment(food->name);
  if (copy) copy->SetActive(false);
  if (AudioManager* s = Sfx()) s->Play(food->chewIndex.x, food->chewIndex.y);
  PlaySplat();

  // The three reactions hand control back in different ways. A hot food calls FinishEat through a
  // timer, and a wanted food calls it at once while the face still has room. A full face and an
  // unwanted food only schedule EatFinish, which does not set ready; the next tap then waits for
  // FinishEat to come as a named call.
  if (food->isHot) {
    if (Timer* timer = LevelTimer())
      timer->Add({this, "FinishEat", [self] {
                    if (self) self->FinishEat();
                  }},
                 1.0f, "");
  } else if (food->happyFood) {
    --foodCount;
    // An unfinished face tween would go on writing the same shapes as the new one.
    world().Service<engine::TweenService>().Kill("FaceBS");
    // The face is full at 200. The step is rounded up so that foodEatCount foods surely reach it:
    // with 3 it is 67, which gives 67, 134 and 201, while rounding down to 66 would end at 198.
    bsWeight += std::ceil(200.0f / float(foodEatCount));
    // The last wanted food takes the swallow branch even if the face is only partly full.
    if (bsWeight < 200 && foodCount != 0) {
      FinishEat();
      TweenFace(bodyMesh, bsWeight, 0.2f);
    } else {
      CommentsController* feed = Feed();
      // The break is marked already here, so that Update refuses taps even if FinishEat sets ready
      // before GetBreakTime opens the break.
      if (feed && feed->hasBreakTime) feed->onBreakTime = true;
      if (anim) anim->SetBool("Eating", true);
      // The weight starts again from zero at once, while the visible face drains over eatTime.
      // EatFinish is timed to the same span, so the swallow ends as the face becomes empty.
      bsWeight = 0;
      TweenFace(bodyMesh, 0, eatTime);
      if (Timer* timer = LevelTimer())
        timer->Add({this, "EatFinish", [self] {
                      if (self) self->EatFinish();
                    }},
                   eatTime, "");
    }
  } else {
    // An unwanted food changes neither the face nor foodCount. Despite its name, eatMultiplier
    // serves as the delay in seconds before EatFinish.
    SetAngry(false);
    if (anim) anim->SetBool("Eating", true);
    if (Timer* timer = LevelTimer())
      timer->Add({this, "EatFinish", [self] {
                    if (self) self->EatFinish();
                  }},
                 eatMultiplier, "");
  }
}

// ---- after the bite ----

void PlayerControllerV2::FinishEat() {
  // After the end of the meal nothing may set ready again or start a second poll.
  if (finish) return;
  if (_foodOnItsWay) {
    // Each reaction ends with one FinishEat; one that comes while the next
    // food is on its way to the mouth belongs to no reaction.
    engine::Log::Warning(transform().Path() + ": PlayerControllerV2.FinishEat while the food \"" +
                         (food ? food->name : std::string()) + "\" is on its way to the mouth; ignored");
    return;
  }
  chewing = false;
  ready = true;
  SetAngry(false);
  // Checked after every reaction, so a level that starts with no wanted food ends at its first
  // accepted FinishEat.
  if (foodCount <= 0) {
    finish = true;
    // The result waits for the running animation: the poll looks ten times a second for the IDLE
    // state and cancels itself once it is found.
    InvokeRepeating("CheckFinishComplete", 0, 0.1f);
  }
}

void PlayerControllerV2::CheckFinishComplete() {
  if (!anim || anim->CurrentStateName(0) != "IDLE") return;
  CancelInvoke("CheckFinishComplete");
  if (GameManager::Instance && GameManager::Instance->cookingManager) {
    // A low bar is the good result: 74 triggers Cook-Win and 75 triggers Cook-Lose. A missing bar
    // or slider counts as not low.
    bool low = BarController::Instance && BarController::Instance->slider &&
               BarController::Instance->slider->value() < 75;
    anim->SetTrigger(low ? "Cook-Win" : "Cook-Lose");
    // The level's result is not decided on this path; TryOverScreen is also published as a named
    // call in Describe.
    return;
  }
  TryOverScreen();
}

void PlayerControllerV2::TryOverScreen() {
  if (!GameManager::Instance) return;
  // A missing bar reads as 100, which ends in GameOver. With a bar, 74 completes the level and 75
  // does not.
  float mood = BarController::Instance && BarController::Instance->slider ? BarController::Instance->slider->value() : 100;
  if (mood < 75) GameManager::Instance->LevelCompleted();
  else GameManager::Instance->GameOver();
}

void PlayerControllerV2::EatFinish() {
  if (AudioManager* s = Sfx()) s->Stop();
  if (anim) anim->SetBool("Eating", false);
  leftStick.OnReset();
  rightStick.OnReset();
  // Happy comes from the food's happyFood flag, set in TakeFood, so a wanted food skips the sick
  // tint even when BadType is 1.
  if (anim && !anim->GetBool("Happy") && !anim->GetBool("Angry") && anim->GetInteger("BadType") == 1) {
    Ref<PlayerControllerV2> self(this);
    // The sick effect is stopped once the tint is complete, and the body then fades back in half a
    // second.
    TintBody(badColor, [self] {
      if (!self) return;
      if (self->vomitEffect) self->vomitEffect->Stop();
      if (self->bodyMesh) self->TweenBodyColor(self->baseColor, 0.5f);
    });
  }
}

void PlayerControllerV2::Vomit() {
  if (AudioManager* s = Sfx()) s->Play(10);
  if (vomitEffect) vomitEffect->Play();
  // The face has to be filled again from zero, but the wanted foods already eaten stay counted in
  // foodCount.
  bsWeight = 0;
  TweenFace(bodyMesh, 0, 0.5f);
}

void PlayerControllerV2::PlaySplat() {
  if (splatEffect) splatEffect->Play();
}

void PlayerControllerV2::StartChewing() {
  // The flag lets the chewing sound start once per chew even if the call repeats; the splatter
  // plays on each call. EndChewing and FinishEat clear the flag.
  if (!chewing && food)
    if (AudioManager* s = Sfx()) s->Play(food->chewingSoundIndex);
  chewing = true;
  PlaySplat();
}

void PlayerControllerV2::EndChewing() {
  chewing = false;
  // The chewing sound is stopped first, so that sound 11 for a BadType of 0 is not cut off by it.
  if (AudioManager* s = Sfx()) s->Stop();
  if (anim && !anim->GetBool("Happy") && !anim->GetBool("Angry") && anim->GetInteger("BadType") == 0)
    if (AudioManager* s = Sfx()) s->Play(11);
}

void PlayerControllerV2::GetBreakTime() {
  CommentsController* feed = Feed();
  // A chat without break times leaves the animator's Break flag untouched, so the animation does
  // not enter a break that the chat never opened.
  if (!feed || !feed->hasBreakTime) return;
  feed->SetBreakTime();
  if (anim) anim->SetBool("Break", true);
  feed->onBreakTime = true;
  if (anim) anim->SetInteger("CommentState", Random::Range(0, 3));
}

void PlayerControllerV2::FinishToBreak() {
  if (CommentsController* feed = Feed()) feed->FinisToBreakTime();
  if (anim) anim->SetBool("Break", false);
}

bool PlayerControllerV2::ChatIsQuiet() const {
  CommentsController* feed = Feed();
  bool foodPanelUp = ScrollDetect::Instance && ScrollDetect::Instance->isScrollBarEnable;
  // Both the animator's CanWatch flag and WatchAnimations use this test, so the animation and the
  // chat's pause follow the same rule.
  return feed && !finish && !CookingButNotEating() && !foodPanelUp && !feed->onBreakTime && !feed->selectFood;
}

void PlayerControllerV2::WatchAnimations() {
  CommentsController* feed = Feed();
  // A watch pauses the requests only while none is open: pausing an open
  // one would stop its time-out and swap it for another food unseen.
  if (!feed || !feed->hasAnimationBreak || !ChatIsQuiet()) return;
  feed->WatchAnimations();
  // This also makes ChatIsQuiet false, so the next Update clears CanWatch and a repeated call
  // cannot start a second pause.
  feed->onBreakTime = true;
  _watchPaused = true;
}

void PlayerControllerV2::FinishWatchAnimations() {
  CommentsController* feed = Feed();
  // Only a pause made by WatchAnimations is ended here; a break opened by GetBreakTime is left
  // alone. As the flag is cleared at once, Update and the animation may both call this and the
  // chat is told once.
  if (!feed || !feed->hasAnimationBreak || !_watchPaused) return;
  _watchPaused = false;
  feed->FinishWatchedAnimations();
}

void PlayerControllerV2::ReactionSound(int index) {
  AudioManager* s = Sfx();
  if (!s) return;
  // The reaction replaces whatever this controller is playing, such as the chewing sound, instead
  // of sounding over it.
  s->Stop();
  s->Play(index);
}

void PlayerControllerV2::HappyAnimationSound() { ReactionSound(4); }
void PlayerControllerV2::SadAnimationSound() { ReactionSound(5); }
void PlayerControllerV2::StartSniffingSound() { ReactionSound(0); }
void PlayerControllerV2::LaughSound() { ReactionSound(6); }
void PlayerControllerV2::AngrySound() { ReactionSound(7); }
void PlayerControllerV2::HuhuHappySound() { ReactionSound(8); }

}  // namespace game
