// The rigid-body solver: contacts between shapes, resting, bouncing and
// sliding, continuous detection, forces and pushes, triggers and replays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "PhysicsWorld.h"

using namespace engine;
using test::PhysicsWorld;

namespace {

Shape Sphere(Vec3 c, float r) {
  Shape s;
  s.kind = Shape::Kind::Sphere;
  s.center = c;
  s.radius = r;
  return s;
}
Shape Box(Vec3 c, Vec3 half, Vec3 euler = Vec3(0)) {
  Shape s;
  s.kind = Shape::Kind::Box;
  s.center = c;
  s.half = half;
  s.axes = glm::mat3_cast(EulerDegrees(euler));
  return s;
}
Shape Capsule(Vec3 c, float r, float halfSegment, Vec3 euler = Vec3(0)) {
  Shape s;
  s.kind = Shape::Kind::Capsule;
  s.center = c;
  s.radius = r;
  s.halfSegment = halfSegment;
  s.axes = glm::mat3_cast(EulerDegrees(euler));
  return s;
}

struct PairCase {
  const char* name;
  Shape a, b;
  bool touching;
  Vec3 normal;       // from a to b
  float separation;  // the deepest point's
  int points;        // at least this many
};

TEST(Contacts, ShapePairs) {
  const PairCase cases[] = {
      {"spheres apart", Sphere({0, 0, 0}, 0.5f), Sphere({1.2f, 0, 0}, 0.5f), false, {}, 0, 0},
      {"spheres overlapping", Sphere({0, 0, 0}, 0.5f), Sphere({0.9f, 0, 0}, 0.5f), true, {1, 0, 0}, -0.1f, 1},
      {"sphere on a box", Box({0, 0, 0}, {1, 0.1f, 1}), Sphere({0.3f, 0.58f, 0}, 0.5f), true, {0, 1, 0}, -0.02f, 1},
      {"sphere centre inside a box", Sphere({0, 0.05f, 0}, 0.1f), Box({0, 0, 0}, {1, 0.1f, 1}), true, {0, -1, 0}, -0.15f, 1},
      {"sphere beside a box corner", Sphere({1.3f, 0.4f, 0}, 0.5f), Box({0, 0, 0}, {1, 0.1f, 1}), true,
       glm::normalize(Vec3(-0.3f, -0.3f, 0)), std::sqrt(0.18f) - 0.5f, 1},
      {"box resting on a box", Box({0, 0, 0}, {1, 0.1f, 1}), Box({0.2f, 0.19f, 0}, {0.1f, 0.1f, 0.1f}), true,
       {0, 1, 0}, -0.01f, 4},
      {"box turned on its edge", Box({0, 0, 0}, {1, 0.1f, 1}), Box({0, 0.23f, 0}, {0.1f, 0.1f, 0.1f}, {0, 0, 45}),
       true, {0, 1, 0}, 0.13f - 0.1f * std::sqrt(2.0f), 2},
      {"boxes crossed edge to edge", Box({0, 0, 0}, {0.5f, 0.05f, 0.05f}, {45, 0, 0}),
       Box({0, 0.13f, 0}, {0.05f, 0.05f, 0.5f}, {0, 0, 45}), true, {0, 1, 0}, 0.13f - 0.1f * std::sqrt(2.0f), 1},
      {"capsule lying on a box", Box({0, 0, 0}, {1, 0.1f, 1}), Capsule({0, 0.19f, 0}, 0.1f, 0.3f, {0, 0, 90}), true,
       {0, 1, 0}, -0.01f, 2},
      {"capsules side by side", Capsule({0, 0, 0}, 0.1f, 0.3f), Capsule({0.19f, 0, 0}, 0.1f, 0.3f), true, {1, 0, 0},
       -0.01f, 2},
      {"sphere on a capsule's end", Capsule({0, 0, 0}, 0.1f, 0.3f), Sphere({0, 0.59f, 0}, 0.2f), true, {0, 1, 0},
       -0.01f, 1},
      {"box far from a capsule", Capsule({0, 0, 0}, 0.1f, 0.3f), Box({2, 0, 0}, {0.1f, 0.1f, 0.1f}), false, {}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Manifold m;
    bool hit = CollideShapes(c.a, c.b, 0, m);
    ASSERT_EQ(hit, c.touching);
    if (!hit) continue;
    EXPECT_NEAR(glm::dot(m.normal, c.normal), 1, 1e-3f);
    float deepest = 1e9f;
    for (int i = 0; i < m.count; ++i) deepest = std::min(deepest, m.points[i].separation);
    EXPECT_NEAR(deepest, c.separation, 2e-3f);
    EXPECT_GE(m.count, c.points);
    // The same pair the other way round gives the opposite normal.
    Manifold back;
    ASSERT_TRUE(CollideShapes(c.b, c.a, 0, back));
    EXPECT_NEAR(glm::dot(back.normal, -c.normal), 1, 1e-3f);
  }
}

TEST(Contacts, RaysAndNearestPoints) {
  Shape box = Box({0, 0, 0}, {1, 0.5f, 1}, {0, 45, 0});
  RaycastHit hit;
  ASSERT_TRUE(RaycastShape(Ray{{0, 3, 0}, {0, -1, 0}}, box, 10, hit));
  EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);
  EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
  EXPECT_FALSE(RaycastShape(Ray{{0, 3, 0}, {0, -1, 0}}, box, 2, hit));
  Shape cap = Capsule({0, 0, 0}, 0.2f, 0.5f);
  ASSERT_TRUE(RaycastShape(Ray{{0, 3, 0}, {0, -1, 0}}, cap, 10, hit));
  EXPECT_NEAR(hit.distance, 2.3f, 1e-4f);
  EXPECT_NEAR(glm::length(ClosestPointOnShape(Sphere({0, 0, 0}, 1), {0, 3, 0}) - Vec3(0, 1, 0)), 0, 1e-5f);
  EXPECT_NEAR(glm::length(ClosestPointOnShape(cap, {1, 0.1f, 0}) - Vec3(0.2f, 0.1f, 0)), 0, 1e-5f);
  Vec3 inside(0.1f, 0.1f, 0.1f);
  EXPECT_NEAR(glm::length(ClosestPointOnShape(box, inside) - inside), 0, 1e-6f);
}

// Each shape dropped on a table comes to rest on its top and falls asleep.
TEST(Solver, ShapesComeToRestOnTheTable) {
  PhysicsWorld p;
  p.FixedBox("Table", {0, 0.72f, 0}, {1.3f, 0.06f, 0.62f});
  auto* sphere = p.Body<SphereCollider>("Sphere", {-0.4f, 1.0f, 0});
  sphere->GetComponent<SphereCollider>()->radius = 0.05f;
  auto* box = p.Body<BoxCollider>("Box", {0, 1.0f, 0});
  box->GetComponent<BoxCollider>()->size = Vec3(0.1f, 0.06f, 0.08f);
  auto* capsule = p.Body<CapsuleCollider>("Capsule", {0.4f, 1.0f, 0});
  capsule->transform().SetLocalEulerAngles({0, 0, 90});
  capsule->GetComponent<CapsuleCollider>()->radius = 0.03f;
  capsule->GetComponent<CapsuleCollider>()->height = 0.2f;
  auto* mesh = p.Body<MeshCollider>("Mesh", {0.2f, 1.1f, 0.1f});
  mesh->GetComponent<MeshCollider>()->size = Vec3(0.08f, 0.04f, 0.08f);
  p.Seconds(3);
  struct Row {
    Rigidbody* rb;
    float halfHeight;
  } rows[] = {{sphere, 0.05f}, {box, 0.03f}, {capsule, 0.03f}, {mesh, 0.02f}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.rb->gameObject().name);
    float bottom = r.rb->transform().position().y - r.halfHeight;
    EXPECT_NEAR(bottom, 0.75f, 0.006f);
    EXPECT_TRUE(r.rb->IsSleeping());
    EXPECT_LT(glm::length(r.rb->velocity), 1e-6f);
  }
}

