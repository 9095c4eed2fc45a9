// Scene files: malformed ones are refused whole with a message naming the
// file, the object path and the field; the scene that was running stays.
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "app/Simulator.h"
#include "engine/ui/Button.h"

using namespace engine;

namespace {

// One row of the table below. The objects text is pasted unquoted into bad.json, so it must be a
// complete JSON value, but not necessarily a list: the last row passes a single object to have
// that refused.
struct BadScene {
  const char* what;
  const char* objects;   // the "objects" list of the scene
  const char* expected;  // part of the error message
};

// Holds no state of its own: each row runs as a separate test with its own directory and world, so
// one refused scene can't affect the next.
class MalformedScene : public ::testing::TestWithParam<BadScene> {};

TEST_P(MalformedScene, IsRefusedWithFileObjectAndField) {
  const BadScene& c = GetParam();
  test::TempDir dir;
  // The position in this list is the build index that Load takes: good.json is 0, bad.json is 1.
  dir.Write("build.json", R"({"scenes": ["good.json", "bad.json"]})");
  dir.Write("good.json", R"({"name": "Good", "objects": [{"name": "Keep"}]})");
  dir.Write("bad.json", std::string(R"({"name": "Bad", "objects": )") + c.objects + "}");
  test::TestWorld w(dir.path);
  // Stops here on failure, because the checks that the old scene survives mean nothing unless one
  // is running first.
  ASSERT_TRUE(w.Load(0));
  EXPECT_FALSE(w.Load(1)) << c.what;
  // Nothing half-loaded: the good scene is still the one running.
  EXPECT_EQ(w->ActiveBuildIndex(), 0);
  // The build index alone could stay 0 while the objects were already torn down, so an object of
  // the good scene is looked up too.
  EXPECT_NE(w->ActiveScene()->Find("Keep"), nullptr);
  bool found = false;
  // File name and problem must stand in the same log entry; two entries with one part each don't
  // count.
  for (const auto& l : Log::Captured())
    if (l.text.find("bad.json") != std::string::npos && l.text.find(c.expected) != std::string::npos) found = true;
  EXPECT_TRUE(found) << c.what << ": no error mentioning \"" << c.expected << "\"";

  // The checker finds the same problem and fails.
  std::ostringstream out;
  // The checker reads the directory itself, without the world above, and returns non-zero when a
  // scene has a problem. The text is compared as well, so that failing for some other reason
  // doesn't pass.
  EXPECT_NE(app::CheckScenes(dir.path, out), 0);
  EXPECT_NE(out.str().find(c.expected), std::string::npos) << out.str();
}

// Expected texts are matched as substrings, so a row may give just the part that matters, such as
// "AudioManager.clips[0]". Object paths join names with a slash from the top of the scene (B under
// A is "A/B"), and list entries count from 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedScene,
    ::testing::Values(
        BadScene{"unknown component", R"([{"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]}])",
                 "A/B: unknown component \"Nope\""},
        BadScene{"unknown field", R"([{"name": "A", "components": [{"type": "Timer", "speed": 2}]}])",
                 "A: Timer.speed: unknown field"},
        BadScene{"wrong type", R"([{"name": "A", "components": [{"type": "AudioManager", "delayBetweenClip": "x"}]}])",
                 "A: AudioManager.delayBetweenClip: expected a number"},
        BadScene{"path that names no object",
                 R"([{"name": "A", "components": [{"type": "UIController", "comments": "A/Missing"}]}])",
                 "A: UIController.comments: no object at path \"A/Missing\""},
        BadScene{"reference to an object without the component",
                 R"([{"name": "A", "components": [{"type": "UIController", "levelFailed": "A"}]}])",
                 "UIController.levelFailed: the object \"A\" has no Text"},
        BadScene{"binding to an unknown operation",
                 R"([{"name": "A", "components": [{"type": "Button", "onClick": [{"target": "A", "call": "GameManager.Fly"}]}]}])",
                 "Button.onClick[0]: GameManager has no operation \"Fly\""},
        BadScene{"unknown sound clip",
                 R"([{"name": "A", "components": [{"type": "AudioManager", "clips": ["no_such_sound"]}]}])",
                 "AudioManager.clips[0]"},
        BadScene{"object without a name", R"([{"components": []}])", "an object needs a \"name\""},
        BadScene{"not a list", R"({"name": "A"})", "a scene is"}));

TEST(SceneFile, BrokenJsonNamesTheLine) {
  test::TempDir dir;
  dir.Write("build.json", R"({"scenes": ["bad.json"]})");
  // The \n escapes are real line breaks, which put the doubled comma on the third line, the one
  // the message must name.
  dir.Write("bad.json", "{\"name\": \"Bad\",\n \"objects\": [\n {\"name\": \"A\",, }]}");
  test::TestWorld w(dir.path);
  EXPECT_FALSE(w.Load(0));
  EXPECT_GE(test::TestWorld::CountLog("bad.json: not valid JSON at line 3"), 1);
}

TEST(SceneFile, TemplatesAndBindingsResolveInsideTheirFile) {
  test::TempDir dir;
  dir.Write("build.json", R"({"scenes": ["s.json", "bad.json"]})");
  // The binding targets "Card", the template's own root name, yet both instances in s.json are
  // renamed. It can therefore resolve only within each copy, not by searching the scene for that
  // name.
  dir.Write("card.json", R"({"name": "Card", "components": [{"type": "UIController"}], "children": [
     {"name": "Press", "components": [{"type": "Button", "onClick": [{"target": "Card", "call": "UIController.ShowNextBtn"}]}]}]})");
  dir.Write("s.json", R"({"name": "S", "objects": [{"name": "Holder", "children": [
     {"template": "card.json", "name": "First", "position": [1, 2, 3]},
     {"template": "card.json", "name": "Second"}]}]})");
  // Object A exists but carries only a Button, so the path resolves and the refusal must come from
  // the missing UIController.
  dir.Write("bad.json", R"({"name": "S", "objects": [{"name": "A",
     "components": [{"type": "Button", "onClick": [{"target": "A", "call": "UIController.ShowNextBtn"}]}]}]})");
  test::TestWorld w(dir.path);
  ASSERT_TRUE(w.Load(0));
  GameObject* first = w->ActiveScene()->Find("Holder/First");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->transform().localPosition, Vec3(1, 2, 3));
  auto* press = first->transform().Find("Press")->gameObject().GetComponent<Button>();
  // Guards the [0] below, which would read past the end of an empty list.
  ASSERT_EQ(press->onClick.size(), 1u);
  EXPECT_EQ(press->onClick[0].target.Get(), first);  // its own instance, not the other copy
  // A copy made at run time gets its own objects too.
  std::string error;
  GameObject* third = w->Instantiate(w->content().LoadTemplate("card.json", error), nullptr);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->transform().Find("Press")->gameObject().GetComponent<Button>()->onClick[0].target.Get(), third);
  // A binding whose target lacks the class is refused when the file loads.
  EXPECT_FALSE(w.Load(1));
  EXPECT_GE(test::TestWorld::CountLog("bad.json: A: Button.onClick[0].target: the object \"A\" has no UIController"), 1);
}

TEST(SceneFile, ShippedScenesPassTheChecker) {
  std::ostringstream out;
  EXPECT_EQ(app::CheckScenes(test::ShippedContent(), out), 0) << out.str();
  // Looks at the printed text too, so an error that is reported but not counted in the return
  // value still fails the test.
  EXPECT_EQ(out.str().find("error:"), std::string::npos) << out.str();
}

}  // namespace
