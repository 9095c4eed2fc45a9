// A small physics scene built in code: fixed shapes, bodies and stepping.
#pragma once
#include <string>

#include "TestWorld.h"
#include "engine/physics/Collider.h"

namespace test {

// Starts from a loaded scene with no objects, so a test holds only what it adds; the returned
// pointers let it adjust components before stepping.
class PhysicsWorld {
 public:
  PhysicsWorld(uint64_t seed = 1) {
    // Both files are written before Load(0), since the list's single entry, index 0, names
    // empty.json.
    dir.Write("build.json", R"({"scenes": ["empty.json"]})");
    dir.Write("empty.json", R"({"name": "Empty", "objects": []})");
    w = std::make_unique<TestWorld>(dir.path, "", seed);
    EXPECT_TRUE(w->Load(0));
  }
  // The first * unwraps the unique_ptr, the second is TestWorld's own operator.
  engine::World& world() { return **w; }

  engine::GameObject* Object(const std::string& name, const engine::Vec3& position,
                             const engine::Vec3& euler = engine::Vec3(0)) {
    engine::GameObject* go = world().CreateObject(name);
    go->transform().localPosition = position;
    go->transform().localRotation = engine::EulerDegrees(euler);
    return go;
  }
  // Adds a collider but no Rigidbody, unlike Body.
  engine::BoxCollider* FixedBox(const std::string& name, const engine::Vec3& position, const engine::Vec3& size,
                                const engine::Vec3& euler = engine::Vec3(0)) {
    auto* box = Object(name, position, euler)->AddComponent<engine::BoxCollider>();
    box->size = size;
    return box;
  }
  template <class Shape>
  engine::Rigidbody* Body(const std::string& name, const engine::Vec3& position, float mass = 1) {
    engine::GameObject* go = Object(name, position);
    go->AddComponent<Shape>();
    auto* rb = go->AddComponent<engine::Rigidbody>();
    rb->mass = mass;
    return rb;
  }
  // Physics steps of 0.02 s through whole frames of 0.02 s.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world().Step(engine::World::kFixedStep);
  }
  // Adding 0.5 rounds to the nearest step: 1 s at 0.02 s gives int(50.5) = 50, even if the float
  // quotient lands just under 50.
  void Seconds(float s) { Steps(int(s / engine::World::kFixedStep + 0.5f)); }

  // Declared before w, so the world is destroyed while dir still exists.
  TempDir dir;
  std::unique_ptr<TestWorld> w;
};

}  // namespace test
