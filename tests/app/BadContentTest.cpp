// Broken content, one fault per row of a copy of the shipped content: the
// scene check names the file (and the object path and field), and the game
// reports the same fault and goes on or refuses to start; it never crashes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "LogFaults.h"
#include "TestWorld.h"
#include "app/Simulator.h"

namespace {

struct BadContent {
  const char* what;
  const char* file;      // under content/
  const char* from;      // text of the shipped file ...
  // Where a list gives way to another value, the old list moves under a spare key so that the file
  // still parses: "components": [ becomes "components": 5, "x": [ and the rest of the list follows
  // as before.
  const char* to;        // ... replaced by this
  const char* expected;  // part of the error, after the file's name
  // It has to be a level that reads the broken file, or the game would have nothing to report and
  // the last check would fail.
  int scene;             // the level played with the broken file
};

// A file that cannot be opened gives an empty text, which the test then meets as a row whose text
// is not found.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class BrokenShippedFile : public ::testing::TestWithParam<BadContent> {};

TEST_P(BrokenShippedFile, IsNamedByTheCheckAndNeverCrashesTheGame) {
  const BadContent& c = GetParam();
  test::TempDir content;
  test::CopyShippedContent(content);
  const std::string path = content.path + "/" + c.file;
  std::string text = ReadAll(path);
  // Only the first match is replaced, so a row's text must be long enough to hit the intended
  // place first.
  const size_t at = text.find(c.from);
  ASSERT_NE(at, std::string::npos) << c.what << ": the shipped " << c.file << " no longer holds " << c.from;
  text.replace(at, std::string(c.from).size(), c.to);
  content.Write(c.file, text);

  std::ostringstream out;
  EXPECT_NE(app::CheckScenes(content.path, out), 0) << c.what;
  // The fault must follow the full path of the copied file, so the same words reported about
  // another file do not count.
  EXPECT_NE(out.str().find(path + ": " + c.expected), std::string::npos) << c.what << "\n" << out.str();

  // Clears what the check above may have logged, so that the count at the end sees only lines from
  // the game's own run.
  engine::Log::ClearCaptured();
  app::AppConfig config;
  config.options.scene = c.scene;
  config.options.bot = "good";
  config.options.seconds = 60;
  config.options.contentDir = content.path;
  std::string error;
  // Both outcomes are accepted: a game that starts is played to its end, and a null one has
  // refused the content. Either way the fault must be in the log.
  if (auto game = app::App::Init(std::move(config), error)) {
    while (!game->Finished()) game->Frame(1.0f / 30);
  }
  EXPECT_GE(test::TestWorld::CountLog(path + ": " + c.expected), 1) << c.what << ": the game did not say so";
}

// 1e999 is too large for a double and is reported by its line in the file, while 1e300 fits a
// double but not a float, so it is reported by the field that takes it. The text in each row's
// first column becomes the case name, as in NumberBeyondADouble, and must stay unique once spaces
// and punctuation are dropped.
INSTANTIATE_TEST_SUITE_P(
    Shipped, BrokenShippedFile,
    ::testing::Values(
        BadContent{"number beyond a double", "templates/cooking/Carrot.json", "\"mass\": 0.2", "\"mass\": 1e999",
                   "a number out of range at line 35, column 12", 8},
        BadContent{"number beyond a float", "templates/cooking/Carrot.json", "\"mass\": 0.2", "\"mass\": 1e300",
                   "Carrot: Rigidbody.mass: expected a number", 8},
        BadContent{"negative number beyond a double in a sound recipe", "sounds.json", "\"freq\": 500",
                   "\"freq\": -1e999", "a number out of range at line 9", 1},
        BadContent{"scene name that is not a text", "scenes/Startup.json", "\"name\": \"Startup\"", "\"name\": 5",
                   "\"name\" must be a text", 0},
        BadContent{"level field of the wrong type", "levels/Level1.json", "\"tutorial\": true", "\"tutorial\": 5",
                   "tutorial: must be true or false", 1},
        BadContent{"colour that is not a colour, in a template a field names", "templates/cooking/CutEffect.json",
                   "\"color\": [", "\"color\": \"x\", \"x\": [", "CutEffect: ParticleEffect.color: expected a colour", 8},
        BadContent{"components that are not a list, in a template a template names", "templates/cooking/VegBit.json",
                   "\"components\": [", "\"components\": 5, \"x\": [", "VegBit: \"components\" must be a list", 8},
        BadContent{"hand pose of the wrong type in the meatball", "templates/cooking/Meatball.json",
                   "\"soketRotation\": [", "\"soketRotation\": 5, \"x\": [", "Meatball: TargetFood.soketRotation: expected [x, y, z]",
                   8},
        BadContent{"animation clip length beyond a double", "anims/streamer/AfterSwallow.json", "\"length\": 0.5",
                   "\"length\": 1e999", "a number out of range at line 3", 1},
        BadContent{"animation state speed beyond a float", "anims/Pan.controller.json",
                   "{\"name\": \"Idle\", \"clip\": \"anims/pan/Idle.json\"}",
                   "{\"name\": \"Idle\", \"clip\": \"anims/pan/Idle.json\", \"speed\": 1e300}", "states[0].speed", 8},
        BadContent{"a build with no scene", "build.json", "\"scenes\": [", "\"scenes\": [], \"x\": [",
                   "\"scenes\" lists no scene file", 1},
        BadContent{"nesting without end", "levels/Level1.json", "\"foods\": [",
                   "\"deep\": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
                   "]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]], "
                   "\"foods\": [",
                   "lists and objects nest deeper than 64 levels", 1}),
    [](const auto& info) { return test::CaseName(info.param.what); });

}  // namespace
