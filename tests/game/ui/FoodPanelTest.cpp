// The food panel of the shipped bonus level, pressed through the pointer as a
// player does: good foods fill the table and close the panel, bad foods drop
// one piece and lock their button, quotas close it, and the chat starts with
// one request timer once the panel has gone.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "TestWorld.h"
#include "app/Bots.h"
#include "app/Simulator.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/TextLayout.h"
#include "engine/tween/TweenService.h"
#include "engine/ui/Image.h"
#include "engine/ui/Button.h"
#include "game/audience/CommentsController.h"
#include "game/eater/PlayerControllerV2.h"
#include "game/ui/FoodButtonController.h"
#include "game/ui/ScrollDetect.h"
#include "game/ui/UIController.h"

using namespace engine;
using game::ScrollDetect;

namespace {

class FoodPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.Load(w.SceneIndex("levels/Bonus1.json")));
    w.Step();
    scroll = ScrollDetect::Instance.Get();
    feed = game::CommentsController::Instance.Get();
    eater = game::PlayerControllerV2::Instance.Get();
    ASSERT_TRUE(scroll && feed && eater);
    w.StepSeconds(0.5);
    w.Tap(270, 480);  // the start screen
    w.StepSeconds(0.6);  // the start screen fades, the panel has settled
  }
  game::FoodButtonController* Button(const std::string& food) {
    for (const auto& b : scroll->buttons)
      if (b && b->Food().name == food) return b.Get();
    ADD_FAILURE() << "no button for " << food;
    return nullptr;
  }
  void Press(const std::string& food) {
    game::FoodButtonController* b = Button(food);
    ASSERT_TRUE(b);
    Vec3 at = b->transform().position();
    w.Tap(at.x, at.y);
  }
  std::vector<game::TargetFood*> Copies(const std::string& food) {
    std::vector<game::TargetFood*> out;
    for (auto* f : w->FindObjectsOfType<game::TargetFood>())
      if (f->name == food && f->gameObject().name == food) out.push_back(f);  // the table's are "Pizza 1"...
    return out;
  }
  bool PanelUp() const { return scroll->isScrollBarEnable && scroll->panel->gameObject().activeSelf(); }

  test::TestWorld w;
  ScrollDetect* scroll = nullptr;
  game::CommentsController* feed = nullptr;
  game::PlayerControllerV2* eater = nullptr;
};

TEST_F(FoodPanel, SlidesUpBeforeTheFirstFrameAndHoldsTheChatAndTheStreamer) {
  EXPECT_TRUE(PanelUp());
  EXPECT_NEAR(scroll->PanelHeight(), 0, 0.01);
  EXPECT_NEAR(scroll->panel->transform().localScale.y, 1, 0.01);
  EXPECT_EQ(scroll->buttons.size(), 4u);
  EXPECT_EQ(game::GameManager::Instance->uiController->levelText->text, "Bonus Level");
  // No card, no request and no bite while it is up, even after a while.
  w.StepSeconds(3);
  EXPECT_FALSE(feed->isPlay);
  EXPECT_EQ(test::TestWorld::CountLog("TIKLANDI"), 0);
  EXPECT_EQ(app::ScreenView::Look(*w).request, "");
}

TEST_F(FoodPanel, AGoodFoodDropsEveryCopyOnTheTableRaisesBothCountsAndClosesThePanel) {
  for (int count : {10, 4, 0}) {
    SCOPED_TRACE(count);
    SetUp();
    scroll->instantiateCount = count;
    const int eaterBefore = eater->foodCount;
    Press("Burger");
    EXPECT_EQ(int(Copies("Burger").size()), count);
    EXPECT_EQ(eater->foodCount, eaterBefore + count);
    // The chat starts at the beginning of the slide and counts its wanted
    // foods afresh from the table, the copies among them.
    EXPECT_EQ(feed->foodCount, eater->foodCount);
    EXPECT_TRUE(scroll->isScrollBarEnable);  // still sliding away
    w.StepSeconds(0.35);
    EXPECT_FALSE(PanelUp());
    EXPECT_FALSE(scroll->isScrollBarEnable);
    EXPECT_TRUE(feed->IsInvoking("SpawnComment"));
    // The copies, made on one spot (y 0 is the table top there), spill into
    // a heap on the table around it. As many as a level drops (4 or 5) lie
    // each apart from the others and at rest, on the table or on top of
    // another copy, and a player can see and tap each one that does not lie
    // under another. Ten are a crowd: some stay inside others where there is
    // no room, all on the table.
    w.StepSeconds(2);
    auto copies = Copies("Burger");
    auto under = [&](size_t i) {
      Vec3 p = copies[i]->transform().position();
      for (auto* other : copies) {
        Vec3 q = other->transform().position();
        if (q.y > p.y + 0.05f && glm::length(Vec3(q.x - p.x, 0, q.z - p.z)) < 0.08f) return true;
      }
      return false;
    };
    auto view = app::ScreenView::Look(*w);
    int seen = 0, buried = 0;
    for (const auto& f : view.foods) seen += f.name == "Burger";
    for (size_t i = 0; i < copies.size(); ++i) {
      Vec3 p = copies[i]->transform().position();
      EXPECT_LT(glm::length(Vec3(p.x, 0, p.z + 0.5f)), 0.35f) << "copy " << i << " strayed from the spot";
      EXPECT_GT(p.y, -0.02f) << "copy " << i << " is below the table top";
      EXPECT_LT(p.y, 0.3f) << "copy " << i << " stands on a tower";
      if (count > 5) continue;
      auto* body = copies[i]->GetComponent<Rigidbody>();
      ASSERT_TRUE(body);
      EXPECT_TRUE(body->IsSleeping() || glm::length(body->velocity) < 0.05f) << "copy " << i << " still moving";
      for (size_t j = 0; j < i; ++j)
        EXPECT_GT(glm::length(p - copies[j]->transform().position()), 0.05f) << "copies " << j << " and " << i << " inside each other";
      buried += under(i);
    }
    if (count > 5) continue;
    EXPECT_GE(seen, count - buried);
    EXPECT_LE(buried, count / 2);  // at least half of them lie side by side
  }
}