// A ball's turning is resisted where it presses: one spinning on its spot
// or rolling across the floor comes to a stop and sleeps, and a heap of
// small balls dropped into a tray settles and sleeps as a whole.
TEST(Solver, BallsRollToAStopAndSleep) {
  struct Row {
    const char* name;
    Vec3 velocity, spin;
    float seconds, minTravel, maxTravel;
  } rows[] = {
      {"spinning on its spot", Vec3(0), Vec3(0, 6, 0), 2, 0, 0.01f},
      {"rolling", Vec3(0.5f, 0, 0), Vec3(0, 0, -10), 6, 0.2f, 1.5f},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    PhysicsWorld p;
    p.FixedBox("Floor", {0, -0.05f, 0}, {4, 0.1f, 4});
    auto* ball = p.Body<SphereCollider>("Ball", {-1, 0.05f, 0});
    ball->GetComponent<SphereCollider>()->radius = 0.05f;
    p.Steps(1);
    ball->velocity = r.velocity;
    ball->angularVelocity = r.spin;
    p.Steps(3);
    EXPECT_FALSE(ball->IsSleeping()) << "still moving a moment later";
    p.Seconds(r.seconds);
    float travel = glm::length(ball->transform().position() - Vec3(-1, 0.05f, 0));
    EXPECT_TRUE(ball->IsSleeping());
    EXPECT_GE(travel, r.minTravel);
    EXPECT_LE(travel, r.maxTravel);
  }
  PhysicsWorld p;
  p.FixedBox("Tray", {0, -0.05f, 0}, {0.4f, 0.1f, 0.4f});
  for (int side = 0; side < 4; ++side) {
    float angle = 90.0f * float(side);
    Vec3 out = EulerDegrees({0, angle, 0}) * Vec3(0.2f, 0, 0);
    p.FixedBox("Rim" + std::to_string(side), out + Vec3(0, 0.03f, 0), {0.02f, 0.06f, 0.4f}, {0, angle, 0});
  }
  std::vector<Rigidbody*> heap;
  for (int i = 0; i < 12; ++i) {
    heap.push_back(p.Body<SphereCollider>("Meatball" + std::to_string(i),
                                          {0.08f * std::cos(float(i)), 0.1f + 0.03f * float(i), 0.08f * std::sin(float(i))},
                                          0.05f));
    heap.back()->GetComponent<SphereCollider>()->radius = 0.022f;
  }
  p.Seconds(3);
  for (Rigidbody* rb : heap) {
    SCOPED_TRACE(rb->gameObject().name);
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_LT(std::fabs(rb->transform().position().x), 0.2f) << "in the tray";
    EXPECT_LT(std::fabs(rb->transform().position().z), 0.2f) << "in the tray";
  }
}

