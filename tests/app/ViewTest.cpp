// What the simulator's finger does (--tap, --press, --move, --release) and
// what it says a player sees (--view), on the shipped levels.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>

#include "app/App.h"
#include "app/Simulator.h"
#include "app/View.h"
#include "game/cooking/CookingManager.h"
#include "game/core/GameManager.h"

namespace {

struct SimRun {
  int code;
  std::string out, err;
};

SimRun Sim(std::vector<std::string> args) {
  std::ostringstream out, err;
  int code = app::RunSimulator(args, out, err);
  return {code, out.str(), err.str()};
}

// One printed view line, read back.
struct ViewLine {
  double time;
  std::string kind, name;
  int left, top, width, height, x, y;
  std::string flags;
};

std::vector<ViewLine> ViewLines(const std::string& out) {
  static const std::regex line(
      R"re(view (\d+\.\d\d) (food|shelf|tool|button|panel|card) "((?:[^"\\]|\\.)*)" (\d+),(\d+) (\d+)x(\d+) at (\d+),(\d+)((?: (?:liked|spoiled|locked|request|right|wrong))*))re");
  std::vector<ViewLine> lines;
  std::istringstream in(out);
  for (std::string text; std::getline(in, text);) {
    if (text.rfind("view ", 0) != 0) continue;
    std::smatch m;
    EXPECT_TRUE(std::regex_match(text, m, line)) << "not a view line: " << text;
    if (m.empty()) continue;
    lines.push_back({std::stod(m[1]), m[2], m[3], std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[6]), std::stoi(m[7]),
                     std::stoi(m[8]), std::stoi(m[9]), m[10]});
  }
  return lines;
}

const ViewLine* Find(const std::vector<ViewLine>& lines, double time, const std::string& kind,
                     const std::string& name = "") {
  for (const ViewLine& l : lines)
    if (std::fabs(l.time - time) < 0.02 && l.kind == kind && (name.empty() || l.name == name)) return &l;
  return nullptr;
}

int Count(const std::vector<ViewLine>& lines, double time, const std::string& kind) {
  int n = 0;
  for (const ViewLine& l : lines) n += std::fabs(l.time - time) < 0.02 && l.kind == kind;
  return n;
}

// ---------------------------------------------------------------- the finger

// The pointer the app hands the world, frame by frame, for a finger script.
std::vector<engine::PointerState> Pointer(const std::vector<std::string>& script, int frames) {
  app::AppConfig config;
  std::string error;
  EXPECT_TRUE(app::ParseSimArgs(script, config.options, error)) << error;
  config.options.scene = 1;
  auto game = app::App::Init(std::move(config), error);
  EXPECT_NE(game, nullptr) << error;
  std::vector<engine::PointerState> seen;
  for (int i = 0; game && i < frames; ++i) {
    engine::PointerState p = game->Input(0.1f, {});
    game->Advance(0.1f, p);
    seen.push_back(p);
  }
  return seen;
}

TEST(FingerScript, ADragGoesDownMovesInAStraightLineAndLiftsWhereItEnds) {
  // Frames of 0.1 s: frame i ends at (i + 1) / 10 and takes the steps due by then.
  auto p = Pointer({"--press", "100,100@0.2", "--move", "300,100@0.6", "--release", "300,500@1.0"}, 14);
  ASSERT_EQ(p.size(), 14u);
  auto near = [](const engine::Vec2& a, float x, float y) { return glm::distance(a, engine::Vec2(x, y)) < 0.01f; };
  EXPECT_FALSE(p[0].held || p[0].down);
  EXPECT_TRUE(p[1].down && p[1].held);
  EXPECT_TRUE(near(p[1].position, 100, 100));
  EXPECT_TRUE(near(p[2].position, 150, 100)) << "a quarter of the way at 0.3 s";
  EXPECT_TRUE(near(p[5].position, 300, 100));
  EXPECT_TRUE(near(p[7].position, 300, 300)) << "half way down to the release at 0.8 s";
  for (int i = 2; i <= 8; ++i) EXPECT_TRUE(p[size_t(i)].held && !p[size_t(i)].down && !p[size_t(i)].up) << i;
  EXPECT_TRUE(p[9].up && !p[9].held);
  EXPECT_TRUE(near(p[9].position, 300, 500));
  for (int i = 10; i < 14; ++i) EXPECT_FALSE(p[size_t(i)].held || p[size_t(i)].up) << i;
}

TEST(FingerScript, EachFrameHasOneEdgeSoTapsDueTogetherComeOneAfterTheOther) {
  // Two taps and a press fall due in the same frame: down, up, down, up,
  // then the press stays down to the end.
  auto p = Pointer({"--tap", "10,10@0.05", "--tap", "20,20@0.05", "--press", "30,30@0.05"}, 7);
  ASSERT_EQ(p.size(), 7u);
  struct Edge {
    bool down, up;
    float x;
  } want[] = {{true, false, 10}, {false, true, 10}, {true, false, 20}, {false, true, 20},
              {true, false, 30}, {false, false, 30}, {false, false, 30}};
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(p[i].down, want[i].down) << i;
    EXPECT_EQ(p[i].up, want[i].up) << i;
    EXPECT_EQ(p[i].position.x, want[i].x) << i;
  }
  EXPECT_TRUE(p[6].held) << "a press never released is held to the end";
}

TEST(FingerScript, AScriptThatIsNotOneFingerIsRefusedWithTheStepNamed) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--press", "1,1@1", "--press", "2,2@2"}, "--press 2,2@2: the finger is already down (--press 1,1@1)"},
      {{"--press", "1,1@1", "--tap", "5,5@2"}, "--tap 5,5@2: the finger is already down"},
      {{"--move", "1,1@1"}, "--move 1,1@1: the finger is not down then"},
      {{"--press", "1,1@2", "--release", "1,1@1"}, "--release 1,1@1: the finger is not down then"},
      {{"--move", "1,1"}, "--move takes X,Y@T"},
      {{"--release", "600,1@1"}, "--release 600,1@1 is outside the 540x960 screen"},
      {{"--press", "1,x@1"}, "--press takes X,Y@T"},
      {{"--view", "-1"}, "--view takes a game time"},
      {{"--view", "soon"}, "--view takes a game time"},
      {{"--view"}, "--view needs a value"},
  };
  for (const Case& c : cases) {
    SimRun r = Sim(c.args);
    EXPECT_EQ(r.code, 2) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("usage:"), std::string::npos) << r.err;
  }
}

