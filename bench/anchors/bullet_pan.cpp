// The floor for the physics step: Bullet 3.24 (Debian's libbullet-dev) on
// the pan that bench_physics builds, read from the pile file it writes
// (`bench_physics --write-pile FILE`): the same shapes, poses and masses,
// the same fixed step and 20 solver iterations, the same spoon stirring.
// Bullet's default collision margin (4 cm) is larger than the small pieces,
// so every shape gets a margin of 1 mm. Usage: bullet_pan PILE [benchmark flags].
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr float kStep = 0.02f;
constexpr float kMargin = 0.001f;
std::string g_pileFile;

// One line of the pile; `half` shapes only boxes, `radius` spheres and capsules, and `halfSegment`
// only capsules.
struct Piece {
  std::string kind, body;
  float mass = 0;
  btVector3 center, half;
  btQuaternion rotation;
  float radius = 0, halfSegment = 0;
  bool continuous = false;
};

// A line that lacks a field or has a malformed one is skipped whole. A file that can't be opened
// gives an empty list, which Run reports as an error.
std::vector<Piece> ReadPile(const std::string& path) {
  std::ifstream in(path);
  std::vector<Piece> pile;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    Piece p;
    float cx, cy, cz, qw, qx, qy, qz, hx, hy, hz;
    int continuous = 0;
    if (!(s >> p.kind >> p.body >> p.mass >> cx >> cy >> cz >> qw >> qx >> qy >> qz >> hx >> hy >> hz >> p.radius >>
          p.halfSegment >> continuous))
      continue;
    p.center = btVector3(cx, cy, cz);
    // The file puts w first, while btQuaternion takes it last.
    p.rotation = btQuaternion(qx, qy, qz, qw);
    p.half = btVector3(hx, hy, hz);
    p.continuous = continuous != 0;
    pile.push_back(p);
  }
  return pile;
}

// Member order matters: the world points at the four objects declared above it, and bodies,
// declared after shapes and motions, are freed before what they point at.
struct Pan {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btDefaultMotionState>> motions;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  btRigidBody* spoon = nullptr;
  int dynamicCount = 0;

  explicit Pan(const std::vector<Piece>& pile) {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.getSolverInfo().m_numIterations = 20;
    for (const Piece& p : pile) {
      std::unique_ptr<btCollisionShape> shape;
      // Bullet's capsule height is the distance between the cap centres: radius 0.015 and
      // halfSegment 0.045 give 0.09, or 0.12 from end to end.
      if (p.kind == "box") shape = std::make_unique<btBoxShape>(p.half);
      else if (p.kind == "sphere") shape = std::make_unique<btSphereShape>(p.radius);
      else shape = std::make_unique<btCapsuleShape>(p.radius, 2 * p.halfSegment);
      shape->setMargin(kMargin);
      const bool dynamic = p.body == "dynamic";
      btVector3 inertia(0, 0, 0);
      if (dynamic) shape->calculateLocalInertia(p.mass, inertia);
      auto motion = std::make_unique<btDefaultMotionState>(btTransform(p.rotation, p.center));
      // Zero mass makes Bullet treat a body as immovable, so static and kinematic pieces get it
      // whatever mass the file holds.
      btRigidBody::btRigidBodyConstructionInfo info(dynamic ? p.mass : 0, motion.get(), shape.get(), inertia);
      info.m_friction = 0.6f;
      info.m_restitution = 0;
      info.m_angularDamping = 0.05f;
      auto body = std::make_unique<btRigidBody>(info);
      // Set before the body joins the world, which sorts bodies by these flags. With deactivation
      // off, the world goes on reading the spoon's pose from its motion state.
      if (p.body == "kinematic") {
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        body->setActivationState(DISABLE_DEACTIVATION);
        spoon = body.get();
      }
      if (dynamic) {
        ++dynamicCount;
        if (p.continuous) {
          // Half extents 0.04, 0.03, 0.04 give 0.03: sweeping starts once a step moves the piece
          // further than that, with a sphere of radius 0.015.
          const float smallest = p.kind == "box" ? std::min({p.half.x(), p.half.y(), p.half.z()}) : p.radius;
          body->setCcdMotionThreshold(smallest);
          body->setCcdSweptSphereRadius(0.5f * smallest);
        }
      }
      world.addRigidBody(body.get());
      shapes.push_back(std::move(shape));
      motions.push_back(std::move(motion));
      bodies.push_back(std::move(body));
    }
  }
  // Members are destroyed after this body runs, bodies before the world, so the world must let go
  // of them first.
  ~Pan() {
    for (auto& b : bodies) world.removeRigidBody(b.get());
  }
  // Only the motion state changes here; the body follows at the next stepSimulation.
  void MoveSpoon(float angle) {
    if (!spoon) return;
    btTransform t;
    t.setIdentity();
    t.setOrigin(btVector3(0.1f * std::cos(angle), 0.03f, 0.1f * std::sin(angle)));
    spoon->getMotionState()->setWorldTransform(t);
  }
  // Zero inverse mass leaves out the spoon, which never sleeps and would keep the count above
  // zero.
  int Awake() const {
    int n = 0;
    for (const auto& b : bodies)
      if (b->getInvMass() > 0 && b->isActive()) ++n;
    return n;
  }
};

void Run(benchmark::State& state, bool stir) {
  std::vector<Piece> pile = ReadPile(g_pileFile);
  if (pile.empty()) {
    state.SkipWithError(("no pile in " + g_pileFile).c_str());
    return;
  }
  Pan pan(pile);
  pan.MoveSpoon(0);
  int stepsToSleep = -1;
  for (int i = 0; i < 150; ++i) {  // three seconds to settle, as bench_physics
    // With zero substeps allowed, Bullet takes exactly one step of the given length, with no
    // accumulator or interpolation.
    pan.world.stepSimulation(kStep, 0, kStep);
    // Keeps the first step at which everything slept: i = 99 gives 100 steps, reported as 2 s; -1
    // means it never happened.
    if (stepsToSleep < 0 && pan.Awake() == 0) stepsToSleep = i + 1;
  }
  const int awakeAfterSettling = pan.Awake();
  float angle = 0;
  for (auto _ : state) {
    if (stir) {
      // About 0.126 radians a step, so 50 steps make a turn.
      angle += 6.2831853f * kStep;  // a turn a second
      pan.MoveSpoon(angle);
    }
    auto start = std::chrono::steady_clock::now();
    pan.world.stepSimulation(kStep, 0, kStep);
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.counters["bodies"] = pan.dynamicCount;
  // At rest the count dates from before the timed loop; stirred, from after it.
  state.counters["awake"] = stir ? pan.Awake() : awakeAfterSettling;
  state.counters["asleep_after_s"] = stepsToSleep < 0 ? -1 : stepsToSleep * kStep;
}

void BulletPanAtRest(benchmark::State& state) { Run(state, false); }
void BulletPanStirred(benchmark::State& state) { Run(state, true); }
BENCHMARK(BulletPanAtRest)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BulletPanStirred)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: bullet_pan PILE [benchmark flags] (bench_physics --write-pile PILE writes one)\n");
    return 2;
  }
  g_pileFile = argv[1];
  // Drops PILE before the library parses flags: {prog, PILE, flag} becomes {prog, flag}, and argc
  // goes from 3 to 2.
  argv[1] = argv[0];
  ++argv;
  --argc;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
