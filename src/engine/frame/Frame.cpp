#include "engine/frame/Frame.h"

#include "engine/audio/HeadlessAudioDevice.h"
#include "engine/core/ClassInfo.h"
#include "engine/core/Log.h"
#include "engine/kits/AdsKit.h"
#include "engine/kits/VirtualCamera.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenService.h"
#include "engine/ui/UiInput.h"
#include "engine/render/Picking.h"

namespace engine {

namespace {

// A press that no on-screen control took: the collider under the pointer,
// seen through the main camera, gets the tap (every behaviour of its object).
void TapCollider(World& world, const Vec2& screenPoint) {
  Camera* camera = Camera::Main(world);
  if (!camera) return;
  RaycastHit hit;
  if (!PickAt(world, screenPoint, hit, camera->farClip)) return;
  std::vector<Component*> behaviours;
  for (auto& c : hit.collider->gameObject().components()) behaviours.push_back(c.get());
  for (Component* c : behaviours)
    if (c->isActiveAndEnabled() && !c->IsDestroying()) c->OnMouseDown();
}

// A press goes first to the advert overlay, then to the topmost on-screen
// button, then to the collider under it.
void HandlePointer(World& world) {
  const PointerState& pointer = world.pointer();
  if (pointer.down) {
    if (world.Service<AdsKit>().interstitialShowing()) {
      world.Service<AdsKit>().Tap();
      return;
    }
    if (UiInput::PointerDown(world, pointer.position)) return;
    TapCollider(world, pointer.position);
  }
  if (pointer.up) UiInput::PointerUp(world, pointer.position);
}

}  // namespace

std::unique_ptr<World> MakeWorld(WorldConfig config, std::unique_ptr<AudioDevice> audioDevice) {
  const std::string analytics = config.dataDir.empty() ? "" : config.dataDir + "/analytics.jsonl";
  auto made = std::make_unique<World>(std::move(config));
  World& world = *made;

  // The services, kept by the world: they end after its objects.
  AdsKit& ads = world.Keep(std::make_unique<AdsKit>(analytics, &world.platform()));
  TweenService& tweens = world.Keep(std::make_unique<TweenService>());
  tweens.SetWarningHandler([](const std::string& w) { Log::Warning(w); });
  AudioDevice& audio = world.Keep(audioDevice ? std::move(audioDevice) : std::make_unique<HeadlessAudioDevice>());
  world.content().SetSynthesizeSamples(audio.IsAudible());
  Physics& physics = world.Keep(std::make_unique<Physics>());
  world.Provide(tweens);
  world.Provide(audio);
  world.Provide(ads);
  world.Provide(physics);
  world.Provide(world.Keep(std::make_unique<CameraRigs>()));

  // The frame, in this order, on every target (the world has already taken
  // the backend's pointer and moved game time on by the frame's delta):
  // 1. the services that follow game time;
  world.AddFrameStep("time", [&world, &ads, &audio](float dt) {
    ads.Update(world.time(), dt);
    audio.Update(dt);
    world.content().RenderPendingClip();  // a sound a frame, ahead of its first play
  });
  // 2. fixed steps of 0.02 s as game time calls for: Start of new
  //    components, FixedUpdate, the physics step with its contact and
  //    trigger callbacks;
  world.AddFrameStep("fixed steps", [&world, &physics](float) {
    if (Camera* eye = Camera::Main(world)) physics.SetEye(eye->transform().position());
    else physics.ClearEye();
    while (world.NextFixedStep()) {
      world.RunStarts();
      world.RunPhase(kFixedUpdatePhase);
      physics.Step(World::kFixedStep);
    }
  });
  // 3. pointer presses: the advert overlay, on-screen buttons, then taps on colliders;
  world.AddFrameStep("pointer", [&world](float) { HandlePointer(world); });
  // 4. Start of new components, then Update;
  world.AddFrameStep("update", [&world](float) {
    world.RunStarts();
    world.RunPhase(kUpdatePhase);
  });
  // 5. scheduled calls by name that fell due, then timed routines that fell due;
  world.AddFrameStep("calls and routines", [&world](float) {
    world.RunInvokes();
    world.RunRoutines();
  });
  // 6. tweens;
  world.AddFrameStep("tweens", [&tweens](float dt) { tweens.Update(dt); });
  // 7. clip players and animators (clip events, the IK pass);
  world.AddFrameStep("animation", [&world](float) { world.RunPhase(kAnimationPhase); });
  // 8. LateUpdate;
  world.AddFrameStep("late update", [&world](float) { world.RunPhase(kLateUpdatePhase); });
  // 9. destructions, then the scene change asked for during the frame.
  world.AddFrameStep("end of frame", [&world](float) { world.EndFrame(); });
  // Rendering, where there is any, follows: the backend draws the world.
  return made;
}

}  // namespace engine
