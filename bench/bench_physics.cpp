// The cost of one physics step of the cooking pan: the pieces of three
// ingredients cut by the fracture kit (96 fragments) and twelve meatballs,
// lying in the pan, then stirred by a spoon that keeps them moving.
// Each benchmark reports the median of its repetitions.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/frame/EngineComponents.h"
#include "engine/frame/Frame.h"
#include "engine/kits/Fracture.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"

namespace {

using namespace engine;

struct Pan {
  std::string dir;
  std::unique_ptr<World> world;
  GameObject* spoon = nullptr;
  int pieces = 0;

  Pan() {
    char pattern[] = "/tmp/feast-bench-XXXXXX";
    dir = ::mkdtemp(pattern);
    std::ofstream(dir + "/build.json") << R"({"scenes": ["empty.json"]})";
    std::ofstream(dir + "/empty.json") << R"({"name": "Pan", "objects": []})";
    RegisterEngineComponents();
    WorldConfig config;
    config.contentDir = dir;
    world = MakeWorld(std::move(config));
    if (!world->LoadSceneNow(0)) std::exit(1);
    Fixed("Bottom", Vec3(0, -0.01f, 0), Vec3(0.44f, 0.02f, 0.44f), 0);
    for (int i = 0; i < 12; ++i) {
      float a = float(i) * 30;
      Vec3 out = EulerDegrees(Vec3(0, a, 0)) * Vec3(0, 0.05f, 0.21f);
      Fixed("Wall" + std::to_string(i), out, Vec3(0.12f, 0.1f, 0.02f), a);
    }
    // Three ingredients, each cut five times over into 32 pieces.
    for (int f = 0; f < 3; ++f) {
      GameObject* food = world->CreateObject("Food" + std::to_string(f));
      food->tag = "Food";
      food->transform().localPosition = Vec3(-0.09f + 0.09f * float(f), 0.12f, 0);
      auto* look = food->AddComponent<MeshRenderer>();
      look->shape = f == 1 ? "sphere" : "box";
      look->size = Vec3(0.08f, 0.06f, 0.08f);
      food->AddComponent<BoxCollider>()->size = look->size;
      auto* rb = food->AddComponent<Rigidbody>();
      rb->mass = 0.2f;
      rb->collisionDetectionMode = CollisionDetection::ContinuousDynamic;
      auto* cut = food->AddComponent<Fracture>();
      cut->demolitionType = Fracture::kAtRunTime;
      cut->depthLimit = 5;
      cut->minimumSize = 0.001f;
    }
    for (int depth = 0; depth < 5; ++depth) {
      int n = 0;
      for (Fracture* f : world->FindObjectsOfType<Fracture>()) {
        Vec3 normal = EulerDegrees(Vec3(float(n * 37 % 180), float(n * 71 % 360), 0)) * Vec3(1, 0, 0);
        f->Demolish(f->transform().position(), normal);
        ++n;
      }
      world->Step(0);  // the cut originals go
    }
    pieces = int(world->FindObjectsOfType<Fracture>().size());
    for (int i = 0; i < 12; ++i) {
      GameObject* ball = world->CreateObject("Meatball" + std::to_string(i));
      ball->tag = "Food";
      ball->transform().localPosition = Vec3(0.1f * std::cos(float(i)), 0.2f + 0.02f * float(i), 0.1f * std::sin(float(i)));
      ball->AddComponent<SphereCollider>()->radius = 0.022f;
      auto* rb = ball->AddComponent<Rigidbody>();
      rb->mass = 0.05f;
      rb->collisionDetectionMode = CollisionDetection::ContinuousDynamic;
    }
    spoon = world->CreateObject("Spoon");
    spoon->transform().localPosition = Vec3(0.1f, 0.03f, 0);
    auto* bowl = spoon->AddComponent<CapsuleCollider>();
    bowl->radius = 0.015f;
    bowl->height = 0.12f;
    spoon->AddComponent<Rigidbody>()->isKinematic = true;
    for (int i = 0; i < 150; ++i) world->physics().Step(World::kFixedStep);  // three seconds to settle
  }
  ~Pan() {
    world.reset();
    std::filesystem::remove_all(dir);
  }
  void Fixed(const std::string& name, const Vec3& at, const Vec3& size, float yaw) {
    GameObject* go = world->CreateObject(name);
    go->transform().localPosition = at;
    go->transform().localRotation = EulerDegrees(Vec3(0, yaw, 0));
    go->AddComponent<BoxCollider>()->size = size;
  }
};

void Run(benchmark::State& state, bool stir) {
  Log::SetSink(nullptr);
  Pan pan;
  float angle = 0;
  for (auto _ : state) {
    if (stir) {
      angle += 6.2831853f * World::kFixedStep;  // a turn a second
      pan.spoon->transform().localPosition = Vec3(0.1f * std::cos(angle), 0.03f, 0.1f * std::sin(angle));
    }
    auto start = std::chrono::steady_clock::now();
    pan.world->physics().Step(World::kFixedStep);
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.counters["bodies"] = double(pan.pieces + 12);
  int awake = 0;
  for (Rigidbody* rb : pan.world->FindObjectsOfType<Rigidbody>()) awake += !rb->IsSleeping() && !rb->isKinematic;
  state.counters["awake"] = double(awake);
}

void PanAtRest(benchmark::State& state) { Run(state, false); }
void PanStirred(benchmark::State& state) { Run(state, true); }
BENCHMARK(PanAtRest)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(PanStirred)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
