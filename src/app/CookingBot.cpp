// The bot of a cooking level's kitchen. It plays the phases before the meal
// the way a player does, through the pointer only: it picks three foods off
// the shelf (telling the spoiled ones by their green haze), holds the knife
// down and sweeps it across the block until the cook button shows, holds
// and stirs the stirring control until the serve button shows, and serves.
// The start tap and the meal itself are left to the eating bot it wraps, so
// on an eating level it is just that bot.
#include <cmath>
#include <memory>

#include "app/Bots.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "game/cooking/CookingManager.h"
#include "game/core/GameManager.h"
#include "game/tools/KnifeNewMovement.h"
#include "game/ui/UIController.h"

namespace app {

using engine::PointerState;
using engine::Vec2;
using engine::Vec3;
using engine::World;

namespace {

bool Shown(const engine::GameObject* go) {
  return go && go->activeInHierarchy() && engine::GroupAlpha(*go) > 0.25f;
}

bool OnScreen(const Vec3& s) {
  return s.z > 0 && s.x >= 0 && s.x <= engine::kScreenWidth && s.y >= 0 && s.y <= engine::kScreenHeight;
}

class CookingBot : public Bot {
 public:
  CookingBot(std::unique_ptr<Bot> eater, int badChoices) : _eater(std::move(eater)), _badChoices(badChoices) {}

 protected:
  bool Decide(World&, Vec2&) override { return false; }

  bool Drive(World& world, PointerState& p) override {
    game::GameManager* gm = game::GameManager::Instance.Get();
    game::CookingManager* cm = gm ? gm->cookingManager.Get() : nullptr;
    if (ReleaseTap(p)) return true;
    if (!cm || _served || StartScreenUp(*gm)) {
      p = _eater->Next(world);
      return true;
    }
    if (ScreenView::ResultScreenUp()) return Let(p);
    double now = world.time();
    ScreenView view = ScreenView::Look(world);
    if (const Seen* serve = view.Find(Seen::Kind::Button, "SERVE!")) {
      if (_holding) return Let(p);
      if (now < _serveAfter) return true;
      _served = true;
      Tap(serve->at, p);
      return true;
    }
    if (const Seen* stir = view.Find(Seen::Kind::Button, "STIR")) {
      _serveAfter = now + 0.4;  // a look at the meatballs before serving them
      return Stir(world, stir->at, p);
    }
    if (const Seen* cook = view.Find(Seen::Kind::Button, "COOK!")) {
      if (_holding) return Let(p);
      if (now < _nextTapAt) return true;
      _nextTapAt = now + 1.0;  // one tap; cooking starts at once
      Tap(cook->at, p);
      return true;
    }
    if (KnifeShown()) return Cut(world, *cm, p);
    if (_chosen < 3 && Shown(cm->pick3.Get()) && now >= _nextTapAt) return Choose(world, view, p);
    return true;
  }

 private:
  static bool StartScreenUp(const game::GameManager& gm) {
    game::UIController* ui = gm.uiController.Get();
    return ui && ui->startUI && ui->startUI->isActiveAndEnabled() && engine::GroupAlpha(ui->startUI->gameObject()) > 0.01f;
  }
  static bool KnifeShown() {
    game::KnifeNewMovement* knife = game::KnifeNewMovement::Instance.Get();
    return knife && knife->ready && knife->transform().childCount() > 0 &&
           knife->transform().GetChild(0)->gameObject().activeInHierarchy();
  }

  // Lifts the finger if it is down.
  bool Let(PointerState& p) {
    if (_holding) {
      _holding = false;
      p.up = true;
      p.position = _at;
    }
    return true;
  }
  bool Hold(const Vec2& at, PointerState& p) {
    p.held = true;
    p.down = !_holding;
    if (p.down) engine::Log::Info("bot: press and hold");
    _holding = true;
    p.position = _at = at;
    return true;
  }

  // Taps the next food to choose: the spoiled ones first while it still
  // wants spoiled ones, then liked ones.
  bool Choose(World& world, const ScreenView& view, PointerState& p) {
    bool wantSpoiled = _spoiledChosen < _badChoices;
    for (const Seen* food : view.All(Seen::Kind::Shelf)) {
      if (food->spoiled != wantSpoiled) continue;
      ++_chosen;
      _spoiledChosen += wantSpoiled;
      _nextTapAt = world.time() + 0.5;
      Tap(food->at, p);
      return true;
    }
    return true;
  }

  // Chops: strokes of a third of a second with the knife held down and
  // swept across the block, each at another spot, with a short lift between
  // them (a piece just cut is cut again only by the next stroke). The knife
  // aims 0.35 beyond the finger, so the finger stays nearer.
  bool Cut(World& world, game::CookingManager& cm, PointerState& p) {
    engine::Camera* cam = engine::Camera::Main(world);
    if (!cam || !cm._tableTransformPoint) return Let(p);
    double t = world.time();
    double inStroke = std::fmod(t, 0.5);
    if (inStroke > 0.33) return Let(p);
    int stroke = int(t / 0.5);
    float spot = 0.07f * float(std::sin(stroke * 2.4));
    Vec3 centre = cm._tableTransformPoint->position();
    Vec3 aim = centre + Vec3(spot + 0.06f * float(std::sin(inStroke * 19.0)), 0, -0.35f + 0.04f * float(std::cos(stroke * 1.3)));
    Vec3 s = cam->WorldToScreenPoint(aim);
    if (!OnScreen(s)) return Let(p);
    return Hold(Vec2(s), p);
  }

  // Holds the stirring control and drags round it.
  bool Stir(World& world, const Vec2& centre, PointerState& p) {
    double t = world.time();
    Vec2 at = centre + 40.0f * Vec2(float(std::cos(t * 6.0)), float(std::sin(t * 6.0)));
    return Hold(_holding ? at : centre, p);
  }

  std::unique_ptr<Bot> _eater;
  int _badChoices;
  int _chosen = 0;
  int _spoiledChosen = 0;
  double _nextTapAt = 0;
  double _serveAfter = 0;
  bool _served = false;
  bool _holding = false;
};

}  // namespace

std::unique_ptr<Bot> MakeCookingBot(std::unique_ptr<Bot> eater, int badChoices) {
  return std::make_unique<CookingBot>(std::move(eater), badChoices);
}

}  // namespace app
