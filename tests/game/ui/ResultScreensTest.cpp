// What the screens say, played on the shipped levels by the simulator's
// bots: the mood bar's face and colour, the completed screen's bar, captions
// and unlocked food, and the failed screen's reasons.
#include <gtest/gtest.h>

#include <functional>

#include "TestWorld.h"
#include "app/Simulator.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/TextLayout.h"
#include "game/audience/BarController.h"
#include "game/core/GameManager.h"
#include "game/audience/ViewerController.h"
#include "game/ui/FailedSummary.h"
#include "game/ui/FinalBar.h"
#include "game/ui/MoodBarLook.h"
#include "game/ui/UIController.h"

using namespace engine;

namespace {

struct Played {
  explicit Played(int scene, const std::string& bot, int bad = -1) {
    options.scene = scene;
    options.bot = bot;
    options.bad = bad;
    app::AppConfig config;
    config.options = options;
    std::string error;
    session = app::App::Init(std::move(config), error);
    if (!session) throw std::runtime_error("the game did not start: " + error);
  }
  bool Done() { return session->Finished(); }
  void Frame() { session->Frame(options.dt); }
  engine::World& world() { return session->world(); }
  app::SimOptions options;
  std::unique_ptr<app::App> session;
};

float Warmth(const Color& c) { return c.r - c.g; }

TEST(MoodBar, FacesStepFromDelightedToAngryAsTheBarFills) {
  Played run(1, "idle");
  run.Frame();
  auto* look = run.world().FindObjectOfType<game::MoodBarLook>();
  ASSERT_NE(look, nullptr);
  const std::pair<float, const char*> cases[] = {
      {0, "face_love"},       {24.9f, "face_love"},  {25, "face_happy"}, {49.9f, "face_happy"},
      {50, "face_neutral"},   {74.9f, "face_neutral"}, {75, "face_sad"},   {89.9f, "face_sad"},
      {90, "face_angry"},     {100, "face_angry"}};
  for (auto [value, face] : cases) EXPECT_EQ(look->FaceFor(value), face) << value;
  // Warm when full (angry), green when empty (happy), warmer all the way up.
  EXPECT_GT(Warmth(look->ColorFor(100)), 0.5f);
  EXPECT_GT(look->ColorFor(0).g, look->ColorFor(0).r + 0.3f);
  for (float v = 0; v < 100; v += 5) EXPECT_LT(Warmth(look->ColorFor(v)), Warmth(look->ColorFor(v + 5))) << v;
}

// Every frame of a level: the face sits on the end of the fill and shows
// the step of the bar's value; a won level ends happy and green, a lost one
// angry and warm.
TEST(MoodBar, TheFaceRidesTheFillsEndAndEndsHappyOnlyWhenTheLevelIsWon) {
  const struct {
    const char* bot;
    const char* lastFace;
    bool green;
  } cases[] = {{"good", "face_love", true}, {"wrong", "face_angry", false}};
  for (const auto& c : cases) {
    Played run(1, c.bot);
    game::MoodBarLook* look = nullptr;
    while (!run.Done()) {
      run.Frame();
      if (!look) look = run.world().FindObjectOfType<game::MoodBarLook>();
      ASSERT_NE(look, nullptr);
      const float value = look->slider->value();
      ASSERT_EQ(look->face->sprite, look->FaceFor(value)) << c.bot << " at " << run.world().time();
      const Transform& fill = look->fill->transform();
      float fillEnd = fill.position().x + (look->slider->normalizedValue() - 0.5f) * look->fill->size.x;
      ASSERT_NEAR(look->face->transform().position().x, fillEnd, 0.5f) << c.bot << " at " << run.world().time();
    }
    EXPECT_EQ(look->face->sprite, c.lastFace) << c.bot;
    const Color end = look->fill->color;
    EXPECT_EQ(end.g > end.r, c.green) << c.bot;
  }
}

// ---- what the result screens say, in play ----

class EveryLevel : public ::testing::TestWithParam<int> {};

// A lost level says why: the mood it ended on against the mark a win
// needs, with the mood bar's face, and the viewers left; RETRY is there.
TEST_P(EveryLevel, TheFailedScreenSaysWhy) {
  Played run(GetParam(), "wrong");
  while (!run.Done()) run.Frame();
  game::UIController* ui = game::GameManager::Instance->uiController.Get();
  ASSERT_TRUE(ui->failedUI->gameObject().activeInHierarchy());
  auto* summary = run.world().FindObjectOfType<game::FailedSummary>();
  ASSERT_NE(summary, nullptr);
  const float mood = game::BarController::Instance->Value();
  ASSERT_GE(mood, 75.0f);
  EXPECT_EQ(summary->moodText->text, "Audience mood " + std::to_string(int(mood)));
  EXPECT_EQ(summary->moodHint->text, "A win needs it below 75");
  EXPECT_EQ(summary->moodFace->sprite, run.world().FindObjectOfType<game::MoodBarLook>()->FaceFor(mood));
  EXPECT_EQ(summary->viewersText->text,
            std::to_string(game::ViewerController::Instance->viewerCount) + " viewers");
  EXPECT_TRUE(ui->replyBtn && ui->replyBtn->gameObject().activeInHierarchy());
  EXPECT_GT(ui->replyBtn->localScale.x, 0.99f);
}

// A won level's bar: the food-unlocked caption, with the food's picture
// and name, shows exactly when the bar ran empty.
TEST_P(EveryLevel, TheCompletedScreenNamesTheUnlockedFood) {
  Played run(GetParam(), "good");
  while (!run.Done()) run.Frame();
  auto* bar = run.world().FindObjectOfType<game::FinalBar>();
  ASSERT_NE(bar, nullptr);
  const bool empty = bar->slider->value() == 0;
  EXPECT_EQ(bar->percent->text, "%" + std::to_string(100 - bar->value + bar->decreaseValue));
  EXPECT_EQ(bar->foodUnlocked->gameObject().activeSelf(), empty);
  if (!empty) return;
  Transform* name = bar->foodUnlocked->transform().Find("Name");
  Transform* picture = bar->foodUnlocked->transform().Find("Picture/Emoji");
  ASSERT_TRUE(name && picture);
  EXPECT_NE(name->gameObject().GetComponent<Text>()->text, "");
  EXPECT_NE(picture->gameObject().GetComponent<Text>()->text, "");
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryLevel, ::testing::Values(1, 2, 3, 4));

// A meal cooked from spoiled ingredients is lost for them, and its failed
// screen says so where an eating level's says what brings viewers.
TEST(FailedScreen, ASpoiledMealSaysTheIngredientsWereSpoiled) {
  EXPECT_EQ(game::FailedSummary::SpoiledLine(0, 3), "");
  EXPECT_EQ(game::FailedSummary::SpoiledLine(1, 3), "1 ingredient was spoiled");
  EXPECT_EQ(game::FailedSummary::SpoiledLine(2, 3), "2 ingredients were spoiled");
  EXPECT_EQ(game::FailedSummary::SpoiledLine(3, 3), "The ingredients were spoiled");
  const struct {
    int scene;
    const char* bot;
    int bad;
    const char* says;
  } cases[] = {{8, "good", 3, "The ingredients were spoiled"},
               {9, "good", 3, "The ingredients were spoiled"},
               {8, "wrong", -1, "The ingredients were spoiled"},
               {9, "wrong", -1, "The ingredients were spoiled"},
               {1, "wrong", -1, "The right foods bring more viewers"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.scene) + " " + c.bot);
    Played run(c.scene, c.bot, c.bad);
    while (!run.Done()) run.Frame();
    game::UIController* ui = game::GameManager::Instance->uiController.Get();
    ASSERT_TRUE(ui->failedUI->gameObject().activeInHierarchy());
    auto* summary = run.world().FindObjectOfType<game::FailedSummary>();
    ASSERT_NE(summary, nullptr);
    Transform* hint = summary->transform().Find("ViewersHint");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->gameObject().GetComponent<Text>()->text, c.says);
  }
}

