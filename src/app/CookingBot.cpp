// The bot of a cooking level's kitchen. It plays the phases before the meal
// the way a player does, through the pointer only: it picks three foods off
// the shelf (telling the spoiled ones by their green haze), presses on the
// foods on the block where they show and drags across them until the cook
// button shows, holds and stirs the stirring control until the serve button
// shows, and serves.
// The start tap and the meal itself are left to the eating bot it wraps, so
// on an eating level it is just that bot.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "app/Bots.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "game/cooking/CookingManager.h"
#include "game/core/GameManager.h"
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
    // The buttons and tools each frame; the foods and the shelf when it
    // acts on them.
    ScreenView view = ScreenView::Look(world, ScreenView::Things(Seen::Kind::Button) | ScreenView::Things(Seen::Kind::Tool));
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
    if (view.Find(Seen::Kind::Tool, "Knife")) return Cut(world, p);
    if (_chosen < 3 && Shown(cm->pick3.Get()) && now >= _nextTapAt) return Choose(world, p);
    return true;
  }

 private:
  static bool StartScreenUp(const game::GameManager& gm) {
    game::UIController* ui = gm.uiController.Get();
    return ui && ui->startUI && ui->startUI->isActiveAndEnabled() && engine::GroupAlpha(ui->startUI->gameObject()) > 0.01f;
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
  bool Choose(World& world, PointerState& p) {
    bool wantSpoiled = _spoiledChosen < _badChoices;
    const ScreenView view = ScreenView::Look(world, ScreenView::Things(Seen::Kind::Shelf));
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

  // Chops as a finger does: strokes of a third of a second, each pressed on
  // a food where it shows and dragged across it, with a short lift between
  // them (a piece just cut is cut again only by the next stroke). Each
  // stroke takes another of the foods in view. On a slow phone a stroke
  // still has a few frames and a lift at least one.
  bool Cut(World& world, PointerState& p) {
    const double dt = std::max(double(world.deltaTime()), 1e-3);
    const int strokeFrames = std::max(3, int(std::lround(0.33 / dt)));
    const int liftFrames = std::max(1, int(std::lround(0.17 / dt)));
    int frame = _strokeFrame++;
    if (frame >= strokeFrames) {
      if (frame + 1 >= strokeFrames + liftFrames) _strokeFrame = 0;
      _strokeAt.reset();
      return Let(p);
    }
    if (!_strokeAt) {
      const ScreenView view = ScreenView::Look(world, ScreenView::Things(Seen::Kind::Food));
      std::vector<const Seen*> foods = view.All(Seen::Kind::Food);
      if (foods.empty()) {
        _strokeFrame = 0;
        return Let(p);
      }
      _strokeAt = foods[size_t(_strokes++ * 7) % foods.size()]->at - Vec2(45, 0);
    }
    return Hold(*_strokeAt + Vec2(90 * float(frame) / float(strokeFrames - 1), 0), p);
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
  std::optional<Vec2> _strokeAt;  // where the running stroke began
  int _strokes = 0;
  int _strokeFrame = 0;  // frames into the running stroke and the lift after it
};

}  // namespace

std::unique_ptr<Bot> MakeCookingBot(std::unique_ptr<Bot> eater, int badChoices) {
  return std::make_unique<CookingBot>(std::move(eater), badChoices);
}

}  // namespace app