TEST_F(FoodPanel, ABadFoodDropsOnePieceAndLocksOnlyItsButton) {
  const int eaterBefore = eater->foodCount, feedBefore = feed->foodCount;
  game::FoodButtonController* fish = Button("Old Fish");
  ASSERT_TRUE(fish);
  EXPECT_FALSE(fish->locks->gameObject().activeSelf());
  Press("Old Fish");
  EXPECT_EQ(Copies("Old Fish").size(), 1u);
  EXPECT_TRUE(fish->locks->gameObject().activeInHierarchy());
  EXPECT_FALSE(fish->GetComponent<engine::Button>()->isActiveAndEnabled());
  Press("Old Fish");
  Press("Old Fish");
  EXPECT_EQ(Copies("Old Fish").size(), 1u);
  EXPECT_EQ(eater->foodCount, eaterBefore);
  EXPECT_EQ(feed->foodCount, feedBefore);
  EXPECT_TRUE(PanelUp());
  // The other buttons still work.
  Press("Chili");
  EXPECT_EQ(Copies("Chili").size(), 1u);
  Press("Burger");
  EXPECT_EQ(Copies("Burger").size(), size_t(scroll->instantiateCount));
}

// Once a button is locked its lock covers the food's name: the letters of
// every name, as the game's font draws them, lie under an opaque part of
// the lock (the picture may show through the dimmed rest), so no end of a
// long name shows beside LOCKED.
TEST_F(FoodPanel, ALockedButtonHidesItsFoodsName) {
  std::vector<std::string> texts;
  for (auto* t : w->FindObjectsOfType<engine::Text>(true)) texts.push_back(t->text);
  FontAtlasSettings settings;
  settings.codepoints = DefaultCodepoints();
  for (char32_t c : CollectCodepoints(texts)) settings.codepoints.push_back(c);
  std::string error;
  std::unique_ptr<FontAtlas> font = FontAtlas::Build(settings, error);
  ASSERT_NE(font, nullptr) << error;
  ASSERT_FALSE(scroll->buttons.empty());
  for (const auto& b : scroll->buttons) {
    Transform* name = b->transform().Find("Name");
    Transform* lock = b->transform().Find("Lock");
    ASSERT_TRUE(name && lock);
    const Text* label = name->gameObject().GetComponent<Text>();
    TextSettings ts;
    ts.fontSize = label->fontSize;
    ts.box = label->size;
    ts.bold = label->bold;
    const Vec2 half = MeasureText(*font, label->text, ts) * 0.5f;
    const Vec2 at(name->position());
    bool covered = false;
    for (auto* cover : lock->gameObject().GetComponentsInChildren<Image>(true)) {
      const Vec2 c(cover->transform().position()), coverHalf = cover->size * 0.5f;
      covered = covered || (cover->color.a >= 0.999f && at.x - half.x >= c.x - coverHalf.x &&
                            at.x + half.x <= c.x + coverHalf.x && at.y - half.y >= c.y - coverHalf.y &&
                            at.y + half.y <= c.y + coverHalf.y);
    }
    EXPECT_TRUE(covered) << "the lock leaves \"" << label->text << "\" (" << 2 * half.x << " px wide) showing";
  }
}

TEST_F(FoodPanel, CheckScrollBarCountsTheFirstOpenQuotaAndClosesWhenAllAreMet) {
  scroll->foods = {{"Burger", "", 1}, {"Burger", "", 1}, {"Pizza", "", 1}};
  struct Step {
    const char* food;
    std::vector<int> counts;
    bool up;
  } steps[] = {
      {"Kebab", {1, 1, 1}, true},   // no such quota: nothing changes
      {"burger", {1, 1, 1}, true},  // names compare exactly
      {"Burger", {0, 1, 1}, true},  // only the first open one
      {"Burger", {0, 0, 1}, true},
      {"Burger", {0, 0, 1}, true},  // both used up
      {"Pizza", {0, 0, 0}, false},
  };
  for (const Step& s : steps) {
    scroll->CheckScrollBar(s.food);
    std::vector<int> counts;
    for (const auto& q : scroll->foods) counts.push_back(q.Count);
    EXPECT_EQ(counts, s.counts) << s.food;
    EXPECT_EQ(w->Service<engine::TweenService>().IsTweening("HidePanel_" + std::to_string(scroll->GetInstanceID())), !s.up) << s.food;
  }
  w.StepSeconds(0.35);
  EXPECT_FALSE(PanelUp());
  EXPECT_TRUE(feed->IsInvoking("SpawnComment"));
}