// ---- the result panels' layout ----

void Walk(Transform& t, const std::function<void(Transform&)>& visit) {
  visit(t);
  for (Transform* child : t.children()) Walk(*child, visit);
}

// The game's font with every character of the panels' texts.
const FontAtlas& PanelFont(Transform& ui) {
  static std::unique_ptr<FontAtlas> atlas;
  if (!atlas) {
    std::vector<std::string> texts;
    Walk(ui, [&](Transform& t) {
      if (auto* text = t.gameObject().GetComponent<Text>()) texts.push_back(text->text);
    });
    FontAtlasSettings settings;
    settings.codepoints = DefaultCodepoints();
    for (char32_t c : CollectCodepoints(texts)) settings.codepoints.push_back(c);
    std::string error;
    atlas = FontAtlas::Build(settings, error);
    if (!atlas) throw std::runtime_error("no font: " + error);
  }
  return *atlas;
}

// The pieces of a panel that stick out of it: the letters a text draws (not
// its box) and images, as drawn on screen.
std::vector<std::string> OutsideThePanel(Transform& panel, const FontAtlas& font) {
  const Image* card = panel.gameObject().GetComponent<Image>();
  const Vec2 centre(panel.position());
  const Vec2 half = card->size * 0.5f * Vec2(panel.lossyScale()) - Vec2(8);  // a margin inside the round edge
  std::vector<std::string> out;
  Walk(panel, [&](Transform& t) {
    if (&t == &panel || !t.gameObject().activeSelf()) return;
    Vec2 scale(t.lossyScale());
    Vec2 extent(0);
    if (auto* text = t.gameObject().GetComponent<Text>()) {
      TextSettings s;
      s.fontSize = text->fontSize * scale.y;
      s.box = text->size * scale;
      s.bold = text->bold;
      extent = MeasureText(font, text->text, s);
      if (text->alignment == "left") {
        // Drawn from the box's left edge: the far end is what can stick out.
        Vec2 left = Vec2(t.position()) - Vec2(s.box.x * 0.5f, 0);
        if (left.x + extent.x > centre.x + half.x || left.x < centre.x - half.x)
          out.push_back(t.Path() + " \"" + text->text + "\"");
        return;
      }
    } else if (auto* image = t.gameObject().GetComponent<Image>()) {
      extent = image->size * scale;
    }
    Vec2 d = glm::abs(Vec2(t.position()) - centre) + extent * 0.5f;
    if (d.x > half.x || d.y > half.y) out.push_back(t.Path() + " " + std::to_string(d.x) + "," + std::to_string(d.y) + " of " + std::to_string(half.x) + "," + std::to_string(half.y));
  });
  return out;
}

