/*
 * Runs a panel that slides in at Start and slides out when it is told to hide or when the food
 * quotas are used up. Both slides drive one height through named tweens, and each kills the
 * other's tween first, so that two slides do not pull the panel in opposite directions.
 * CheckScrollBar counts foods down and ends in HidePanel, which also starts the comments.
 */
#include "game/ui/ScrollDetect.h"

#include "engine/core/World.h"
#include "engine/tween/TweenService.h"
#include "game/audience/CommentsController.h"
#include "game/ui/FoodButtonController.h"

namespace game {

engine::Ref<ScrollDetect> ScrollDetect::Instance;

void ScrollDetect::Describe(engine::ClassInfo<ScrollDetect>& c) {
  c.Field("panelPoint", &ScrollDetect::panelPoint).Field("panel", &ScrollDetect::panel)
      .Field("instantiateCount", &ScrollDetect::instantiateCount)
      .Field("isScrollBarEnable", &ScrollDetect::isScrollBarEnable).Field("foods", &ScrollDetect::foods);
  c.Call("HidePanel", &ScrollDetect::HidePanel);
  c.Check([](const ScrollDetect& s, engine::CheckReport& r) {
    if (!s.panel) r.Error("panel", "no panel to slide in (an object with a PanelController)");
    if (s.gameObject().GetComponentsInChildren<FoodButtonController>().empty())
      r.Error("buttons", "the food panel has no active FoodButtonController below it: nothing could fill the table");
    if (s.instantiateCount < 0) r.Warning("instantiateCount", "is below 0: a good food drops nothing");
  });
}

void ScrollDetect::Awake() {
  if (!Instance) Instance = this;
}

void ScrollDetect::Start() {
  buttons.clear();
  for (FoodButtonController* b : gameObject().GetComponentsInChildren<FoodButtonController>()) buttons.push_back(b);
  ShowPanel();
}

float ScrollDetect::PanelHeight() const {
  return panel ? engine::kScreenHeight - panel->transform().position().y : 0.0f;
}

// Inverse of PanelHeight: a height of -900 puts the origin at kScreenHeight + 900, below the
// bottom edge.
void ScrollDetect::SetPanelHeight(float height) {
  if (!panel) return;
  engine::Vec3 p = panel->transform().position();
  p.y = engine::kScreenHeight - height;  // screen points run down from the top edge
  panel->transform().SetPosition(p);
}

void ScrollDetect::ShowPanel() {
  isScrollBarEnable = true;
  world().Service<engine::TweenService>().Kill(TweenId("HidePanel_"));
  if (!panel) return;
  panel->gameObject().SetActive(true);
  engine::Ref<ScrollDetect> self(this);
  engine::Transform* t = &panel->transform();
  world().Service<engine::TweenService>()
      .To<float>([self] { return self ? self->PanelHeight() : 0.0f; },
                 [self](float h) {
                   if (self) self->SetPanelHeight(h);
                 },
                 kShownHeight, kSlideTime)
      .SetId(TweenId("ShowPanel_"))
      .SetTarget(&panel->gameObject(), t->LifeToken());
  // The stretch waits out the slide: it starts after 0.3 s and takes another 0.3 s to bring the
  // vertical scale to 1.
  world().Service<engine::TweenService>()
      .To<float>([t] { return t->localScale.y; }, [t](float y) { t->localScale.y = y; }, 1.0f, kSlideTime)
      .SetDelay(kSlideTime)
      .SetEase(engine::Ease::OutBack)
      .SetTarget(&panel->gameObject(), t->LifeToken());
}

void ScrollDetect::HidePanel() {
  world().Service<engine::TweenService>().Kill(TweenId("ShowPanel_"));
  // A second close restarts the slide: one slide, and the panel goes away
  // only at its end.
  world().Service<engine::TweenService>().Kill(TweenId("HidePanel_"));
  if (panel) {
    engine::Ref<ScrollDetect> self(this);
    world().Service<engine::TweenService>()
        .To<float>([self] { return self ? self->PanelHeight() : 0.0f; },
                   [self](float h) {
                     if (self) self->SetPanelHeight(h);
                   },
                   kHiddenHeight, kSlideTime)
        .SetId(TweenId("HidePanel_"))
        .SetTarget(&panel->gameObject(), panel->transform().LifeToken())
        .OnComplete([self] {
          if (!self) return;
          // The flag stays up for the whole slide and drops only here, together with the panel
          // object.
          self->isScrollBarEnable = false;
          if (self->panel) self->panel->gameObject().SetActive(false);
        });
  } else {
    isScrollBarEnable = false;
  }
  // Runs as the slide starts, not when it ends, and also when there is no panel.
  if (CommentsController::Instance) CommentsController::Instance->PlayForScrollDetect();
}

// Takes one off the first open quota with this exact name, then closes the panel once no quota is
// above 0. With Apple 2 and Pear 1, the calls Apple, Apple, Pear close it on the third. A food
// without a quota changes no count, but the check still runs, so an empty list closes the panel on
// the first call.
void ScrollDetect::CheckScrollBar(const std::string& food) {
  for (FoodEvent& quota : foods)
    if (quota.Count > 0 && quota.Name == food) {
      --quota.Count;
      break;
    }
  for (const FoodEvent& quota : foods)
    if (quota.Count > 0) return;
  HidePanel();
  if (CommentsController::Instance) CommentsController::Instance->Play(true);
}

}  // namespace game