TEST(Solver, BodiesStackAndPileWithoutSinking) {
  PhysicsWorld p;
  p.FixedBox("Floor", {0, -0.05f, 0}, {4, 0.1f, 4});
  std::vector<Rigidbody*> stack;
  for (int i = 0; i < 4; ++i) {
    auto* rb = p.Body<BoxCollider>("Box" + std::to_string(i), {0, 0.05f + 0.1f * float(i), 0}, 0.5f);
    rb->GetComponent<BoxCollider>()->size = Vec3(0.1f);
    stack.push_back(rb);
  }
  p.Seconds(3);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    Vec3 pos = stack[size_t(i)]->transform().position();
    EXPECT_NEAR(pos.y, 0.05f + 0.1f * float(i), 0.01f);
    EXPECT_NEAR(pos.x, 0, 0.01f);
  }
}

// Bodies inside each other from the start. Foods a scene lays out touching
// stay where they are. A body made in play deep inside others glides out to
// the nearest free place on the table, gently, and what lay there first is
// not shoved: copies made on one spot spread into a heap beside each other,
// none goes over the table's edge, and one with no room anywhere near
// passes through the others instead of bursting out.
namespace {
std::string Ball(const std::string& name, Vec3 at) {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                R"({"name": "%s", "position": [%g, %g, %g], "components": [)"
                R"({"type": "SphereCollider", "radius": 0.06}, {"type": "Rigidbody", "mass": 0.2}]})",
                name.c_str(), at.x, at.y, at.z);
  return buf;
}
Rigidbody* Copy(PhysicsWorld& p, const std::string& name, Vec3 at) {
  Rigidbody* rb = p.Body<BoxCollider>(name, at, 0.2f);
  rb->GetComponent<BoxCollider>()->size = Vec3(0.12f, 0.06f, 0.12f);
  return rb;
}
}  // namespace

TEST(Solver, WhatASceneLaysOutTouchingOrWhatLayThereFirstStaysPut) {
  PhysicsWorld p;
  // The scene's own layout: two balls a little inside each other.
  p.dir.Write("laid.json", R"({"name": "Laid", "objects": [)"
                           R"({"name": "Table", "position": [0, -0.03, 0], "components": [{"type": "BoxCollider", "size": [1.3, 0.06, 0.62]}]}, )" +
                               Ball("Left", {-0.3f, 0.06f, 0}) + ", " + Ball("Right", {-0.2f, 0.06f, 0}) + "]}");
  p.dir.Write("build.json", R"({"scenes": ["empty.json", "laid.json"]})");
  p.w = std::make_unique<test::TestWorld>(p.dir.path, "", 1);
  ASSERT_TRUE(p.w->Load(1));
  auto* left = p.world().ActiveScene()->Find("Left")->GetComponent<Rigidbody>();
  auto* right = p.world().ActiveScene()->Find("Right")->GetComponent<Rigidbody>();
  p.Seconds(0.5f);
  // A food made in play deep inside the right one.
  Rigidbody* dropped = p.Body<SphereCollider>("Dropped", {-0.19f, 0.06f, 0.01f}, 0.2f);
  dropped->GetComponent<SphereCollider>()->radius = 0.06f;
  p.Seconds(1.5f);
  // Laid out, they stay; the one the food was dropped into is at most
  // nudged (a place counts as free with a touch of overlap).
  EXPECT_NEAR(left->transform().position().x, -0.3f, 1e-3f);
  EXPECT_NEAR(right->transform().position().x, -0.2f, 3e-3f);
  EXPECT_NEAR(right->transform().position().z, 0, 3e-3f);
  Vec3 d = dropped->transform().position();
  EXPECT_GT(glm::length(d - right->transform().position()), 0.115f) << "still inside the one lying there";
  EXPECT_GT(glm::length(d - left->transform().position()), 0.115f);
  EXPECT_NEAR(d.y, 0.06f, 0.01f) << "it stays on the table";
  EXPECT_LT(glm::length(dropped->velocity), 0.01f) << "parted by placing, not by speed";
}

