// What the screens say, played on the shipped levels by the simulator's
// bots: the mood bar's face and colour, the completed screen's bar, captions
// and unlocked food, and the failed screen's reasons.
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "app/Simulator.h"
#include "game/audience/BarController.h"
#include "game/ui/MoodBarLook.h"

using namespace engine;

namespace {

struct Played {
  explicit Played(int scene, const std::string& bot) {
    options.scene = scene;
    options.bot = bot;
    session = std::make_unique<app::Session>(options);
  }
  bool Done() { return session->Finished(); }
  void Frame() { session->Frame(options.dt); }
  engine::World& world() { return session->world(); }
  app::SimOptions options;
  std::unique_ptr<app::Session> session;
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

}  // namespace
