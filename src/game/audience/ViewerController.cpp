/*
 * Moves the viewer count one step at a time in timed routines, so the label counts up or down
 * instead of jumping. Each call sets a pair of opposite flags and starts a routine; a routine
 * running the other way sees its flag at its next step and gives up. After each wait the routine
 * raises a signal, and the handlers added in Start refresh the label.
 */
#include "game/audience/ViewerController.h"

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/ui/UiTweens.h"

namespace game {

engine::Ref<ViewerController> ViewerController::Instance;

namespace {
constexpr float kFlashTime = 0.3f;
constexpr float kPulseTime = 0.2f;
}  // namespace

void ViewerController::Describe(engine::ClassInfo<ViewerController>& c) {
  c.Field("viewerText", &ViewerController::viewerText);
}

void ViewerController::Awake() {
  if (!Instance) Instance = this;
}

void ViewerController::Start() {
  OnViewerDecrease.Subscribe([this] { DisplayToViewerCount(); });
  OnViewerIncrease.Subscribe([this] { DisplayToViewerCount(); });
  // Replaces a label set by the designer with the text component found among the children.
  viewerText = GetComponentInChildren<engine::Text>();
  viewerCount = 20;
  if (viewerText) viewerText->text = std::to_string(viewerCount);
}

// Sets both flags before starting, so a running fall stops. Another climb does not stop: both go
// on and their steps add up.
void ViewerController::IncreaseViewer(int value) {
  decreasable = false;
  increaseble = true;
  StartRoutine(Increase(value, 0, 0.025f));
}

void ViewerController::DecreaseViewer(int value) {
  decreasable = true;
  increaseble = false;
  // Waits average 0.1 s, so losing 20 viewers takes about two seconds.
  StartRoutine(Decrease(value, 0.05f, 0.15f));
}

// The count moves before each wait and the label catches up after it.
engine::Routine ViewerController::Increase(int value, float minDuration, float maxDuration) {
  for (int i = 0; i < value; ++i) {
    viewerCount += 1;
    if (decreasable) co_return;  // a fall took over; this last step is not shown
    co_await engine::WaitSeconds(engine::Random::Range(minDuration, maxDuration));
    if (OnViewerIncrease.HasSubscribers()) {
      Flash(engine::Colors::green);
      OnViewerIncrease.Raise();
    }
  }
}

engine::Routine ViewerController::Decrease(int value, float minDuration, float maxDuration) {
  for (int i = 0; i < value; ++i) {
    if (viewerCount <= 0) {
      viewerCount = 0;  // nobody left to lose: the rest passes at once
      continue;
    }
    viewerCount -= 1;
    if (increaseble) co_return;  // a climb took over
    co_await engine::WaitSeconds(engine::Random::Range(minDuration, maxDuration));
    if (OnViewerDecrease.HasSubscribers()) {
      Flash(engine::Colors::red);
      OnViewerDecrease.Raise();
    }
  }
}

void ViewerController::Flash(const engine::Color& color) {
  if (!viewerText) return;
  // Steps can follow each other faster than the 0.3 s fade, so the previous one is ended first;
  // two fades would otherwise pull at the same colour.
  world().Service<engine::TweenService>().Kill("ViewColor");
  engine::Ref<engine::Text> label = viewerText;
  engine::TweenColor(*viewerText, color, kFlashTime).SetId("ViewColor").OnComplete([label] {
    if (label) engine::TweenColor(*label, engine::Colors::white, kFlashTime).SetId("ViewColor");
  });
}

void ViewerController::DisplayToViewerCount() {
  if (!viewerText) return;
  // Reads the shared count, so the label shows the true total even when several routines are
  // moving it.
  viewerText->text = std::to_string(viewerCount);
  world().Service<engine::TweenService>().Kill("ViewScale");
  engine::Ref<engine::Transform> t(&viewerText->transform());
  // The target is absolute: a pulse cut off at 1.05 still grows to 1.1, so quick steps do not
  // enlarge the label further.
  engine::TweenScale(*t, engine::Vec3(1.1f, 1.1f, 1.1f), kPulseTime).SetId("ViewScale").OnComplete([t] {
    if (t) engine::TweenScale(*t, engine::Vec3(1, 1, 1), kPulseTime).SetId("ViewScale");
  });
}

}  // namespace game
