// World poses are kept between reads; whatever changes (a local field
// written directly, a parent moved, a new parent) the answer is the one a
// fresh walk up the parents gives, bit for bit.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "TestWorld.h"

using namespace engine;

namespace {

// The world pose worked out afresh from the local values up the parents.
Mat4 FreshMatrix(const Transform& t) {
  Mat4 m = glm::translate(Mat4(1), t.localPosition) * glm::mat4_cast(t.localRotation) * glm::scale(Mat4(1), t.localScale);
  return t.parent() ? FreshMatrix(*t.parent()) * m : m;
}
Quat FreshRotation(const Transform& t) {
  return t.parent() ? FreshRotation(*t.parent()) * t.localRotation : t.localRotation;
}

template <class V>
bool SameBits(const V& a, const V& b) {
  return std::memcmp(&a, &b, sizeof(V)) == 0;
}

TEST(TransformPose, AlwaysTheFreshAnswerBitForBit) {
  test::TestWorld w;
  GameObject* root = w->CreateObject("Root");
  GameObject* arm = w->CreateObject("Arm", &root->transform());
  GameObject* hand = w->CreateObject("Hand", &arm->transform());
  GameObject* other = w->CreateObject("Other");
  root->transform().localPosition = Vec3(1, 2, 3);
  arm->transform().localRotation = EulerDegrees(Vec3(10, 20, 30));
  hand->transform().localPosition = Vec3(0, -0.3f, 0.1f);
  hand->transform().localScale = Vec3(2, 2, 2);
  other->transform().localRotation = EulerDegrees(Vec3(0, 90, 0));

  const Vec3 probe(0.25f, -1, 4);
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"as built", [] {}},
      {"the root's field written", [&] { root->transform().localPosition.x += 0.5f; }},
      {"a middle rotation written", [&] { arm->transform().localRotation = EulerDegrees(Vec3(-5, 60, 2)); }},
      {"the hand's own scale", [&] { hand->transform().localScale.y = 0.5f; }},
      {"zero of the other sign", [&] { root->transform().localPosition = Vec3(-0.0f, 2, 3); }},
      {"a new parent", [&] { arm->transform().SetParent(&other->transform()); }},
      {"the new parent moved", [&] { other->transform().SetPosition(Vec3(4, 0, -1)); }},
      {"set in world space", [&] { hand->transform().SetPosition(Vec3(0.5f, 0.5f, 0.5f)); }},
      {"back to the root, the world pose kept", [&] { arm->transform().SetParent(&root->transform(), true); }},
  };
  for (const Step& s : steps) {
    s.change();
    for (GameObject* g : {root, arm, hand, other}) {
      const Transform& t = g->transform();
      const Mat4 fresh = FreshMatrix(t);
      // Read twice: once to work it out, once from what was kept.
      for (int read = 0; read < 2; ++read) {
        EXPECT_TRUE(SameBits(t.localToWorldMatrix(), fresh)) << s.what << ": " << g->name;
        EXPECT_TRUE(SameBits(t.rotation(), FreshRotation(t))) << s.what << ": " << g->name;
        EXPECT_TRUE(SameBits(t.InverseTransformPoint(probe), Vec3(glm::inverse(fresh) * Vec4(probe, 1))))
            << s.what << ": " << g->name;
      }
    }
  }
  EXPECT_NEAR(glm::length(hand->transform().position() - Vec3(0.5f, 0.5f, 0.5f)), 0, 1e-5f);
}

}  // namespace