// The stirring control answers a drag, not a finger held still: a drag
// round it cooks the meatballs and brings up SERVE!, as --view shows.
TEST(FingerScript, ADragRoundTheStirringControlCooksWhereAHeldFingerDoesNot) {
  auto run = [](bool drag) {
    std::vector<std::string> args = {"--scene", "8", "--tap", "270,480@0.5",
                                     "--call", "CookingManager.StartCooking@2.5", "--press", "270,830@3"};
    for (int i = 1; drag && i <= 40; ++i) {
      char step[64];
      std::snprintf(step, sizeof step, "%.0f,%.0f@%.2f", 270 + 40 * std::cos(i), 830 + 40 * std::sin(i), 3 + i * 0.15);
      args.insert(args.end(), {"--move", step});
    }
    args.insert(args.end(), {"--release", "270,830@9.5", "--view", "2.9", "--view", "10", "--seconds", "10"});
    return Sim(args);
  };
  for (bool drag : {true, false}) {
    SimRun r = run(drag);
    ASSERT_EQ(r.code, 0) << r.err;
    auto lines = ViewLines(r.out);
    EXPECT_NE(Find(lines, 2.9, "button", "STIR"), nullptr) << r.out;
    EXPECT_EQ(Find(lines, 2.9, "button", "SERVE!"), nullptr) << r.out;
    EXPECT_EQ(Find(lines, 10, "button", "SERVE!") != nullptr, drag) << r.out;
    EXPECT_EQ(Count(lines, 10, "food"), drag ? 12 : 0) << "twelve meatballs in the pan";
  }
}

// ---------------------------------------------------------------- the view