TEST_F(FoodPanel, CheckScrollBarWithAllQuotasMetClosesWhateverTheName) {
  scroll->foods = {{"Burger", "", 0}};
  scroll->CheckScrollBar("Kebab");
  w.StepSeconds(0.35);
  EXPECT_FALSE(PanelUp());
}

TEST_F(FoodPanel, HidingAgainWhileSlidingRestartsTheSlideAndTheChat) {
  const std::string hideId = "HidePanel_" + std::to_string(scroll->GetInstanceID());
  scroll->HidePanel();
  w.StepSeconds(0.15);
  const float halfway = scroll->PanelHeight();
  EXPECT_LT(halfway, 0);
  EXPECT_GT(halfway, ScrollDetect::kHiddenHeight);
  scroll->HidePanel();
  EXPECT_TRUE(feed->IsInvoking("SpawnComment"));
  // A full slide from where it was: still on its way when the first would
  // have ended, gone at the end of the second.
  w.StepSeconds(0.2);
  EXPECT_TRUE(PanelUp());
  EXPECT_TRUE(w->Service<engine::TweenService>().IsTweening(hideId));
  w.StepSeconds(0.12);
  EXPECT_FALSE(PanelUp());
  EXPECT_NEAR(scroll->PanelHeight(), ScrollDetect::kHiddenHeight, 0.01);
}

TEST_F(FoodPanel, AfterTheHandOverOneRequestTimerTimesOutFiveSecondsAfterThePanelCloses) {
  // The quota close hands over twice: PlayForScrollDetect from the hide, then
  // Play(true). One timer runs, so nothing tapped is judged once, 5 s on.
  scroll->foods.clear();
  const double closedAt = w->time();
  scroll->CheckScrollBar("Burger");
  w.StepSeconds(5.2);
  EXPECT_EQ(test::TestWorld::CountLog("Still not select"), 1);
  EXPECT_NEAR(test::TestWorld::TimeOfLog("Still not select") - closedAt, 5.0, 0.05);
}

// Changes every component of a class in a scene file of a copy of the
// shipped content; the change returns false to drop the component.
void EditComponents(const std::string& file, const std::string& cls, const std::function<bool(nlohmann::json&)>& edit) {
  nlohmann::json doc;
  {
    std::ifstream in(file);
    in >> doc;
  }
  std::function<void(nlohmann::json&)> walk = [&](nlohmann::json& o) {
    // The panel loses its buttons when the check is on its marker.
    if (cls == "PanelController" && o.value("name", "") == "Panel") {
      auto& children = o["children"];
      for (size_t i = children.size(); i-- > 0;)
        if (children[i].value("name", "").rfind("Button", 0) == 0) children.erase(i);
    }
    if (o.contains("components")) {
      auto& list = o["components"];
      for (size_t i = list.size(); i-- > 0;)
        if (list[i].value("type", "") == cls && !edit(list[i])) list.erase(i);
    }
    if (o.contains("children"))
      for (auto& c : o["children"]) walk(c);
  };
  for (auto& o : doc["objects"]) walk(o);
  std::ofstream(file) << doc.dump(1);
}

TEST(FoodPanelCheck, RefusesAPanelWithoutButtonsAButtonWithoutAFoodAndAStreamerWithoutAnimation) {
  struct Case {
    const char* scene;
    const char* cls;
    std::function<bool(nlohmann::json&)> edit;
    const char* expected;
  } cases[] = {
      {"Bonus1", "PanelController", [](nlohmann::json&) { return true; },
       "ScrollDetect.buttons: the food panel has no active FoodButtonController"},
      {"Bonus1", "FoodButtonController", [](nlohmann::json& c) { c.erase("targetFood"); return true; },
       "FoodButtonController.targetFood: no food template"},
      {"Bonus1", "FoodButtonController",
       [](nlohmann::json& c) { c["targetFood"] = "templates/CommentCard.json"; return true; },
       "templates/CommentCard.json has no TargetFood"},
      {"Simple1", "Animator", [](nlohmann::json& c) { c.erase("controllerFile"); return true; },
       "PlayerController.Animator: the character has no animation data"},
      {"FullFace1", "Animator", [](nlohmann::json&) { return false; },
       "PlayerControllerV3.Animator: the character has no animation data"},
  };
  for (const Case& c : cases) {
    test::TempDir content;
    test::CopyShippedContent(content);
    EditComponents(test::ComposedSceneFile(content, c.scene), c.cls, c.edit);
    std::ostringstream out;
    EXPECT_NE(app::CheckScenes(content.path, out), 0) << c.expected;
    EXPECT_NE(out.str().find(c.expected), std::string::npos) << out.str();
  }
}

}  // namespace
