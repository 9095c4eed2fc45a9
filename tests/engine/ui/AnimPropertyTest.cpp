// What each animated property writes, resolved once by name: a table of
// properties, the object that takes them, and what a key of the clip does.
#include <gtest/gtest.h>

#include <functional>

#include "TestWorld.h"
#include "engine/ui/AnimProperty.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

using namespace engine;

namespace {

TEST(AnimProperty, EachPropertyWritesWhatTakesIt) {
  test::TestWorld w;
  GameObject* go = w->CreateObject("Card");
  auto* image = go->AddComponent<Image>();
  auto* text = go->AddComponent<Text>();
  auto* group = go->AddComponent<CanvasGroup>();
  GameObject* label = w->CreateObject("Label");
  auto* onlyText = label->AddComponent<Text>();

  struct Case {
    const char* property;
    GameObject* target;
    Vec4 value;
    std::function<bool()> written;
  };
  const Case cases[] = {
      {"localPosition", go, {1, 2, 3, 0}, [&] { return go->transform().localPosition == Vec3(1, 2, 3); }},
      {"localScale", go, {2, 2, 2, 0}, [&] { return go->transform().localScale == Vec3(2); }},
      {"alpha", go, {0.25f, 0, 0, 0}, [&] { return group->alpha == 0.25f; }},
      {"fillAmount", go, {0.5f, 0, 0, 0}, [&] { return image->fillAmount == 0.5f; }},
      // The picture takes the colour before the words on the same object.
      {"color", go, {1, 0, 0, 1}, [&] { return image->color == Vec4(1, 0, 0, 1) && text->color == Vec4(1); }},
      {"color", label, {0, 1, 0, 1}, [&] { return onlyText->color == Vec4(0, 1, 0, 1); }},
      {"active", label, {0, 0, 0, 0}, [&] { return !label->activeSelf(); }},
  };
  for (const Case& c : cases) {
    const AnimProperty* p = AnimProperty::Find(c.property);
    ASSERT_NE(p, nullptr) << c.property;
    p->Apply(*c.target, c.value);
    EXPECT_TRUE(c.written()) << c.property << " on " << c.target->name;
  }
  EXPECT_EQ(AnimProperty::Find("sprite"), nullptr) << "only the animated properties are found";
}

// On/off properties switch at their keys; the others blend between them.
TEST(AnimProperty, OnOffPropertiesSwitchAtTheKeys) {
  AnimTrack track;
  track.times = {0, 1};
  track.values = {Vec4(0), Vec4(1)};
  for (const char* name : {"active", "enabled", "alpha", "localPosition"}) {
    const AnimProperty* p = AnimProperty::Find(name);
    ASSERT_NE(p, nullptr) << name;
    const float mid = SampleTrack(track, 0.5f, p->stepped).x;
    EXPECT_EQ(mid, p->stepped ? 0.0f : 0.5f) << name;
    EXPECT_EQ(SampleTrack(track, 1.5f, p->stepped).x, 1.0f) << name << " after the last key";
  }
}

}  // namespace
