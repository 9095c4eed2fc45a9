#include "app/View.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>

#include "engine/render/FractureMesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiInput.h"
#include "game/audience/CommentMovement.h"
#include "game/core/TargetFood.h"
#include "game/core/GameManager.h"
#include "game/tools/Condiments.h"
#include "game/tools/Cuttable.h"
#include "game/tools/KnifeNewController.h"
#include "game/ui/FoodButtonController.h"
#include "game/ui/ScrollDetect.h"
#include "game/ui/UIController.h"

namespace app {

using engine::Vec2;
using engine::Vec3;
using engine::World;

namespace {

// The layer the streamer takes foods from.
constexpr unsigned kFoodLayer = 1u << 8;

bool Near(const engine::Color& a, const engine::Color& b) { return glm::length(a - b) < 0.05f; }

// Shown on its canvas, not faded out.
bool Visible(const engine::GameObject& go) {
  engine::Canvas* canvas = engine::CanvasOf(go);
  return go.activeInHierarchy() && canvas && canvas->isActiveAndEnabled() && engine::GroupAlpha(go) > 0.25f;
}

bool OnScreen(const Vec3& s) {
  return s.z > 0 && s.x >= 0 && s.x <= engine::kScreenWidth && s.y >= 0 && s.y <= engine::kScreenHeight;
}

std::string Trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// The rectangle a set of world points covers on screen, cut to the screen;
// false when none of them is in front of the camera.
struct ScreenBox {
  Vec2 lo{1e9f}, hi{-1e9f};
  bool any = false;
  void Add(const engine::CameraProjector& cam, const Vec3& world) {
    Vec3 s = cam.ToScreen(world);
    if (s.z <= 0) return;
    any = true;
    lo = glm::min(lo, Vec2(s));
    hi = glm::max(hi, Vec2(s));
  }
  bool Into(Seen& seen) const {
    if (!any) return false;
    Vec2 screen(engine::kScreenWidth, engine::kScreenHeight);
    seen.min = glm::clamp(lo, Vec2(0), screen);
    seen.max = glm::clamp(hi, Vec2(0), screen);
    return true;
  }
};

// Where an object and what it carries are drawn: the boxes around its
// shapes and the corners of its cut pieces.
void AddDrawn(const engine::CameraProjector& cam, const engine::GameObject& go, ScreenBox& box) {
  // The walk below only reaches objects active in the hierarchy, so a shape
  // is drawn when its component is enabled.
  auto toWorld = [](const engine::Mat4& m, const Vec3& p) { return Vec3(m * engine::Vec4(p, 1)); };
  for (engine::MeshRenderer* mr : go.GetComponentsInChildren<engine::MeshRenderer>()) {
    if (!mr->enabled()) continue;
    const engine::Mat4 m = mr->transform().localToWorldMatrix();
    for (int corner = 0; corner < 8; ++corner) {
      Vec3 sign((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f, (corner & 4) ? 0.5f : -0.5f);
      box.Add(cam, toWorld(m, mr->offset + sign * mr->size));
    }
  }
  for (engine::FractureMesh* piece : go.GetComponentsInChildren<engine::FractureMesh>()) {
    if (!piece->enabled()) continue;
    const engine::Mat4 m = piece->transform().localToWorldMatrix();
    for (const Vec3& p : piece->Corners()) box.Add(cam, toWorld(m, p));
  }
}

// A thing of the 3D scene pressed at a world point, with the rectangle it
// is drawn in when asked for; false when that point is not on screen.
bool SceneThing(const engine::CameraProjector& cam, const engine::GameObject& go, const Vec3& pressAt, Seen& seen,
                bool withRect = true) {
  Vec3 s = cam.ToScreen(pressAt);
  if (!OnScreen(s)) return false;
  seen.at = Vec2(s);
  if (!withRect) return true;
  ScreenBox box;
  AddDrawn(cam, go, box);
  if (!box.Into(seen)) seen.min = seen.max = seen.at;
  return true;
}

}  // namespace

// What a finger's pick would find among the colliders on the food layer,
// worked out once a look: their shapes, and where each covers the screen at
// most, so that a food no other one can cover is not picked for at all.
// (Outside the file's own namespace: a table's foods keep one.)
class FoodPicks {
 public:
  FoodPicks(World& world, const engine::Camera& camera, const engine::CameraProjector& cam)
      : _cam(cam), _right(camera.transform().right()), _up(camera.transform().up()) {
    for (engine::Collider* c : world.Service<engine::Physics>().colliders()) {
      if (c->IsDestroying() || c->isTrigger || !c->isActiveAndEnabled()) continue;
      if (!(kFoodLayer & (1u << unsigned(c->gameObject().layer)))) continue;
      Entry e;
      e.collider = c;
      e.owner = &c->gameObject();  // what a pick that stops on a collider takes: the object carrying it
      e.shape = c->WorldShape();
      e.ball = BallAround(e.shape);
      _entries.push_back(e);
    }
  }
  // Whether some other collider on the layer might cover this point. The
  // first one that might is enough, so where the others lie on screen is
  // worked out only as far as the question goes.
  bool Covered(const Vec2& at, const engine::GameObject& food) {
    for (Entry& e : _entries) {
      if (e.owner == &food) continue;
      if (!e.onScreenKnown) Project(e);
      if (!e.inFront || glm::length(at - e.screen) <= e.reach) return true;
    }
    return false;
  }
  // The object a pick at this point takes first (nullptr: nothing).
  const engine::GameObject* FirstAt(const Vec2& at) const {
    engine::Ray ray = _cam.ScreenRay(at);
    const Entry* first = nullptr;
    float nearest = 100;
    for (const Entry& e : _entries) {
      if (!MayHit(ray, e.shape.center, e.ball, nearest)) continue;
      engine::RaycastHit h;
      if (engine::RaycastShape(ray, e.shape, nearest, h) && h.distance <= nearest) {
        nearest = h.distance;
        first = &e;
      }
    }
    return first ? first->owner : nullptr;
  }

