// The fracture kit: splitting convex pieces, blades cutting foods into
// fragments one level deeper, the demolition event, strokes and depth limits.
#include <gtest/gtest.h>

#include <cmath>

#include "../physics/PhysicsWorld.h"
#include "engine/kits/Fracture.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;
using test::PhysicsWorld;

namespace {

float Volume(const FracturePart& part) {
  FractureMesh mesh;
  mesh.parts.push_back(part);
  return mesh.Volume();
}

TEST(FractureGeometry, SplittingAConvexPieceKeepsItClosedAndColoured) {
  const Color skin(1, 0, 0, 1), inside(1, 1, 0, 1);
  struct Row {
    const char* shape;
    Vec3 size;
    float volume;  // of the whole piece
  } rows[] = {
      {"box", {1, 1, 1}, 1},
      {"sphere", {1, 1, 1}, 0.5236f},          // a ball of diameter 1
      {"cylinder", {1, 2, 1}, 1.5708f},
      {"capsule", {0.5f, 2, 0.5f}, 0.3600f},   // a rod 1.5 long with round ends
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.shape);
    FracturePart whole = ConvexShapePart(r.shape, r.size, skin);
    EXPECT_NEAR(Volume(whole), r.volume, r.volume * 0.15f);  // round shapes are cut as 12-sided
    FracturePart front, back;
    SplitPart(whole, glm::normalize(Vec3(1, 0.3f, 0)), 0.1f, inside, front, back);
    ASSERT_FALSE(front.faces.empty());
    ASSERT_FALSE(back.faces.empty());
    EXPECT_NEAR(Volume(front) + Volume(back), Volume(whole), 1e-4f);
    EXPECT_LT(Volume(front), Volume(back));
    for (const FracturePart* side : {&front, &back}) {
      int cutFaces = 0;
      for (const auto& f : side->faces) {
        if (f.cut) {
          ++cutFaces;
          EXPECT_EQ(f.color, inside);
        } else {
          EXPECT_EQ(f.color, skin);
        }
      }
      EXPECT_EQ(cutFaces, 1);
    }
    // A plane that misses leaves one side empty.
    SplitPart(whole, Vec3(1, 0, 0), 5, inside, front, back);
    EXPECT_TRUE(front.faces.empty());
  }
}

class Counter : public Component {
 public:
  static constexpr const char* kClassName = "TestDemolitionCounter";
};

struct Kitchen {
  PhysicsWorld p;
  GameObject* blade = nullptr;
  FractureBlade* edge = nullptr;
  std::vector<std::string> demolished;

  explicit Kitchen(int depthLimit, float minimumSize = 0.01f) {
    p.FixedBox("Block", {0, -0.05f, 0}, {1, 0.1f, 1});
    GameObject* carrot = p.Object("Carrot", {0, 0.025f, 0});
    carrot->tag = "Food";
    carrot->layer = 8;
    auto* look = carrot->AddComponent<MeshRenderer>();
    look->shape = "box";
    look->size = Vec3(0.24f, 0.05f, 0.05f);
    carrot->AddComponent<BoxCollider>()->size = look->size;
    carrot->AddComponent<Rigidbody>()->isKinematic = true;
    auto* f = carrot->AddComponent<Fracture>();
    f->demolitionType = Fracture::kAtRunTime;
    f->depthLimit = depthLimit;
    f->minimumSize = minimumSize;
    Listen(*f);
    blade = p.Object("Blade", {-0.3f, 0.05f, 0});
    blade->AddComponent<BoxCollider>()->size = Vec3(0.002f, 0.1f, 0.2f);
    edge = blade->AddComponent<FractureBlade>();
  }
  // Every fragment is listened to as it comes, as the game's cuttable food does.
  void Listen(Fracture& f) {
    f.OnDemolished([this](Fracture& done) {
      demolished.push_back(done.ObjectName());
      for (const auto& piece : done.fragments()) Listen(*piece);
    });
  }
  // One stroke: the blade pressed and drawn across the whole block.
  void Stroke() {
    edge->cutting = true;
    for (float x = -0.3f; x <= 0.3f; x += 0.01f) {
      blade->transform().localPosition.x = x;
      p.Steps(1);
    }
    edge->cutting = false;
    p.Steps(1);
  }
  std::vector<Fracture*> Pieces() { return p.world().FindObjectsOfType<Fracture>(); }
};

