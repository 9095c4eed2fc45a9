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

// Where elements overlap, the press goes to the one drawn on top: the higher
// canvas order, and on one canvas the element made later, whether it is a
// button or an element with pointer events; an element that takes no
// presses now, or lies under a group that blocks them, is passed over, and
// so is one shrunk to nothing.
TEST(PointerEvents, ThePressGoesToTheElementOnTop) {
  test::TempDir dir;
  dir.Write("build.json", R"({"scenes": ["s.json"]})");
  dir.Write("s.json", R"({"name": "T", "objects": [
    {"name": "Low", "components": [{"type": "Canvas"}], "children": [
      {"name": "Mixer", "position": [270, 500, 0], "components": [{"type": "PointerEvents", "size": [300, 300]}]},
      {"name": "Start", "position": [270, 500, 0], "components": [{"type": "Button", "size": [100, 100]}]},
      {"name": "Drag", "position": [270, 560, 0], "components": [{"type": "PointerEvents", "size": [100, 60]}]},
      {"name": "Off", "position": [270, 420, 0], "components": [{"type": "Button", "size": [100, 60], "interactable": false}]}]},
    {"name": "High", "components": [{"type": "Canvas", "sortingOrder": 5}], "children": [
      {"name": "Locked", "components": [{"type": "CanvasGroup", "interactable": false}], "children": [
        {"name": "Pause", "position": [150, 500, 0], "components": [{"type": "Button", "size": [80, 80]}]}]},
      {"name": "Close", "position": [400, 500, 0], "components": [{"type": "Button", "size": [80, 80]}]},
      {"name": "Next", "position": [270, 760, 0], "scale": [0, 0, 1], "components": [{"type": "Button", "size": [260, 86]}]}]}
  ]})");
  test::TestWorld w(dir.path);
  ASSERT_TRUE(w.Load(0));
  struct Case {
    Vec2 at;
    const char* top;  // the object that takes the press, or nothing
  };
  const Case cases[] = {
      {{270, 500}, "Start"},   // a button over the larger element made before it
      {{270, 545}, "Drag"},    // an element with pointer events made after the button
      {{270, 420}, "Mixer"},   // the button over it takes no presses
      {{150, 500}, "Mixer"},   // the higher canvas's button is locked by its group
      {{400, 500}, "Close"},   // the higher canvas over the lower one
      {{270, 900}, nullptr},
      {{270, 760}, nullptr},   // a button not yet grown in from nothing, even at its very centre
  };
  for (const Case& c : cases) {
    Component* top = UiInput::PressableAt(*w, c.at);
    EXPECT_EQ(top ? top->gameObject().name : std::string("nothing"), c.top ? c.top : "nothing")
        << "at " << c.at.x << "," << c.at.y;
  }
}

}  // namespace
