/*
 * Plays the end-of-level sequence. Start sets the bar, hides the captions and stars and looks up
 * stars that were not set, so it has to run before DecreaseValue. That call starts a routine which
 * drains the bar, shows the captions and hands over to the first star. From there tween callbacks
 * carry the sequence, each star starting the next, until the mood fails a threshold or the stars
 * run out.
 */
#include "game/ui/FinalBar.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/tween/Tweens.h"
#include "game/audience/BarController.h"
#include "game/core/AudioManager.h"
#include "game/core/GameManager.h"

namespace game {

namespace {
constexpr int kStarSound = 16;
constexpr float kCaptionPulseTime = 0.3f;
constexpr float kStarPulseTime = 0.2f;
const engine::Vec3 kPulseScale{1.2f, 1.2f, 1.2f};
const engine::Vec3 kRestScale{1, 1, 1};

// "70" for a whole value, "70.5" otherwise.
std::string FormatNumber(float v) {
  if (v == std::floor(v)) return std::to_string(int(v));
  char text[32];
  std::snprintf(text, sizeof text, "%g", double(v));
  return text;
}

void SetShown(engine::Component* c, bool shown) {
  // Takes null, so callers can pass an optional caption or a star that was not found.
  if (c) c->gameObject().SetActive(shown);
}
}  // namespace

void FinalBar::Describe(engine::ClassInfo<FinalBar>& c) {
  c.Field("slider", &FinalBar::slider)
      .Field("maxValue", &FinalBar::maxValue)
      .Field("decreaseValue", &FinalBar::decreaseValue)
      .Field("value", &FinalBar::value)
      .Field("foodUnlocked", &FinalBar::foodUnlocked)
      .Field("levelCompleted", &FinalBar::levelCompleted)
      .Field("star1", &FinalBar::star1)
      .Field("star2", &FinalBar::star2)
      .Field("star3", &FinalBar::star3)
      .Field("percent", &FinalBar::percent);
  c.Call("DecreaseValue", &FinalBar::DecreaseValue);
  c.Check([](const FinalBar& f, engine::CheckReport& r) {
    if (!f.slider) r.Error("slider", "the final bar needs its slider");
    if (!f.percent) r.Error("percent", "the final bar needs its percentage text");
    if (!f.levelCompleted) r.Error("levelCompleted", "the final bar needs the level-completed caption");
  });
}

void FinalBar::Start() {
  if (slider) {
    slider->maxValue = float(maxValue);
    slider->SetValue(float(value));
  } else {
    engine::Log::Error(transform().Path() + ": FinalBar has no slider");
  }
  if (percent) percent->text = std::to_string(100 - value);
  SetShown(foodUnlocked.Get(), false);
  SetShown(levelCompleted.Get(), false);
  // Pointers to the members, so a star found by path is stored in the component, where ShowStar
  // reads it later. Index 0 looks for "WinScreen/Stars/Star1/Star".
  engine::Ref<engine::Image>* stars[3] = {&star1, &star2, &star3};
  for (int i = 0; i < 3; ++i) {
    engine::Ref<engine::Image>& star = *stars[i];
    if (!star) {
      const std::string path = "WinScreen/Stars/Star" + std::to_string(i + 1) + "/Star";
      if (engine::Transform* t = transform().Find(path)) star = t->gameObject().GetComponent<engine::Image>();
    }
    SetShown(star.Get(), false);
  }
}

void FinalBar::DecreaseValue() { StartRoutine(Drain()); }

engine::Routine FinalBar::Drain() {
  // Starting from 30 with a decreaseValue of 10, the slider ends at 20 and the text at 80. The
  // wait stands outside the slider test, so the captions come after the same delay without a
  // slider.
  for (int i = 0; i < decreaseValue; ++i) {
    if (slider) {
      slider->SetValue(slider->value() - 1);
      if (percent) percent->text = std::string("%").append(FormatNumber(100 - slider->value()));
    }
    co_await engine::WaitSeconds(0.01f);
  }
  // The start value and the steps are whole numbers, which a float of this size holds exactly, so
  // no rounding error can spoil the comparison with 0.
  if (slider && slider->value() == 0) {
    engine::Log::Info("Food unlock!");
    if (foodUnlocked) {
      SetShown(foodUnlocked.Get(), true);
      Pulse(*foodUnlocked, "FoodUnlockedText");
    }
  }
  if (levelCompleted) {
    SetShown(levelCompleted.Get(), true);
    Pulse(*levelCompleted, "LevelCompletedText");
  }
  ShowStar(0);
}

void FinalBar::Pulse(engine::Text& caption, const char* tweenId) {
  // Both halves of a pulse carry this id, so whichever is running is stopped before a new pulse
  // starts; otherwise two tweens would fight over one scale.
  world().Service<engine::TweenService>().Kill(tweenId);
  engine::Ref<engine::Transform> t(&caption.transform());
  std::string id = tweenId;
  // The callback runs after this method has returned, so it holds its own copies of the reference
  // and the id, and tests the reference in case the caption is gone by then.
  engine::TweenScale(*t, kPulseScale, kCaptionPulseTime).SetId(id).OnComplete([t, id] {
    if (t) engine::TweenScale(*t, kRestScale, kCaptionPulseTime).SetId(id);
  });
}

// Lights star `index` if the audience's mood bar is below its threshold,
// then the next star once this one has settled.
void FinalBar::ShowStar(int index) {
  if (index >= 3) return;
  const float mood = BarController::Instance ? BarController::Instance->Value() : 100.0f;
  // A mood of 40 is below 75 and 50 but not below 25, so two stars light and the chain ends. With
  // no mood bar the value is 100 and no star lights.
  if (!(mood < kStarThresholds[index])) return;
  engine::Ref<engine::Image> stars[3] = {star1, star2, star3};
  engine::Ref<engine::Image> star = stars[index];
  if (!star) {
    engine::Log::Error(transform().Path() + ": FinalBar has no star" + std::to_string(index + 1) + " to light");
    return;
  }
  SetShown(star.Get(), true);
  engine::Ref<FinalBar> self(this);
  // The sound plays at the peak of the pulse, after 0.2 s; the next star is tried once this one is
  // back at rest, 0.4 s after it appeared. Both callbacks test their references, since the screen
  // may be destroyed between the steps.
  engine::TweenScale(star->transform(), kPulseScale, kStarPulseTime).OnComplete([self, star, index] {
    if (!self || !star) return;
    if (GameManager::Instance)
      if (AudioManager* sfx = GameManager::Instance->SFXController()) sfx->Play(kStarSound);
    engine::TweenScale(star->transform(), kRestScale, kStarPulseTime).OnComplete([self, index] {
      if (self) self->ShowStar(index + 1);
    });
  });
}

}  // namespace game
