// Presses, drags and releases on an on-screen element, bound in a scene file.
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiInput.h"

using namespace engine;

namespace {

std::vector<std::string> g_calls;

class Stirrer : public Component {
 public:
  static constexpr const char* kClassName = "TestStirrer";
  static void Describe(ClassInfo<Stirrer>& c) {
    c.Call("Down", &Stirrer::Down).Call("Up", &Stirrer::Up).Call("Drag", &Stirrer::Drag).Call("LetGo", &Stirrer::LetGo);
  }
  void Down() { g_calls.push_back("down"); }
  void Up() { g_calls.push_back("up"); }
  void Drag() { g_calls.push_back("drag"); }
  void LetGo() { g_calls.push_back("end drag"); }
};

const char* kScene = R"({"name": "T", "objects": [
  {"name": "Cook", "components": [{"type": "TestStirrer"}]},
  {"name": "UI", "components": [{"type": "Canvas"}], "children": [
    {"name": "Mixer", "position": [270, 800, 0], "components": [
      {"type": "Image", "size": [200, 100]},
      {"type": "PointerEvents",
       "onPointerDown": [{"target": "Cook", "call": "TestStirrer.Down"}],
       "onPointerUp": [{"target": "Cook", "call": "TestStirrer.Up"}],
       "onDrag": [{"target": "Cook", "call": "TestStirrer.Drag"}],
       "onEndDrag": [{"target": "Cook", "call": "TestStirrer.LetGo"}]}]}]}
]})";

struct Case {
  const char* name;
  std::vector<Vec2> path;  // pointer positions: down at the first, held, up at the last
  std::vector<std::string> calls;
};

TEST(PointerEvents, PressDragAndRelease) {
  ComponentRegistry::Add<Stirrer>();
  test::TempDir dir;
  dir.Write("build.json", R"({"scenes": ["s.json"]})");
  dir.Write("s.json", kScene);
  const Case cases[] = {
      {"tap", {{270, 800}, {270, 800}}, {"down", "up"}},
      {"held still, no drag", {{270, 800}, {271, 801}, {271, 801}, {272, 800}}, {"down", "up"}},
      // The release frame handles the release only.
      {"drag: every move past the threshold", {{270, 800}, {280, 800}, {280, 800}, {300, 810}, {320, 810}},
       {"down", "drag", "drag", "up", "end drag"}},
      {"dragged off the element and released there", {{200, 790}, {200, 600}, {150, 500}, {100, 400}},
       {"down", "drag", "drag", "up", "end drag"}},
      {"pressed elsewhere", {{270, 500}, {270, 800}, {270, 800}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestWorld w(dir.path);
    ASSERT_TRUE(w.Load(0));
    g_calls.clear();
    for (size_t i = 0; i < c.path.size(); ++i) {
      PointerState s;
      s.position = c.path[i];
      s.down = i == 0;
      s.up = i + 1 == c.path.size();
      s.held = !s.up;
      w->Step(test::TestWorld::kDt, s);
    }
    EXPECT_EQ(g_calls, c.calls);
  }
  // The element takes the press, so nothing behind it is tapped.
  test::TestWorld w(dir.path);
  ASSERT_TRUE(w.Load(0));
  EXPECT_TRUE(UiInput::PointerDown(*w, {270, 800}));
  UiInput::PointerUp(*w, {270, 800});
  EXPECT_FALSE(UiInput::PointerDown(*w, {270, 500}));
  UiInput::PointerUp(*w, {270, 500});
}

}  // namespace