TEST(ScreenView, LinesNameWhatIsOnScreenWithARectangleHoldingItsPressPoint) {
  struct Case {
    const char* scene;
    const char* bot;
    std::vector<const char*> at;
  } cases[] = {{"1", "good", {"0.2", "3", "8"}}, {"5", "wrong", {"1.4", "3"}}, {"8", "good", {"2.2", "4.5", "9.8", "14"}}};
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--scene", c.scene, "--bot", c.bot, "--seed", "7"};
    for (const char* t : c.at) args.insert(args.end(), {"--view", t});
    SimRun r = Sim(args);
    ASSERT_EQ(r.code, 0) << r.err;
    auto lines = ViewLines(r.out);
    EXPECT_FALSE(lines.empty()) << r.out;
    for (const ViewLine& l : lines) {
      SCOPED_TRACE(std::string("scene ") + c.scene + ": " + l.kind + " \"" + l.name + "\" at " + std::to_string(l.time));
      EXPECT_FALSE(l.name.empty());
      EXPECT_GE(l.left, 0);
      EXPECT_GE(l.top, 0);
      EXPECT_LE(l.left + l.width, 541);
      EXPECT_LE(l.top + l.height, 961);
      EXPECT_GE(l.x, l.left - 1);
      EXPECT_LE(l.x, l.left + l.width + 1);
      EXPECT_GE(l.y, l.top - 1);
      EXPECT_LE(l.y, l.top + l.height + 1);
    }
  }
}

TEST(ScreenView, EachKindOfLevelShowsWhatItsPlayerPlaysWith) {
  // The start screen, then the table and the chat of an eating level.
  auto eating = ViewLines(Sim({"--scene", "1", "--bot", "good", "--seed", "7", "--view", "0.2", "--view", "3"}).out);
  EXPECT_NE(Find(eating, 0.2, "button", "TapArea"), nullptr);
  EXPECT_GE(Count(eating, 0.2, "food"), 3) << "the table shows through the dimmed start screen";
  EXPECT_GE(Count(eating, 3, "food"), 3);
  EXPECT_GE(Count(eating, 3, "card"), 2);
  EXPECT_EQ(Find(eating, 3, "button", "TapArea"), nullptr) << "gone with the start screen";
  // The bonus level's panel, with the button the wrong bot's bad food locked.
  auto bonus = ViewLines(Sim({"--scene", "5", "--bot", "wrong", "--seed", "7", "--view", "1.4"}).out);
  ASSERT_GE(Count(bonus, 1.4, "panel"), 2);
  bool locked = false, likedOpen = false;
  for (const ViewLine& l : bonus) {
    if (l.kind != "panel") continue;
    locked = locked || l.flags.find("locked") != std::string::npos;
    likedOpen = likedOpen || (l.flags.find("liked") != std::string::npos && l.flags.find("locked") == std::string::npos);
  }
  EXPECT_TRUE(locked && likedOpen);
  // A cooking level: the shelf with its spoiled foods, the knife over the
  // block, the pan's tools and controls, then the meal.
  auto cooking = ViewLines(Sim({"--scene", "8", "--bot", "good", "--seed", "4242", "--view", "2.2", "--view", "4.5",
                                "--view", "9.8", "--view", "14"}).out);
  EXPECT_GE(Count(cooking, 2.2, "shelf"), 3);
  int spoiled = 0;
  for (const ViewLine& l : cooking) spoiled += l.time == 2.2 && l.flags.find("spoiled") != std::string::npos;
  EXPECT_GE(spoiled, 2);
  EXPECT_NE(Find(cooking, 4.5, "tool", "Knife"), nullptr);
  for (const char* shown : {"Spoon", "Ketchup", "Mustard"}) EXPECT_NE(Find(cooking, 9.8, "tool", shown), nullptr) << shown;
  EXPECT_NE(Find(cooking, 9.8, "button", "STIR"), nullptr);
  EXPECT_NE(Find(cooking, 9.8, "button", "SERVE!"), nullptr);
  EXPECT_GE(Count(cooking, 14, "food"), 6) << "meatballs on the plate";
  EXPECT_EQ(Find(cooking, 14, "tool", "Spoon"), nullptr) << "the pan is out of view at the meal";
}

// What the eating bots read off a view: the screens, the request, the
// foods and the panel.
std::string EatersReading(const app::ScreenView& v) {
  std::ostringstream out;
  out << v.startScreenUp << " " << v.startTap.x << "," << v.startTap.y << " " << v.resultScreenUp << " \""
      << v.request << "\" " << v.judgedCards << "\n";
  for (const auto& f : v.foods)
    out << f.name << " " << f.screen.x << "," << f.screen.y << " " << f.id << " " << f.treat << "\n";
  for (const auto& b : v.panel)
    out << b.name << " " << b.screen.x << "," << b.screen.y << " " << b.good << b.open << "\n";
  return out.str();
}

