// The camera rig and the bottom-origin conventions of the drag tools.
#include <gtest/gtest.h>

#include "../physics/PhysicsWorld.h"
#include "engine/kits/VirtualCamera.h"
#include "engine/render/Camera.h"

using namespace engine;

namespace {

TEST(CameraRig, TheMainCameraTakesThePoseOfTheFollowingRig) {
  test::PhysicsWorld p;
  GameObject* camObj = p.Object("Main Camera", {0, 1, -2});
  camObj->tag = "MainCamera";
  Camera* cam = camObj->AddComponent<Camera>();
  GameObject* shelf = p.Object("Shelf", {2, 1.5f, 0}, {10, 90, 0});
  GameObject* pan = p.Object("Pan", {-1, 1.2f, 0.5f}, {40, 0, 0});
  GameObject* rigObj = p.Object("Rig", {0, 1, -2});
  auto* rig = rigObj->AddComponent<VirtualCamera>();
  rig->follow = Ref<Transform>(&shelf->transform());
  rig->smoothing = 0.25f;
  auto& w = p.world();
  // It closes the gap smoothly: about 63 % after the smoothing time, nearly all after four.
  for (int i = 0; i < 15; ++i) w.Step(1.0f / 60);
  float gap0 = glm::length(Vec3(2, 1.5f, 0) - Vec3(0, 1, -2));
  float gap = glm::length(shelf->transform().position() - cam->transform().position());
  EXPECT_NEAR(gap / gap0, std::exp(-1.0f), 0.02f);
  for (int i = 0; i < 45; ++i) w.Step(1.0f / 60);
  EXPECT_LT(glm::length(shelf->transform().position() - cam->transform().position()), gap0 * 0.03f);
  EXPECT_EQ(cam->transform().position(), rigObj->transform().position());
  EXPECT_EQ(cam->transform().rotation(), rigObj->transform().rotation());

  // Disabled, the rig leaves the camera where it is while its own transform moves.
  rig->SetEnabled(false);
  Vec3 held = cam->transform().position();
  rigObj->transform().SetPosition(pan->transform().position());
  w.Step(1.0f / 60);
  EXPECT_EQ(cam->transform().position(), held);
  // Enabled again with a new target and no smoothing, it snaps there.
  rig->follow = Ref<Transform>(&pan->transform());
  rig->smoothing = 0;
  rig->SetEnabled(true);
  w.Step(1.0f / 60);
  EXPECT_NEAR(glm::length(cam->transform().position() - pan->transform().position()), 0, 1e-5f);
  // Without a target the rig keeps its own pose, which may be moved.
  rig->follow.Reset();
  rigObj->transform().SetPosition(Vec3(5, 5, 5));
  w.Step(1.0f / 60);
  EXPECT_EQ(cam->transform().position(), Vec3(5, 5, 5));
  // The rig of the higher priority leads.
  GameObject* other = p.Object("Other", {9, 9, 9});
  other->AddComponent<VirtualCamera>()->priority = 1;
  w.Step(1.0f / 60);
  EXPECT_EQ(cam->transform().position(), Vec3(9, 9, 9));
}

// The drag tools' limits are written from the bottom edge; the engine's
// viewport and screen points start at the top.
TEST(CameraRig, BottomOriginConversionsGoBothWays) {
  struct Row {
    float fromTop, fromBottom;
  } viewport[] = {{0, 1}, {1, 0}, {0.25f, 0.75f}, {0.5f, 0.5f}};
  for (const auto& r : viewport) {
    EXPECT_FLOAT_EQ(Camera::ViewportYFromBottom(r.fromTop), r.fromBottom);
    EXPECT_FLOAT_EQ(Camera::ViewportYFromBottom(r.fromBottom), r.fromTop);
  }
  // A dead zone of 120 px from the bottom is the band below y 840 in engine pixels.
  EXPECT_FLOAT_EQ(Camera::ScreenYFromBottom(840), 120);
  EXPECT_FLOAT_EQ(Camera::ScreenYFromBottom(120), 840);
  // A point a camera sees near the bottom of the view has a small bottom-origin y.
  test::PhysicsWorld p;
  GameObject* camObj = p.Object("Cam", {0, 0, 0});
  Camera* cam = camObj->AddComponent<Camera>();
  Vec3 low = cam->ViewportToWorldPoint(Vec3(0.5f, 0.9f, 2));  // engine viewport: 0.9 is near the bottom
  EXPECT_LT(low.y, 0);
  EXPECT_NEAR(Camera::ViewportYFromBottom(cam->WorldToViewportPoint(low).y), 0.1f, 1e-5f);
}

}  // namespace