// Every shipped level: the completed and failed panels hold their texts,
// also while a caption pulses to 1.2 (with what it carries, the unlocked
// food's picture and name).
TEST(ResultPanels, CaptionsFitThePanelAtTheirPulse) {
  for (int level = 1; level <= 4; ++level) {
    test::TestWorld w;
    ASSERT_TRUE(w.Load(level));
    w.Step();
    game::UIController* ui = game::GameManager::Instance->uiController.Get();
    ASSERT_NE(ui, nullptr);
    auto* bar = w->FindObjectOfType<game::FinalBar>(true);
    ASSERT_NE(bar, nullptr);
    const FontAtlas& font = PanelFont(ui->transform());
    ui->completedUI->gameObject().SetActive(true);
    ui->failedUI->gameObject().SetActive(true);
    const std::pair<Transform*, Text*> panels[] = {{ui->completedPanel.Get(), bar->foodUnlocked.Get()},
                                                   {ui->completedPanel.Get(), bar->levelCompleted.Get()},
                                                   {ui->failedPanel.Get(), ui->levelFailed.Get()}};
    for (auto [panel, caption] : panels) {
      ASSERT_TRUE(panel && caption) << level;
      panel->localScale = Vec3(1);
      caption->gameObject().SetActive(true);
      EXPECT_EQ(OutsideThePanel(*panel, font), std::vector<std::string>{}) << "level " << level << " at rest";
      caption->transform().localScale = Vec3(1.2f);
      EXPECT_EQ(OutsideThePanel(*panel, font), std::vector<std::string>{})
          << "level " << level << ", " << caption->text << " at 1.2";
      caption->transform().localScale = Vec3(1);
    }
  }
}

}  // namespace