TEST(Solver, CopiesMadeOnOneSpotSpreadGentlyIntoAHeapThatStaysOnTheTable) {
  struct Row {
    const char* name;
    Vec3 spot;
  } rows[] = {{"the middle of the table", {0, 0.03f, 0}}, {"by the table's front edge", {0, 0.03f, -0.26f}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PhysicsWorld p;
    p.FixedBox("Table", {0, -0.03f, 0}, {1.3f, 0.06f, 0.62f});
    p.Steps(2);
    std::vector<Rigidbody*> copies;
    for (int i = 0; i < 5; ++i) copies.push_back(Copy(p, "Copy" + std::to_string(i), row.spot));
    std::vector<Vec3> was;
    for (auto* c : copies) was.push_back(c->transform().position());
    float fastest = 0;
    for (int step = 0; step < 100; ++step) {
      p.Steps(1);
      for (size_t i = 0; i < copies.size(); ++i) {
        Vec3 now = copies[i]->transform().position();
        fastest = std::max(fastest, glm::length(now - was[i]) / World::kFixedStep);
        was[i] = now;
      }
    }
    EXPECT_LE(fastest, 0.5f + 1e-3f) << "they part gently";
    for (size_t i = 0; i < copies.size(); ++i) {
      Vec3 at = copies[i]->transform().position();
      EXPECT_GT(at.y, 0.02f) << "copy " << i << " fell off the table";
      EXPECT_LT(std::fabs(at.z), 0.31f - 0.03f) << "copy " << i << " hangs over the edge";
      EXPECT_LT(glm::length(at - row.spot), 0.3f) << "copy " << i << " strayed";
      EXPECT_LT(glm::length(copies[i]->velocity), 0.05f) << "copy " << i << " still moving";
      for (size_t j = 0; j < i; ++j)
        EXPECT_GT(glm::length(at - copies[j]->transform().position()), 0.1f) << "copies " << j << " and " << i << " inside each other";
    }
  }
}

TEST(Solver, ABodyMadeWhereThereIsNoRoomPassesThroughInsteadOfBursting) {
  PhysicsWorld p;
  p.FixedBox("Floor", {0, -0.05f, 0}, {2, 0.1f, 2});
  // A pen just large enough for one box.
  for (float side : {-1.0f, 1.0f}) {
    p.FixedBox("WallX", {side * 0.07f, 0.1f, 0}, {0.02f, 0.2f, 0.2f});
    p.FixedBox("WallZ", {0, 0.1f, side * 0.07f}, {0.2f, 0.2f, 0.02f});
  }
  p.FixedBox("Lid", {0, 0.11f, 0}, {0.2f, 0.02f, 0.2f});  // and too low for one on top of another
  Rigidbody* first = Copy(p, "First", {0, 0.03f, 0});
  p.Seconds(0.5f);
  Rigidbody* second = Copy(p, "Second", {0, 0.03f, 0});
  p.Seconds(1);
  for (auto* rb : {first, second}) {
    Vec3 at = rb->transform().position();
    EXPECT_LT(glm::length(at - Vec3(0, 0.03f, 0)), 0.01f) << rb->gameObject().name << " at " << at.x << "," << at.y << "," << at.z;
    EXPECT_LT(glm::length(rb->velocity), 0.05f) << rb->gameObject().name;
  }
}

// A body made inside another is put on top of it only while that one lies
// still, and lets go when it moves: on top of one falling through the air,
// or knocked away, it would be left hanging there, then drop and tumble.
TEST(Solver, ABodyMadeInsideAnotherGoesOnTopOnlyOfOneLyingStillAndLetsGoWhenItMoves) {
  struct Row {
    const char* name;
    float madeAt;        // the height both are made at, the second some time after the first
    float after;         // seconds between them
    float knockAfter;    // seconds after the second is made that the first is knocked off the board (0: never)
    float secondEndsAt;  // the second's height at the end
  } rows[] = {
      {"on one lying still", 0.05f, 0.5f, 0, 0.11f},
      {"on one knocked away while it goes up", 0.05f, 0.5f, 0.1f, 0.05f},
      {"in the air, inside one falling with it", 0.3f, 0, 0, 0.05f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PhysicsWorld p;
    p.FixedBox("Floor", {0, -0.05f, 0}, {2, 0.1f, 2});
    p.FixedBox("Board", {0, 0.01f, 0}, {0.14f, 0.02f, 0.14f});  // room for one box, none beside it
    Rigidbody* first = Copy(p, "First", {0, row.madeAt, 0});
    p.Seconds(row.after);
    Rigidbody* second = Copy(p, "Second", {0, row.madeAt, 0});
    float highestAbove = 0, seconds = 0, asleepAfter = -1;
    for (int step = 0; step < 150; ++step) {
      if (row.knockAfter > 0 && step == int(row.knockAfter / World::kFixedStep)) {
        first->WakeUp();
        first->velocity = Vec3(1.5f, 0, 0);
      }
      p.Steps(1);
      seconds += World::kFixedStep;
      float above = second->transform().position().y - first->transform().position().y;
      highestAbove = std::max(highestAbove, above);
      if (asleepAfter < 0 && first->IsSleeping() && second->IsSleeping()) asleepAfter = seconds;
    }
    EXPECT_LT(highestAbove, 0.06f + 0.005f) << "never above the other by more than its own height";
    EXPECT_NEAR(second->transform().position().y, row.secondEndsAt, 0.005f);
    EXPECT_GT(asleepAfter, 0) << "both asleep in 3 s";
    EXPECT_LT(asleepAfter, 2.0f);
  }
}

TEST(Solver, BouncinessAndFriction) {
  struct Row {
    const char* name;
    float bounciness;
    float minRise;
    float maxRise;
  } rows[] = {{"dead ball", 0, 0, 0.01f}, {"rubber ball", 0.8f, 0.4f, 0.7f}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    PhysicsWorld p;
    p.FixedBox("Floor", {0, -0.05f, 0}, {4, 0.1f, 4})->bounciness = r.bounciness;
    auto* ball = p.Body<SphereCollider>("Ball", {0, 1.0f, 0});
    ball->GetComponent<SphereCollider>()->radius = 0.1f;
    ball->GetComponent<SphereCollider>()->bounciness = r.bounciness;
    // Falls 0.9 to the floor; the highest point after the first hit.
    float lowest = 1, rise = 0;
    bool hit = false;
    for (int i = 0; i < 100; ++i) {
      p.Steps(1);
      float y = ball->transform().position().y;
      if (ball->velocity.y > 0) hit = true;
      if (!hit) lowest = std::min(lowest, y);
      else rise = std::max(rise, y - 0.1f);
    }
    EXPECT_NEAR(lowest, 0.1f, 0.01f);
    EXPECT_GE(rise, r.minRise);
    EXPECT_LE(rise, r.maxRise);
  }
  // On a 20 degree slope a box with friction stays, a slippery one slides down.
  for (float friction : {0.6f, 0.0f}) {
    SCOPED_TRACE(friction);
    PhysicsWorld p;
    p.FixedBox("Slope", {0, 0, 0}, {4, 0.1f, 2}, {0, 0, 20})->friction = friction;
    Vec3 up = EulerDegrees({0, 0, 20}) * Vec3(0, 1, 0);
    auto* box = p.Body<BoxCollider>("Box", up * 0.1f);
    box->transform().SetLocalEulerAngles({0, 0, 20});
    box->GetComponent<BoxCollider>()->size = Vec3(0.1f);
    box->GetComponent<BoxCollider>()->friction = friction;
    p.Seconds(1);
    float moved = glm::length(box->transform().position() - up * 0.1f);
    if (friction > 0) {
      EXPECT_LT(moved, 0.01f);
    } else {
      EXPECT_GT(moved, 0.5f);
    }
  }
}

// A small fast piece and a thin board: without continuous detection it may
// pass through between two steps; with it, it stops on the board.
TEST(Solver, ContinuousDetectionStopsFastPiecesAtThinShapes) {
  for (auto mode : {CollisionDetection::Discrete, CollisionDetection::Continuous, CollisionDetection::ContinuousDynamic}) {
    SCOPED_TRACE(int(mode));
    PhysicsWorld p;
    p.FixedBox("Board", {0, 0, 0}, {1, 0.01f, 1});
    auto* piece = p.Body<BoxCollider>("Piece", {0, 0.5f, 0}, 0.01f);
    piece->GetComponent<BoxCollider>()->size = Vec3(0.01f);
    piece->collisionDetectionMode = mode;
    piece->velocity = Vec3(0, -30, 0);
    p.Seconds(1);
    float y = piece->transform().position().y;
    if (mode == CollisionDetection::Discrete) {
      EXPECT_LT(y, -0.1f);
    } else {
      EXPECT_NEAR(y, 0.01f, 0.004f);
    }
  }
}

TEST(Forces, ForcesImpulsesAndTheExplosionPush) {
  PhysicsWorld p;
  auto* rb = p.Body<SphereCollider>("Ball", {0, 0, 0}, 2);
  rb->useGravity = false;
  rb->AddForce(Vec3(4, 0, 0), ForceMode::Impulse);
  EXPECT_NEAR(rb->velocity.x, 2, 1e-6f);
  rb->velocity = Vec3(0);
  rb->AddForce(Vec3(4, 0, 0));  // over one step
  EXPECT_NEAR(rb->velocity.x, 2 * World::kFixedStep, 1e-6f);
  rb->velocity = Vec3(0);
  rb->AddForce(Vec3(0, 4, 0), true);  // the old form, as an impulse
  EXPECT_NEAR(rb->velocity.y, 2, 1e-6f);

  // The push points away from the centre and fades linearly to the radius,
  // measured from the nearest point of the body's shape.
  struct Row {
    const char* name;
    Vec3 body;
    float radius;
    float upwards;
    Vec3 direction;
    float share;  // of the full strength
  } rows[] = {
      {"beside", {1.5f, 0, 0}, 2, 0, {1, 0, 0}, 0.5f},          // nearest point 1.0 away
      {"below", {0, -1.0f, 0}, 1, 0, {0, -1, 0}, 0.5f},
      {"outside the radius", {3.0f, 0, 0}, 2, 0, {1, 0, 0}, 0},
      {"no radius: no fading", {20.0f, 0, 0}, 0, 0, {1, 0, 0}, 1},
      {"lifted by the modifier", {1.5f, 0, 0}, 2, 1.5f, glm::normalize(Vec3(1.5f, 1.5f, 0)), 0.5f},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    PhysicsWorld q;
    auto* b = q.Body<SphereCollider>("Ball", r.body, 2);
    b->GetComponent<SphereCollider>()->radius = 0.5f;
    b->AddExplosionForce(10, Vec3(0), r.radius, r.upwards, ForceMode::Impulse);
    float expected = 10 * r.share / 2;
    EXPECT_NEAR(glm::length(b->velocity), expected, 1e-4f);
    if (expected > 0) {
      EXPECT_NEAR(glm::dot(glm::normalize(b->velocity), r.direction), 1, 1e-4f);
    }
  }
  // As a force the same push gives one step's worth.
  PhysicsWorld q;
  auto* b = q.Body<SphereCollider>("Ball", {1.5f, 0, 0}, 2);
  b->AddExplosionForce(10, Vec3(0), 2, 0);
  EXPECT_NEAR(b->velocity.x, 10 * 0.5f / 2 * World::kFixedStep, 1e-5f);
  // Kinematic bodies are not pushed.
  b->velocity = Vec3(0);
  b->isKinematic = true;
  b->AddExplosionForce(10, Vec3(0), 2, 0, ForceMode::Impulse);
  EXPECT_EQ(b->velocity, Vec3(0));
}

class Listener : public Component, public ContactListener {
 public:
  static constexpr const char* kClassName = "TestContactListener";
  std::vector<std::string> events;
  void OnCollisionEnter(const Collision& c) override { events.push_back("enter " + c.collider->gameObject().name); }
  void OnCollisionExit(const Collision& c) override { events.push_back("exit " + c.collider->gameObject().name); }
  void OnTriggerEnter(Collider& c) override { events.push_back("trigger enter " + c.gameObject().name); }
  void OnTriggerExit(Collider& c) override { events.push_back("trigger exit " + c.gameObject().name); }
};

TEST(Events, TriggersAndContactsAreHandedOutOnceEach) {
  PhysicsWorld p;
  p.FixedBox("Floor", {0, -0.05f, 0}, {4, 0.1f, 4});
  auto* zone = p.FixedBox("Zone", {0, 0.5f, 0}, {1, 0.2f, 1});
  zone->isTrigger = true;
  auto* zoneEars = zone->gameObject().AddComponent<Listener>();
  auto* ball = p.Body<SphereCollider>("Ball", {0, 1, 0});
  ball->GetComponent<SphereCollider>()->radius = 0.05f;
  auto* ears = ball->gameObject().AddComponent<Listener>();
  p.Seconds(2);
  EXPECT_EQ(ears->events, (std::vector<std::string>{"trigger enter Zone", "trigger exit Zone", "enter Floor"}));
  EXPECT_EQ(zoneEars->events, (std::vector<std::string>{"trigger enter Ball", "trigger exit Ball"}));
  // Lifted off the floor: the contact ends.
  ball->isKinematic = true;
  ball->transform().localPosition = Vec3(2, 0.3f, 0);
  p.Steps(2);
  EXPECT_EQ(ears->events.back(), "exit Floor");
  // Rays skip triggers.
  RaycastHit hit;
  ASSERT_TRUE(p.world().Service<engine::Physics>().Raycast(Ray{{0, 2, 0}, {0, -1, 0}}, hit));
  EXPECT_EQ(hit.collider->gameObject().name, "Floor");
}

TEST(Events, KinematicBodiesPushAndWakeSleepers) {
  PhysicsWorld p;
  p.FixedBox("Floor", {0, -0.05f, 0}, {4, 0.1f, 4});
  auto* ball = p.Body<SphereCollider>("Ball", {0, 0.1f, 0});
  ball->GetComponent<SphereCollider>()->radius = 0.1f;
  p.Seconds(1);
  ASSERT_TRUE(ball->IsSleeping());
  auto* paddle = p.Body<BoxCollider>("Paddle", {-0.5f, 0.1f, 0});
  paddle->isKinematic = true;
  paddle->GetComponent<BoxCollider>()->size = Vec3(0.1f, 0.2f, 0.4f);
  for (int i = 0; i < 30; ++i) {
    paddle->transform().localPosition.x += 0.02f;
    p.Steps(1);
  }
  EXPECT_FALSE(ball->IsSleeping());
  EXPECT_GT(ball->transform().position().x, paddle->transform().position().x + 0.14f);
  // Taking the floor away wakes a sleeping body, which falls.
  auto* box = p.Body<BoxCollider>("Box", {1, 0.05f, 1});
  box->GetComponent<BoxCollider>()->size = Vec3(0.1f);
  p.Seconds(1);
  ASSERT_TRUE(box->IsSleeping());
  p.world().Destroy(p.world().ActiveScene()->Find("Floor"));
  p.Seconds(0.5f);
  EXPECT_LT(box->transform().position().y, -0.5f);
}

// Shapes at rest are not tested against each other again while neither
// moves, and a step where nothing at all has moved keeps the last one's
// contacts and touches; whatever changes one of them is seen at the next
// step, and the touches it ends or begins are handed out.
TEST(Events, ASleepingBodySeesWhatItLiesOnChange) {
  struct Row {
    const char* name;
    void (*change)(BoxCollider& floor, Rigidbody& box);
    bool falls;
    std::vector<std::string> events;  // those handed out to the box after the change
  } rows[] = {
      {"nothing", [](BoxCollider&, Rigidbody&) {}, false, {}},
      {"the floor shrinks to a strip", [](BoxCollider& f, Rigidbody&) { f.size = Vec3(4, 0.1f, 0.05f); }, true, {"exit Floor"}},
      {"the floor moves away", [](BoxCollider& f, Rigidbody&) { f.transform().localPosition.x += 10; }, true, {"exit Floor"}},
      {"the floor tilts away under it", [](BoxCollider& f, Rigidbody&) { f.transform().localRotation = EulerDegrees({0, 0, -20}); },
       true, {"exit Floor", "enter Floor"}},
      {"the floor is switched off", [](BoxCollider& f, Rigidbody&) { f.SetEnabled(false); }, true, {"exit Floor"}},
      {"the floor is switched off and on", [](BoxCollider& f, Rigidbody&) { f.SetEnabled(false); f.SetEnabled(true); }, false, {}},
      // The touch goes on as the trigger's (it is the same pair) and ends as one.
      {"the floor turns into a trigger", [](BoxCollider& f, Rigidbody&) { f.isTrigger = true; }, true, {"trigger exit Floor"}},
      {"the box is held in place", [](BoxCollider&, Rigidbody& b) { b.isKinematic = true; }, false, {}},
      {"the box is lifted and let go", [](BoxCollider&, Rigidbody& b) { b.transform().localPosition.y += 0.3f; }, false,
       {"exit Floor", "enter Floor"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    PhysicsWorld p;
    BoxCollider* floor = p.FixedBox("Floor", {0, -0.05f, 0}, {4, 0.1f, 4});
    auto* box = p.Body<BoxCollider>("Box", {1, 0.05f, 1});
    box->GetComponent<BoxCollider>()->size = Vec3(0.1f);
    auto* ears = box->gameObject().AddComponent<Listener>();
    p.Seconds(1);
    ASSERT_TRUE(box->IsSleeping());
    ears->events.clear();
    r.change(*floor, *box);
    p.Seconds(0.5f);
    if (r.falls) EXPECT_LT(box->transform().position().y, -0.1f);
    else EXPECT_NEAR(box->transform().position().y, 0.05f, 0.01f);
    EXPECT_EQ(ears->events, r.events);
  }
}

// A replay of the same pile gives the same poses to the last bit.
// The overlap query against testing every collider's shape, and with a
// filter against the full answer filtered afterwards: the same colliders in
// the same order, for shapes of each kind, turned, scaled and parented,
// still and falling, as a probe passes through them in many poses.
TEST(Queries, OverlapAnswersAsTestingEveryShapeAndTheFilterOnlyLeavesOut) {
  PhysicsWorld p;
  p.FixedBox("Floor", {0, -0.05f, 0}, {2, 0.1f, 2});
  GameObject* rack = p.Object("Rack", {0.1f, 0.2f, 0}, {10, 30, 5});
  rack->transform().localScale = Vec3(1.5f, 0.7f, 1.2f);
  auto child = [&](const std::string& name, Vec3 at, Vec3 euler, Vec3 scale) {
    GameObject* go = p.Object(name, at, euler);
    go->transform().SetParent(&rack->transform(), false);
    go->transform().localScale = scale;
    return go;
  };
  child("keep sphere", {-0.2f, 0, 0}, {0, 0, 0}, {1, 2, 1})->AddComponent<SphereCollider>()->radius = 0.05f;
  child("box", {0, 0, 0.1f}, {20, 0, 40}, {1, 1, -1})->AddComponent<BoxCollider>()->size = Vec3(0.1f, 0.02f, 0.3f);
  auto* cap = child("keep capsule", {0.2f, 0, 0}, {90, 0, 0}, {0.5f, 1, 0.5f})->AddComponent<CapsuleCollider>();
  cap->radius = 0.04f;
  cap->height = 0.3f;
  child("keep mesh", {0, 0.1f, -0.1f}, {0, 45, 0}, {1, 1, 1})->AddComponent<MeshCollider>()->size = Vec3(0.2f, 0.05f, 0.05f);
  child("trigger", {0, -0.1f, 0}, {0, 0, 0}, {1, 1, 1})->AddComponent<BoxCollider>()->isTrigger = true;
  child("off", {0, 0, 0}, {0, 0, 0}, {1, 1, 1})->AddComponent<SphereCollider>()->SetEnabled(false);
  for (int i = 0; i < 6; ++i) {
    std::string name = (i % 2 ? "keep falling " : "falling ") + std::to_string(i);
    Rigidbody* rb = i % 3 ? p.Body<BoxCollider>(name, {0.05f * float(i) - 0.15f, 0.3f, 0.02f * float(i)})
                          : p.Body<SphereCollider>(name, {0.05f * float(i) - 0.15f, 0.3f, 0});
    if (auto* b = rb->GetComponent<BoxCollider>()) b->size = Vec3(0.04f, 0.03f, 0.06f);
    if (auto* s = rb->GetComponent<SphereCollider>()) s->radius = 0.03f;
  }
  // The probe's own body has a second shape: never an answer.
  Rigidbody* probeBody = p.Body<BoxCollider>("Probe", {0, 0.2f, 0});
  probeBody->isKinematic = true;
  auto* probe = probeBody->GetComponent<BoxCollider>();
  probe->size = Vec3(0.004f, 0.2f, 0.3f);
  GameObject* handle = p.Object("Handle", {0, 0.15f, 0});
  handle->transform().SetParent(&probeBody->transform(), false);
  handle->AddComponent<SphereCollider>()->radius = 0.05f;

  Physics& physics = p.world().Service<Physics>();
  auto wanted = [](const Collider& c) { return c.gameObject().name.rfind("keep", 0) == 0; };
  std::vector<Collider*> full, filtered;
  int found = 0, kept = 0;
  for (int step = 0; step < 60; ++step) {
    float t = float(step) / 60;
    probeBody->transform().localPosition = Vec3(-0.4f + 0.8f * t, 0.05f + 0.3f * t * (1 - t), 0.05f * std::sin(9 * t));
    probeBody->transform().localRotation = EulerDegrees({30 * std::sin(5 * t), 360 * t, 20 * t});
    probeBody->transform().localScale = Vec3(1 + t, 1, 1 - 0.5f * t);
    physics.Overlap(*probe, full);
    std::vector<Collider*> every;
    Shape self = probe->WorldShape();
    for (Collider* c : physics.colliders()) {
      if (c == probe || !c->isActiveAndEnabled() || c->attachedRigidbody() == probeBody) continue;
      Manifold m;
      if (!CollideShapes(self, c->WorldShape(), 0, m)) continue;
      for (int k = 0; k < m.count; ++k)
        if (m.points[k].separation < 0) {
          every.push_back(c);
          break;
        }
    }
    EXPECT_EQ(full, every) << "step " << step;
    physics.Overlap(*probe, filtered, wanted);
    std::vector<Collider*> expected;
    for (Collider* c : full)
      if (wanted(*c)) expected.push_back(c);
    EXPECT_EQ(filtered, expected) << "step " << step;
    found += int(full.size());
    kept += int(filtered.size());
    p.Steps(1);  // the falling bodies move on between the probe's poses
  }
  // The probe met shapes of both sorts on its way.
  EXPECT_GT(kept, 5);
  EXPECT_GT(found - kept, 5);
}

TEST(Determinism, TheSamePileReplaysExactly) {
  auto run = [] {
    PhysicsWorld p;
    p.FixedBox("Floor", {0, -0.05f, 0}, {2, 0.1f, 2});
    for (int side = 0; side < 4; ++side) {
      float a = float(side) * 90;
      Vec3 out = EulerDegrees({0, a, 0}) * Vec3(0, 0, 0.3f);
      p.FixedBox("Wall" + std::to_string(side), out + Vec3(0, 0.1f, 0), {0.6f, 0.2f, 0.02f}, {0, a, 0});
    }
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 24; ++i) {
      Vec3 at(float(i % 3) * 0.07f - 0.07f, 0.2f + 0.06f * float(i / 3), float((i * 7) % 5) * 0.04f - 0.08f);
      // Appended, not "S" + to_string(i): GCC 12 warns falsely (-Wrestrict) on that sum.
      std::string name(1, i % 2 ? 'S' : 'B');
      name += std::to_string(i);
      Rigidbody* rb = i % 2 ? p.Body<SphereCollider>(name, at, 0.05f) : p.Body<BoxCollider>(name, at, 0.02f);
      if (auto* s = rb->GetComponent<SphereCollider>()) s->radius = 0.025f;
      if (auto* b = rb->GetComponent<BoxCollider>()) b->size = Vec3(0.04f, 0.03f, 0.05f);
      rb->collisionDetectionMode = CollisionDetection::ContinuousDynamic;
      bodies.push_back(rb);
    }
    p.Seconds(3);
    uint64_t hash = 1469598103934665603ull;
    for (Rigidbody* rb : bodies) {
      Vec3 pos = rb->transform().position();
      Quat q = rb->transform().rotation();
      for (float f : {pos.x, pos.y, pos.z, q.w, q.x, q.y, q.z}) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        hash = (hash ^ bits) * 1099511628211ull;
      }
      // Nothing leaves the box or sinks into the floor.
      EXPECT_GT(pos.y, 0.0f) << rb->gameObject().name;
      EXPECT_LT(std::fabs(pos.x), 0.3f) << rb->gameObject().name;
      EXPECT_LT(std::fabs(pos.z), 0.3f) << rb->gameObject().name;
    }
    return hash;
  };
  EXPECT_EQ(run(), run());
}

}  // namespace