TEST(FractureKit, OneStrokeCutsEachFoodOnceIntoFragmentsOneLevelDeeper) {
  Kitchen k(7);
  Fracture* original = k.Pieces().front();
  Vec3 contact(0);
  std::vector<Ref<Fracture>> made;
  original->OnDemolished([&](Fracture& f) {
    EXPECT_TRUE(f.HasFragments());
    contact = f.contactPoint();
    made = f.fragments();
  });
  // Touching without cutting does nothing.
  k.blade->transform().localPosition.x = 0;
  k.p.Steps(3);
  ASSERT_EQ(k.Pieces().size(), 1u);
  k.blade->transform().localPosition.x = -0.3f;
  k.Stroke();
  EXPECT_EQ(k.demolished, (std::vector<std::string>{"Carrot"}));
  auto pieces = k.Pieces();
  ASSERT_EQ(pieces.size(), 2u);
  ASSERT_EQ(made.size(), 2u);
  // The cut went through the first point the blade reached, kept off the very end.
  EXPECT_NEAR(contact.x, -0.12f, 2e-3f);
  EXPECT_NEAR(contact.y, 0.025f, 0.03f);
  float total = 0;
  for (Fracture* f : pieces) {
    SCOPED_TRACE(f->ObjectName());
    EXPECT_EQ(f->depth(), 1);
    EXPECT_EQ(f->gameObject().tag, "Food");
    EXPECT_EQ(f->gameObject().layer, 8);
    ASSERT_NE(f->GetComponent<BoxCollider>(), nullptr);
    ASSERT_NE(f->GetComponent<Rigidbody>(), nullptr);
    EXPECT_TRUE(f->GetComponent<Rigidbody>()->isKinematic);
    EXPECT_NE(f->GetComponent<Rigidbody>()->collisionDetectionMode, CollisionDetection::Discrete);
    const auto* mesh = f->GetComponent<FractureMesh>();
    ASSERT_NE(mesh, nullptr);
    total += mesh->Volume();
    bool showsCut = false;
    for (const auto& part : mesh->parts)
      for (const auto& face : part.faces) showsCut |= face.cut;
    EXPECT_TRUE(showsCut);
  }
  EXPECT_NEAR(total, 0.24f * 0.05f * 0.05f, 1e-6f);
  // The original is gone after the frame; the game changes the fragments' settings.
  EXPECT_EQ(k.p.world().ActiveScene()->Find("Carrot"), nullptr);
  // A second stroke cuts both fragments again.
  k.Stroke();
  EXPECT_EQ(k.Pieces().size(), 4u);
  for (Fracture* f : k.Pieces()) EXPECT_EQ(f->depth(), 2);
}

TEST(FractureKit, FragmentCountsStayWithinTheDepthLimit) {
  for (int limit : {1, 2, 3, 7}) {
    SCOPED_TRACE(limit);
    // Each stroke cuts every piece near its end (where the blade comes in),
    // keeping a fifth of it on that side; thin slivers are allowed here.
    Kitchen k(limit, 0.001f);
    for (int s = 0; s < limit + 3; ++s) k.Stroke();
    auto pieces = k.Pieces();
    size_t bound = size_t(1) << limit;
    EXPECT_LE(pieces.size(), bound);
    if (limit <= 3) {
      EXPECT_EQ(pieces.size(), bound);
    }
    for (Fracture* f : pieces) {
      EXPECT_LE(f->depth(), limit);
      EXPECT_FALSE(f->demolished());
    }
    // Every demolition makes two pieces out of one.
    EXPECT_EQ(k.demolished.size() + 1, pieces.size());
  }
}

TEST(FractureKit, PiecesThinnerThanTheMinimumStayWhole) {
  Kitchen k(7, 0.05f);
  k.Stroke();  // 0.24 long: cut into 0.048 and 0.192
  k.Stroke();  // the thin one stays, the long one is cut again
  EXPECT_EQ(k.Pieces().size(), 3u);
}

TEST(FractureKit, TheBladeCutsOnlyWhileCuttingOrWhileThePointerIsHeld) {
  Kitchen k(7);
  k.blade->transform().localPosition.x = 0;
  k.edge->whilePointerHeld = true;
  k.p.Steps(3);
  EXPECT_EQ(k.Pieces().size(), 1u);
  PointerState held;
  held.held = true;
  k.p.world().Step(World::kFixedStep, held);
  k.p.world().Step(World::kFixedStep, held);
  EXPECT_EQ(k.Pieces().size(), 2u);
  // Foods that are not cut at run time, or disabled, stay whole.
  for (Fracture* f : k.Pieces()) f->demolitionType = Fracture::kNoDemolition;
  k.Stroke();
  EXPECT_EQ(k.Pieces().size(), 2u);
}

// The blade cuts the foods it touches in turn, each checked as it comes:
// a cut that lets another touching food be cut cuts that one in the same
// step, as it would if the blade had found both cuttable.
TEST(FractureKit, ACutThatLetsTheNextTouchingFoodBeCutCutsItInTheSameStep) {
  Kitchen k(7);
  Fracture* carrot = k.Pieces().front();
  GameObject* leek = k.p.Object("Leek", {0, 0.025f, 0.1f});
  auto* look = leek->AddComponent<MeshRenderer>();
  look->shape = "box";
  look->size = Vec3(0.24f, 0.05f, 0.05f);
  leek->AddComponent<BoxCollider>()->size = look->size;
  leek->AddComponent<Rigidbody>()->isKinematic = true;
  auto* leekFood = leek->AddComponent<Fracture>();
  leekFood->demolitionType = Fracture::kNoDemolition;
  k.Listen(*leekFood);
  carrot->OnDemolished([leekFood](Fracture&) { leekFood->demolitionType = Fracture::kAtRunTime; });
  k.blade->transform().localPosition.x = 0;
  k.edge->cutting = true;
  k.p.Steps(1);
  EXPECT_EQ(k.demolished, (std::vector<std::string>{"Carrot", "Leek"}));
  // With nothing it may cut touching it, the blade cuts nothing.
  leekFood = nullptr;
  k.demolished.clear();
  k.p.Steps(3);
  EXPECT_TRUE(k.demolished.empty());
}

}  // namespace