 private:
  struct Entry {
    const engine::Collider* collider = nullptr;
    const engine::GameObject* owner = nullptr;
    engine::Shape shape;
    float ball = 0;  // the radius of a ball about the shape's centre that holds it all
    bool onScreenKnown = false;  // the three below are worked out
    Vec2 screen{0};
    float reach = 0;
    bool inFront = false;
  };
  // Where the shape's middle is on screen, and a generous bound of its
  // footprint there: its bounding ball, seen from here.
  void Project(Entry& e) const {
    Vec3 mid = _cam.ToScreen(e.shape.center);
    e.inFront = mid.z > 0;
    e.screen = Vec2(mid);
    float r = e.collider->BoundingRadius();
    for (const Vec3& out : {_right, _up}) {
      Vec3 edge = _cam.ToScreen(e.shape.center + out * r);
      if (edge.z > 0) e.reach = std::max(e.reach, 1.5f * glm::length(Vec2(edge) - e.screen));
    }
    e.onScreenKnown = true;
  }
  // The largest distance of the shape's points from its centre, and a
  // centimetre more: the ray tests round their sums, and a ray that grazes
  // a shape may be found to touch it.
  static float BallAround(const engine::Shape& s) {
    using K = engine::Shape::Kind;
    float r = s.kind == K::Box ? glm::length(s.half) : s.kind == K::Capsule ? s.halfSegment + s.radius : s.radius;
    return r * 1.01f + 0.01f;
  }
  // False only when the ray passes that ball by, or meets it farther than
  // maxDistance: then it cannot hit the shape inside it within maxDistance.
  static bool MayHit(const engine::Ray& ray, const Vec3& centre, float ball, float maxDistance) {
    Vec3 toCentre = centre - ray.origin;
    float along = glm::dot(toCentre, ray.direction);
    if (along + ball < 0 || along - ball > maxDistance) return false;
    Vec3 aside = toCentre - ray.direction * along;
    return glm::dot(aside, aside) <= ball * ball;
  }
  const engine::CameraProjector& _cam;
  const Vec3 _right, _up;  // the camera's, in the world
  std::vector<Entry> _entries;
};

namespace {

// A food a finger takes where it shows: its middle, unless another food is in
// front of it there; then the nearest point of its rectangle where it shows.
// False when other foods hide it all.
bool PressWhereItShows(FoodPicks& picks, const engine::CameraProjector& cam, const engine::GameObject& food,
                       Seen& seen) {
  if (!picks.Covered(seen.at, food)) return true;
  const engine::GameObject* first = picks.FirstAt(seen.at);
  if (!first || first == &food || !first->GetComponent<game::TargetFood>()) return true;
  // Where it is drawn, if the look left that out.
  Vec2 lo = seen.min, hi = seen.max;
  if (lo == hi) {
    ScreenBox box;
    AddDrawn(cam, food, box);
    Seen drawn;
    if (!box.Into(drawn)) return false;
    lo = drawn.min;
    hi = drawn.max;
  }
  // The points of a grid over the rectangle, nearest first (of two as near,
  // the one the grid lists first): the first one where the food shows wins.
  constexpr int kSteps = 8;
  struct Point {
    Vec2 at;
    float away;
    int order;
  };
  std::array<Point, (kSteps + 1) * (kSteps + 1)> grid;
  size_t count = 0;
  for (int i = 0, n = 0; i <= kSteps; ++i)
    for (int j = 0; j <= kSteps; ++j, ++n) {
      Vec2 at = lo + (hi - lo) * Vec2(float(i) / kSteps, float(j) / kSteps);
      float away = glm::length(at - seen.at);
      if (away <= 1e29f) grid[count++] = {at, away, n};  // (a point off in the distance, or not a number, is none)
    }
  std::sort(grid.begin(), grid.begin() + long(count),
            [](const Point& a, const Point& b) { return a.away != b.away ? a.away < b.away : a.order < b.order; });
  for (size_t k = 0; k < count; ++k)
    if (picks.FirstAt(grid[k].at) == &food) {
      seen.at = grid[k].at;
      return true;
    }
  return false;
}

// An on-screen element's rectangle: its size (or its picture's) scaled, centred on it.
void ElementRect(const engine::Component& c, Vec2 size, Seen& seen) {
  Vec2 half = engine::DrawnHalfSize(c, size);
  seen.at = Vec2(c.transform().position());
  seen.min = seen.at - half;
  seen.max = seen.at + half;
}

// The words on an element: its first shown text below it, or its name.
std::string Caption(const engine::GameObject& go) {
  for (engine::Text* t : go.GetComponentsInChildren<engine::Text>())
    if (!Trimmed(t->text).empty()) return Trimmed(t->text);
  return go.name;
}

// A spoiled food gives itself away: a haze hangs over it.
bool Hazy(const engine::GameObject& food) {
  for (engine::ParticleEffect* fx : food.GetComponentsInChildren<engine::ParticleEffect>())
    if (fx->isPlaying()) return true;
  return false;
}

// A player sees a control unless another one that takes presses lies on top of it.
bool OnTop(World& world, const engine::Component& control, const Vec2& at) {
  engine::Component* top = engine::UiInput::PressableAt(world, at);
  return !top || &top->gameObject() == &control.gameObject();
}

}  // namespace

const char* Seen::KindName(Kind kind) {
  switch (kind) {
    case Kind::Food: return "food";
    case Kind::Shelf: return "shelf";
    case Kind::Tool: return "tool";
    case Kind::Button: return "button";
    case Kind::Panel: return "panel";
    case Kind::Card: return "card";
  }
  return "?";
}

std::string Seen::Line() const {
  std::string quoted;
  for (char c : name) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  char where[96];
  std::snprintf(where, sizeof where, " %ld,%ld %ldx%ld at %ld,%ld", std::lround(min.x), std::lround(min.y),
                std::lround(max.x - min.x), std::lround(max.y - min.y), std::lround(at.x), std::lround(at.y));
  std::string line = std::string(KindName(kind)) + " \"" + quoted + "\"" + where;
  if (liked) line += " liked";
  if (spoiled) line += " spoiled";
  if (locked) line += " locked";
  if (kind == Kind::Card && card == Card::Request) line += " request";
  if (kind == Kind::Card && card == Card::Right) line += " right";
  if (kind == Kind::Card && card == Card::Wrong) line += " wrong";
  return line;
}

bool ScreenView::ResultScreenUp() {
  game::GameManager* gm = game::GameManager::Instance.Get();
  game::UIController* ui = gm ? gm->uiController.Get() : nullptr;
  return ui && ((ui->completedUI && ui->completedUI->gameObject().activeInHierarchy()) ||
                (ui->failedUI && ui->failedUI->gameObject().activeInHierarchy()));
}

const Seen* ScreenView::Find(Seen::Kind kind, const std::string& name) const {
  for (const Seen& s : things)
    if (s.kind == kind && s.name == name) return &s;
  return nullptr;
}

std::vector<const Seen*> ScreenView::All(Seen::Kind kind) const {
  std::vector<const Seen*> out;
  for (const Seen& s : things)
    if (s.kind == kind) out.push_back(&s);
  return out;
}

std::string ScreenView::Text(double time) const {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "view %.2f ", time);
  std::string out;
  for (const Seen& s : things) out += stamp + s.Line() + "\n";
  if (things.empty()) out += stamp + std::string("nothing\n");
  return out;
}

// The foods on screen, in the order the scene holds them, each with where
// it is pressed once that is worked out. The shapes a pick meets are taken
// in when a first food asks where it shows.
struct TableFoods::State {
  World& world;
  bool withThings = false;
  const engine::Camera* camera = nullptr;
  std::optional<engine::CameraProjector> cam;
  std::optional<FoodPicks> picks;
  // Every food of the scene, in the order the scene holds them; whether it
  // lies on the table in view is worked out when it is first asked about
  // (a kitchen holds dozens of pieces, and a waiting bot asks about one).
  std::vector<game::TargetFood*> foods;
  static constexpr int kNotAsked = -2, kNotOnTable = -1;
  std::vector<int> entryOf;  // by food: kNotAsked, kNotOnTable or its entry
  struct OnScreen {
    Seen seen;  // its rectangle too for a look at the things
    enum class Shows { NotAsked, Yes, No } shows = Shows::NotAsked;
    ScreenView::Food shown;
  };
  std::vector<OnScreen> entries;  // room for every food: they stay put while the table is asked
  std::vector<Seen> shelf;        // for a look at the things

