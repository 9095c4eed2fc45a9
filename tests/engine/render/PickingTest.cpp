// What a finger picks: the thing a part belongs to (the nearest object with a
// collider or a body), and on the shipped tables, that a tap on a food picks
// the same thing its highlight covers, so a chosen food glows as a whole.
#include <gtest/gtest.h>

#include "Campaign.h"
#include "TestWorld.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Picking.h"
#include "game/core/TargetFood.h"
#include "game/eater/PlayerControllerV2.h"

using namespace engine;

namespace {

TEST(Pickable, APartBelongsToTheNearestObjectWithAColliderOrABody) {
  test::TempDir dir;
  dir.Write("build.json", R"({"scenes": ["empty.json"]})");
  dir.Write("empty.json", R"({"name": "Empty", "objects": []})");
  test::TestWorld w(dir.path);
  ASSERT_TRUE(w.Load(0));
  auto child = [&](const char* name, GameObject* parent) {
    return w->CreateObject(name, parent ? &parent->transform() : nullptr);
  };
  // A food: a body with its collider, a drawn part, and a topping with a
  // collider of its own (picked on its own, so it glows on its own).
  GameObject* food = child("Food", nullptr);
  food->AddComponent<BoxCollider>();
  food->AddComponent<Rigidbody>();
  GameObject* part = child("Part", food);
  GameObject* detail = child("Detail", part);
  GameObject* topping = child("Topping", food);
  topping->AddComponent<SphereCollider>();
  GameObject* toppingPart = child("ToppingPart", topping);
  // A pile: a body whose colliders are its pieces.
  GameObject* pile = child("Pile", nullptr);
  pile->AddComponent<Rigidbody>();
  GameObject* pileMesh = child("PileMesh", pile);
  // Scenery: nothing a finger picks.
  GameObject* wall = child("Wall", nullptr);
  GameObject* poster = child("Poster", wall);

  const struct {
    GameObject* part;
    GameObject* owner;  // nullptr: nothing pickable
  } cases[] = {
      {food, food},   {part, food}, {detail, food}, {topping, topping}, {toppingPart, topping},
      {pile, pile},   {pileMesh, pile}, {wall, nullptr}, {poster, nullptr},
  };
  for (const auto& c : cases) {
    const Transform* owner = PickableOwner(c.part->transform());
    EXPECT_EQ(owner, c.owner ? &c.owner->transform() : nullptr)
        << c.part->name << " belongs to " << (owner ? owner->gameObject().name : "nothing");
    EXPECT_EQ(IsPickable(*c.part), c.part == c.owner) << c.part->name;
  }
}

TEST(Pickable, ATapOnAShippedFoodPicksWhatItsHighlightCovers) {
  for (int level : test::EatingLevels()) {
    SCOPED_TRACE("scene " + std::to_string(level));
    test::TestWorld w;
    ASSERT_TRUE(w.Load(level));
    w.StepSeconds(1.0);
    const game::PlayerControllerV2* streamer = game::PlayerControllerV2::Instance.Get();
    const Camera* camera = Camera::Main(*w);
    ASSERT_NE(streamer, nullptr);
    ASSERT_NE(camera, nullptr);
    int foods = 0;
    for (game::TargetFood* food : w->FindObjectsOfType<game::TargetFood>()) {
      const Collider* collider = food->GetComponent<Collider>();
      if (!food->gameObject().activeInHierarchy() || !collider) continue;
      ++foods;
      const Vec3 tap = camera->WorldToScreenPoint(collider->WorldCenter());
      RaycastHit hit;
      ASSERT_TRUE(PickAt(*w, Vec2(tap.x, tap.y), hit, 10, unsigned(streamer->interactLayer))) << food->name;
      const Transform* picked = PickableOwner(hit.collider->transform());
      EXPECT_EQ(picked, &food->transform()) << food->name << ": a tap on its middle picks "
                                            << (picked ? picked->gameObject().name : "nothing");
      // The highlight goes on the food's first drawn part and glows over
      // every part of the thing that part belongs to.
      for (const MeshRenderer* drawn : food->gameObject().GetComponentsInChildren<MeshRenderer>(true))
        EXPECT_EQ(PickableOwner(drawn->transform()), picked)
            << food->name << ": its part " << drawn->gameObject().name << " would not glow with it";
    }
    EXPECT_GT(foods, 0);
  }
}

}  // namespace
