// The cost of one physics step of the cooking pan: the pieces of three
// ingredients cut by the fracture kit (96 fragments) and twelve meatballs,
// lying in the pan, then stirred by a spoon that keeps them moving.
// Each benchmark reports the median of its repetitions.
// `bench_physics --write-pile FILE` writes the pan as it is built (every
// shape in world space, with its body's kind and mass) for the Bullet
// anchor, bench/anchors/bullet_pan.cpp, and quits.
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
  }
  // Three seconds to settle; notes when the last body fell asleep.
  void Settle() {
    for (int i = 0; i < 150; ++i) {
      world->Service<engine::Physics>().Step(World::kFixedStep);
      if (secondsToSleep < 0 && Awake() == 0) secondsToSleep = float(i + 1) * World::kFixedStep;
    }
  }
  int Awake() const {
    int awake = 0;
    for (Rigidbody* rb : world->FindObjectsOfType<Rigidbody>()) awake += !rb->IsSleeping() && !rb->isKinematic;
    return awake;
  }
  float secondsToSleep = -1;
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
  pan.Settle();
  const int awakeAfterSettling = pan.Awake();
  float angle = 0;
  pan.world->Service<engine::Physics>().MeasureStages(true);
  Physics::StageTimes total;
  for (auto _ : state) {
    if (stir) {
      angle += 6.2831853f * World::kFixedStep;  // a turn a second
      pan.spoon->transform().localPosition = Vec3(0.1f * std::cos(angle), 0.03f, 0.1f * std::sin(angle));
    }
    auto start = std::chrono::steady_clock::now();
    pan.world->Service<engine::Physics>().Step(World::kFixedStep);
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    const Physics::StageTimes& t = pan.world->Service<engine::Physics>().lastStageTimes();
    total.gather += t.gather;
    total.pairs += t.pairs;
    total.solve += t.solve;
    total.integrate += t.integrate;
    total.events += t.events;
  }
  // Microseconds a step in each stage: gathering bodies and shapes, finding
  // the pairs, solving the contacts, moving the bodies, the callbacks.
  const double steps = double(std::max<benchmark::IterationCount>(state.iterations(), 1)) / 1e6;
  state.counters["gather_us"] = total.gather / steps;
  state.counters["pairs_us"] = total.pairs / steps;
  state.counters["solve_us"] = total.solve / steps;
  state.counters["integrate_us"] = total.integrate / steps;
  state.counters["events_us"] = total.events / steps;
  state.counters["bodies"] = double(pan.pieces + 12);
  state.counters["awake"] = double(stir ? pan.Awake() : awakeAfterSettling);
  state.counters["asleep_after_s"] = pan.secondsToSleep;
}

void PanAtRest(benchmark::State& state) { Run(state, false); }
void PanStirred(benchmark::State& state) { Run(state, true); }
BENCHMARK(PanAtRest)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(PanStirred)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// One line a collider: kind, body (static, dynamic, kinematic), mass, centre,
// rotation (w x y z), half extents, radius, half core length, continuous.
bool WritePile(const char* path) {
  Pan pan;
  std::ofstream out(path);
  for (Collider* c : pan.world->Service<engine::Physics>().colliders()) {
    Shape s = c->WorldShape();
    Rigidbody* rb = c->attachedRigidbody();
    const char* kind = s.kind == Shape::Kind::Box ? "box" : s.kind == Shape::Kind::Sphere ? "sphere" : "capsule";
    const char* body = !rb ? "static" : rb->isKinematic ? "kinematic" : "dynamic";
    Quat q = glm::quat_cast(s.axes);
    out << kind << ' ' << body << ' ' << (rb ? rb->mass : 0.0f) << ' ' << s.center.x << ' ' << s.center.y << ' '
        << s.center.z << ' ' << q.w << ' ' << q.x << ' ' << q.y << ' ' << q.z << ' ' << s.half.x << ' ' << s.half.y
        << ' ' << s.half.z << ' ' << s.radius << ' ' << s.halfSegment << ' '
        << int(rb && rb->collisionDetectionMode != CollisionDetection::Discrete) << '\n';
  }
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--write-pile") {
    Log::SetSink(nullptr);
    return WritePile(argv[2]) ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