  // The food's entry when it lies on the table in view, else nullptr.
  OnScreen* OnTable(size_t i) {
    if (entryOf[i] == kNotAsked) entryOf[i] = Examine(*foods[i]);
    return entryOf[i] >= 0 ? &entries[size_t(entryOf[i])] : nullptr;
  }
  int Examine(game::TargetFood& f) {
    auto* collider = f.GetComponent<engine::Collider>();
    if (!collider) return kNotOnTable;
    Seen seen;
    if (!SceneThing(*cam, f.gameObject(), collider->WorldCenter(), seen, withThings)) return kNotOnTable;
    seen.name = f.name;
    seen.id = f.GetInstanceID();
    seen.liked = f.happyFood;
    if (auto* shelved = f.GetComponent<game::ShelvedFood>(); shelved && !shelved->IsDestroying()) {
      if (!withThings) return kNotOnTable;
      seen.kind = Seen::Kind::Shelf;
      seen.spoiled = Hazy(f.gameObject());
      seen.liked = false;  // what the streamer likes shows only at the meal
      shelf.push_back(seen);
      return kNotOnTable;
    }
    if (entries.empty()) entries.reserve(foods.size());
    entries.push_back({std::move(seen)});
    return int(entries.size() - 1);
  }
};

TableFoods::TableFoods(World& world) : TableFoods(world, false) {}

TableFoods::TableFoods(World& world, bool withThings) : _s(new State{world, withThings}) {
  _s->camera = engine::Camera::Main(world);
  if (!_s->camera) return;
  _s->cam.emplace(*_s->camera);
  _s->foods = world.FindObjectsOfType<game::TargetFood>();
  _s->entryOf.assign(_s->foods.size(), State::kNotAsked);
  // A look at the things lists the shelf too, in the scene's order.
  if (withThings)
    for (size_t i = 0; i < _s->foods.size(); ++i) _s->OnTable(i);
}

TableFoods::~TableFoods() = default;

const ScreenView::Food* TableFoods::Shown(size_t i) {
  State::OnScreen* f = _s->OnTable(i);
  if (!f) return nullptr;
  if (f->shows == State::OnScreen::Shows::NotAsked) {
    if (!_s->picks) _s->picks.emplace(_s->world, *_s->camera, *_s->cam);
    bool shows = PressWhereItShows(*_s->picks, *_s->cam, _s->foods[i]->gameObject(), f->seen);
    f->shows = shows ? State::OnScreen::Shows::Yes : State::OnScreen::Shows::No;
    f->shown = {f->seen.name, f->seen.at, f->seen.id, f->seen.liked};
  }
  return f->shows == State::OnScreen::Shows::Yes ? &f->shown : nullptr;
}

const ScreenView::Food* TableFoods::First(const What& what) {
  // What is asked is told by the food itself (its name, number and whether
  // the streamer likes it are what the table would list), so it is asked
  // first: an eating bot waiting for one food looks at that one alone.
  for (size_t i = 0; i < _s->foods.size(); ++i) {
    const game::TargetFood& f = *_s->foods[i];
    if (!what(f.name, f.GetInstanceID(), f.happyFood)) continue;
    if (const ScreenView::Food* food = Shown(i)) return food;
  }
  return nullptr;
}

std::vector<ScreenView::Food> TableFoods::All() {
  std::vector<ScreenView::Food> all;
  for (size_t i = 0; i < _s->foods.size(); ++i)
    if (const ScreenView::Food* food = Shown(i)) all.push_back(*food);
  return all;
}

std::vector<Seen> ScreenView::ChatCards(World& world) {
  std::vector<Seen> cards;
  for (game::CommentMovement* card : world.FindObjectsOfType<game::CommentMovement>()) {
    if (!card->background || !Visible(card->gameObject())) continue;
    Seen seen;
    seen.kind = Seen::Kind::Card;
    ElementRect(*card->background, Vec2(0), seen);
    seen.name = Trimmed(card->currentComment());
    const engine::Color& bg = card->background->color;
    seen.card = Near(bg, engine::Colors::white)   ? Seen::Card::Request
                : Near(bg, engine::Colors::green) ? Seen::Card::Right
                : Near(bg, engine::Colors::red)   ? Seen::Card::Wrong
                                                  : Seen::Card::Line;
    seen.opacity = engine::GroupAlpha(card->gameObject());
    seen.id = card->GetInstanceID();
    cards.push_back(seen);
  }
  return cards;
}

void ScreenView::ReadChat(World& world, ScreenView& v) {
  // A request card: black text on a white card, fully shown. The newest one
  // (lowest on the chat, where cards come in) is the one that counts.
  v.request.clear();
  v.judgedCards = 0;
  float newestY = -1;
  for (engine::Text* t : world.FindObjectsOfType<engine::Text>()) {
    // A judged request card keeps its black words on a green or red card.
    if (t->text.empty() || !Near(t->color, engine::Colors::black) || !Visible(t->gameObject())) continue;
    // The card behind the text: the nearest picture above it.
    engine::Image* bg = nullptr;
    for (engine::Transform* up = t->transform().parent(); up && !bg; up = up->parent())
      bg = up->gameObject().GetComponent<engine::Image>();
    if (bg && (Near(bg->color, engine::Colors::green) || Near(bg->color, engine::Colors::red))) ++v.judgedCards;
    if (!bg || !Near(bg->color, engine::Colors::white)) continue;
    float y = t->transform().position().y;
    if (y > newestY) {
      newestY = y;
      v.request = Trimmed(t->text);
    }
  }
}

ScreenView ScreenView::Look(World& world, unsigned parts) {
  ScreenView v;
  game::GameManager* gm = game::GameManager::Instance.Get();
  game::UIController* ui = gm ? gm->uiController.Get() : nullptr;
  if (ui && ui->startUI && ui->startUI->isActiveAndEnabled()) {
    auto* group = ui->startUI->GetComponent<engine::CanvasGroup>();
    v.startScreenUp = !group || group->alpha > 0.99f;
    if (auto* b = ui->startUI->gameObject().GetComponentInChildren<engine::Button>())
      v.startTap = Vec2(b->transform().position());
  }
  v.resultScreenUp = ResultScreenUp();
  if (parts & kChat) ReadChat(world, v);

  // The 3D scene: foods (a player presses the middle of one, where its
  // collider is), the shelf's foods, the tools.
  const bool foodThings = parts & Things(Seen::Kind::Food), shelfThings = parts & Things(Seen::Kind::Shelf);
  if (parts & kFoods || foodThings || shelfThings) {
    TableFoods table(world, foodThings || shelfThings);
    for (size_t i = 0; i < table._s->foods.size(); ++i) {
      const Food* food = table.Shown(i);
      if (!food) continue;
      if (parts & kFoods) v.foods.push_back(*food);
      if (foodThings) v.things.push_back(table._s->OnTable(i)->seen);
    }
    if (foodThings && table._s->cam) {
      const engine::CameraProjector& cam = *table._s->cam;
      // The pieces a cut food falls into, named after it ("Carrot_1_2" is a
      // piece of the carrot); a spoiled food's pieces keep its haze.
      for (game::Cuttable* piece : world.FindObjectsOfType<game::Cuttable>()) {
        if (piece->GetComponent<game::TargetFood>()) continue;  // the whole food, listed above
        auto* collider = piece->GetComponent<engine::Collider>();
        if (!collider) continue;
        Seen seen;
        if (!SceneThing(cam, piece->gameObject(), collider->WorldCenter(), seen)) continue;
        seen.name = piece->gameObject().name;
        seen.id = piece->GetInstanceID();
        for (size_t cut; (cut = seen.name.rfind('_')) != std::string::npos && cut + 1 < seen.name.size() &&
                         seen.name.find_first_not_of("0123456789", cut + 1) == std::string::npos;)
          seen.name.erase(cut);
        seen.spoiled = Hazy(piece->gameObject());
        v.things.push_back(seen);
      }
    }
    if (shelfThings) v.things.insert(v.things.end(), table._s->shelf.begin(), table._s->shelf.end());
  }
  if (parts & Things(Seen::Kind::Tool)) {
    if (engine::Camera* mainCamera = engine::Camera::Main(world)) {
      const engine::CameraProjector cam(*mainCamera);
      auto tool = [&](const engine::Component& c) {
        Seen seen;
        seen.kind = Seen::Kind::Tool;
        seen.name = c.gameObject().name;
        ScreenBox box;
        AddDrawn(cam, c.gameObject(), box);
        if (!box.Into(seen) || seen.max.x <= seen.min.x || seen.max.y <= seen.min.y) return;
        seen.at = (seen.min + seen.max) * 0.5f;
        seen.id = c.GetInstanceID();
        v.things.push_back(seen);
      };
      for (game::KnifeNewController* t : world.FindObjectsOfType<game::KnifeNewController>()) tool(*t);
      for (game::Condiments* t : world.FindObjectsOfType<game::Condiments>()) tool(*t);
    }
  }

  // The on-screen controls that take presses.
  auto control = [&](const engine::Component& c, Vec2 size, bool interactable) {
    if (!c.isActiveAndEnabled() || !Visible(c.gameObject())) return;
    if (c.GetComponent<game::FoodButtonController>()) return;  // listed with the panel
    Seen seen;
    seen.kind = Seen::Kind::Button;
    ElementRect(c, size, seen);
    if (seen.max.x <= seen.min.x || seen.max.y <= seen.min.y) return;  // not grown in yet
    if (!OnTop(world, c, seen.at)) return;
    seen.name = Caption(c.gameObject());
    seen.locked = !interactable || !engine::GroupInteractable(c.gameObject());
    seen.id = c.GetInstanceID();
    v.things.push_back(seen);
  };
  if (parts & Things(Seen::Kind::Button)) {
    for (engine::Button* b : world.FindObjectsOfType<engine::Button>()) control(*b, b->size, b->interactable);
    for (engine::PointerEvents* e : world.FindObjectsOfType<engine::PointerEvents>())
      if (!e->GetComponent<engine::Button>()) control(*e, e->size, e->interactable);
  }

  // The food panel; the bots press it once it stands still in view.
  game::ScrollDetect* scroll = game::ScrollDetect::Instance.Get();
  bool panelAtRest = scroll && scroll->isScrollBarEnable && scroll->panel && std::fabs(scroll->PanelHeight()) < 0.5f &&
                     std::fabs(scroll->panel->transform().localScale.y - 1) < 0.01f && !v.startScreenUp;
  const bool panelThings = parts & Things(Seen::Kind::Panel);
  for (game::FoodButtonController* b : world.FindObjectsOfType<game::FoodButtonController>()) {
    if (!panelThings && !(parts & kPanel)) break;
    if (!Visible(b->gameObject())) continue;
    auto* button = b->GetComponent<engine::Button>();
    bool open = button && button->isActiveAndEnabled() && button->interactable;
    Seen seen;
    seen.kind = Seen::Kind::Panel;
    ElementRect(*b, button ? button->size : Vec2(0), seen);
    seen.name = b->Food().name;
    seen.liked = b->Food().happyFood;
    seen.locked = !open;
    seen.id = b->GetInstanceID();
    if (panelThings) v.things.push_back(seen);
    if (parts & kPanel && panelAtRest) v.panel.push_back({seen.name, seen.at, seen.liked, open});
  }

  if (parts & Things(Seen::Kind::Card)) {
    std::vector<Seen> cards = ChatCards(world);
    v.things.insert(v.things.end(), cards.begin(), cards.end());
  }
  return v;
}

}  // namespace app