// The things of one kind, as the view lists them.
std::string ThingsOf(const app::ScreenView& v, app::Seen::Kind kind) {
  std::string out;
  for (const app::Seen* s : v.All(kind)) out += s->Line() + " #" + std::to_string(s->id) + "\n";
  return out;
}

// The bots press only on what the view shows: each press lands inside the
// rectangle of a thing on the screen as the view saw it that frame. (The
// knife's strokes are drags over the chopping block, not presses on a thing.)
// The bots' narrower looks read the screen as the whole view does: the
// eating bots' (the foods and the panel, without the things), the table's
// foods taken one at a time, and a look at the things of one kind.
TEST(ScreenView, TheBotsPressOnlyOnWhatTheViewShows) {
  for (int scene : {1, 5, 8}) {
    for (const char* bot : {"good", "wrong"}) {
      SCOPED_TRACE(std::string("scene ") + std::to_string(scene) + ", " + bot + " bot");
      app::AppConfig config;
      config.options.scene = scene;
      config.options.bot = bot;
      config.options.seed = 7;
      std::string error;
      auto game = app::App::Init(std::move(config), error);
      ASSERT_NE(game, nullptr) << error;
      int presses = 0;
      while (!game->Finished()) {
        app::ScreenView view = app::ScreenView::Look(game->world());
        app::ScreenView eaters = app::ScreenView::Look(game->world(), app::ScreenView::kFoods | app::ScreenView::kPanel | app::ScreenView::kChat);
        EXPECT_TRUE(eaters.things.empty());
        ASSERT_EQ(EatersReading(eaters), EatersReading(view)) << "at " << game->world().time() << " s";
        app::ScreenView table = eaters;
        table.foods = app::TableFoods(game->world()).All();
        ASSERT_EQ(EatersReading(table), EatersReading(view)) << "at " << game->world().time() << " s";
        using K = app::Seen::Kind;
        for (K kind : {K::Food, K::Shelf, K::Tool, K::Button, K::Panel, K::Card}) {
          app::ScreenView part = app::ScreenView::Look(game->world(), app::ScreenView::Things(kind));
          ASSERT_EQ(part.things.size(), view.All(kind).size()) << app::Seen::KindName(kind);
          ASSERT_EQ(ThingsOf(part, kind), ThingsOf(view, kind))
              << app::Seen::KindName(kind) << " at " << game->world().time() << " s";
        }
        engine::PointerState p = game->Input(1.0f / 60, {});
        auto* gm = game::GameManager::Instance.Get();
        bool cutting = gm && gm->cookingManager && gm->cookingManager->currentCookingState() == game::CookingState::CUTTING;
        if (p.down && !cutting) {
          ++presses;
          bool onSomething = false;
          for (const app::Seen& s : view.things) onSomething = onSomething || s.Contains(p.position);
          EXPECT_TRUE(onSomething) << "a press at " << p.position.x << "," << p.position.y << " at "
                                   << game->world().time() << " s on nothing the view shows:\n"
                                   << view.Text(game->world().time());
        }
        game->Advance(1.0f / 60, p);
      }
      EXPECT_GE(presses, 4);
    }
  }
}

TEST(ScreenView, AViewTheRunDoesNotReachIsReported) {
  SimRun r = Sim({"--scene", "1", "--seconds", "1", "--view", "0.5", "--view", "2"});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("view 0.50 button \"TapArea\""), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("--view 2 was not reached: the run ended at 1"), std::string::npos) << r.err;
}

TEST(ScreenView, QuotesInANameAreEscaped) {
  app::Seen s;
  s.kind = app::Seen::Kind::Card;
  s.name = "say \"hi\" \\o/";
  s.min = {10, 20};
  s.max = {290.4f, 68};
  s.at = {150, 44};
  s.card = app::Seen::Card::Request;
  EXPECT_EQ(s.Line(), "card \"say \\\"hi\\\" \\\\o/\" 10,20 280x48 at 150,44 request");
}

}  // namespace
