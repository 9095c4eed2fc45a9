// The food record: the highlight while chosen, freezing, and the rescue of a
// food that fell out of the world.
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "game/core/TargetFood.h"

using namespace engine;

namespace {

// Runs a food through a real scene loaded from files written to a temporary directory. SetUp
// writes the build list, materials and scene before it creates the world that reads them, then
// each test changes the food directly and steps the world to see the effect.
class Food : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("build.json", R"({"scenes": ["s.json"]})");
    dir.Write("materials.json", R"({"own": {"color": [1, 0, 0, 1]}, "highlight": {"color": [1, 1, 0, 1], "outline": true}})");
    dir.Write("s.json", R"({"name": "S", "objects": [
      {"name": "Table", "position": [0, 0.7, 0], "components": [{"type": "BoxCollider", "size": [2, 0.1, 2]}]},
      {"name": "Burger", "position": [0.2, 1.5, 0.1], "components": [
        {"type": "TargetFood", "name": "Burger", "happyFood": true, "gloveMat": "highlight"},
        {"type": "Rigidbody"}, {"type": "SphereCollider", "radius": 0.05}],
       "children": [{"name": "Look", "components": [{"type": "MeshRenderer", "shape": "sphere", "materials": ["own"]}]}]}]})");
    w = std::make_unique<test::TestWorld>(dir.path);
    ASSERT_TRUE(w->Load(0));
    food = (*w)->ActiveScene()->Find("Burger")->GetComponent<game::TargetFood>();
  }
  // Declared before the world, so it is destroyed after it.
  test::TempDir dir;
  std::unique_ptr<test::TestWorld> w;
  // Borrowed from the loaded scene; valid only while the world lives.
  game::TargetFood* food = nullptr;
};

TEST_F(Food, FindsItsRendererAndBodyAndRestsOnTheTable) {
  ASSERT_TRUE(food->mesh);
  ASSERT_TRUE(food->rb);
  EXPECT_EQ(food->GetName(), "Burger");
  w->StepSeconds(2);
  // The table top is 0.7 + 0.1 / 2 = 0.75, and the sphere's centre rests one radius, 0.05, above
  // it.
  EXPECT_NEAR(food->transform().position().y, 0.75f + 0.05f, 0.01f);
}

TEST_F(Food, HighlightIsTheSecondMaterialAndTheFoodFreezes) {
  w->StepSeconds(0.2);  // falling
  // The food must already be moving, or the zero velocity below would prove nothing.
  ASSERT_LT(food->rb->velocity.y, -0.5f);
  Vec3 where = food->transform().position();
  food->ShowGlove();
  EXPECT_TRUE(food->rb->isKinematic);
  EXPECT_EQ(food->rb->velocity, Vec3(0));
  ASSERT_EQ(food->mesh->materials.size(), 2u);
  EXPECT_TRUE(food->mesh->materials[1]->outline);
  w->StepSeconds(0.5);
  EXPECT_EQ(food->transform().position(), where);
  food->HideGlove();
  ASSERT_EQ(food->mesh->materials.size(), 1u);
  EXPECT_EQ(food->mesh->materials[0]->name, "own");
  // Hiding the highlight drops the material but does not unfreeze the body.
  EXPECT_TRUE(food->rb->isKinematic);
  // Twice shown, once hidden: one highlight is left.
  food->ShowGlove();
  food->ShowGlove();
  food->HideGlove();
  // Highlights stack: 1 own + 2 shown - 1 hidden = 2.
  EXPECT_EQ(food->mesh->materials.size(), 2u);
}

TEST_F(Food, FallenFoodComesBackAtHeightZero) {
  struct Case {
    float y;
    bool rescued;
  };
  // The limit is inclusive: -100 is rescued, -99.9 stays where it is.
  for (Case c : {Case{-150, true}, Case{-100, true}, Case{-99.9f, false}}) {
    food->rb->isKinematic = true;  // hold it where the case puts it
    food->transform().SetPosition(Vec3(0.2f, c.y, 0.1f));
    w->Step();
    Vec3 p = food->transform().position();
    EXPECT_FLOAT_EQ(p.y, c.rescued ? 0.0f : c.y) << c.y;
    EXPECT_FLOAT_EQ(p.x, 0.2f);
    EXPECT_FLOAT_EQ(p.z, 0.1f);
  }
  // A rescued free food falls again.
  food->rb->isKinematic = false;
  // The table reaches only 1 from the centre in x and z, so at 5 nothing catches the food.
  food->transform().SetPosition(Vec3(5, -150, 5));
  w->Step();
  w->StepSeconds(0.3);
  EXPECT_LT(food->transform().position().y, 0.0f);
}

}  // namespace
