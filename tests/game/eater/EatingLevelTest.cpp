// The shipped eating levels as a player meets them: every food on the table
// can be seen and tapped, and the streamer's reach works through real taps.
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "app/Bots.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Picking.h"
#include "game/core/TargetFood.h"

using namespace engine;

namespace {

class EatingLevels : public ::testing::TestWithParam<int> {};

TEST_P(EatingLevels, EveryFoodIsOnScreenApartFromTheOthersAndTapsLandOnIt) {
  test::TestWorld w;
  ASSERT_TRUE(w.Load(GetParam()));
  w.StepSeconds(1.0);  // foods settle on the table
  app::ScreenView view = app::ScreenView::Look(*w);
  auto foods = w->FindObjectsOfType<game::TargetFood>();
  ASSERT_EQ(view.foods.size(), foods.size());
  for (size_t i = 0; i < view.foods.size(); ++i) {
    const auto& f = view.foods[i];
    EXPECT_GT(f.screen.y, 380) << f.name;  // below the streamer's face and the caption
    EXPECT_LT(f.screen.y, 900) << f.name;
    for (size_t j = i + 1; j < view.foods.size(); ++j)
      EXPECT_GT(glm::length(f.screen - view.foods[j].screen), 45.0f) << f.name << " and " << view.foods[j].name;
    // A press at the food's screen point finds that food first.
    RaycastHit hit;
    ASSERT_TRUE(engine::PickAt(*w, f.screen, hit, 10, 1u << 8)) << f.name;
    auto* tapped = hit.collider->gameObject().GetComponent<game::TargetFood>();
    ASSERT_NE(tapped, nullptr) << f.name;
    EXPECT_EQ(tapped->GetInstanceID(), f.id) << f.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, EatingLevels, ::testing::Values(1, 2, 3, 4));

}  // namespace
