// Level files: what the checker and the loader say of a wrong one, and that
// a level changed in its file changes the scene the engine loads.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "TestWorld.h"
#include "app/Simulator.h"
#include "game/core/TargetFood.h"
#include "game/eater/PlayerControllerV2.h"

namespace {

// Feeds wrong level files, parts and catalogues to the scene checker and the loader, and looks in
// their output for the file, the field and the reason. Two tables hold the cases: one replaces a
// whole level file, the other changes a single field in a shipped part or catalogue. Cases work on
// their own temporary copy of the shipped content, with a build list cut down to the start-up
// scene and one level. The last two tests load through the engine instead, one for a refused level
// and one for the values a good level gives its scene.
struct BadLevel {
  const char* level;  // the shipped level file the case replaces
  const char* text;
  const char* field;  // what the error names after the file
  const char* says;
};

// Each row's text is the entire level file. The second row, for example, must give an error
// containing "levels/Level1.json: kind: " and, as its reason, the list of the three kinds.
const BadLevel kBadLevels[] = {
    {"Level1", R"({"kind": "eating", "wanted": 3, "foods": [], "colour": 3})", "colour", "unknown field"},
    {"Level1", R"({"kind": "snacking"})", "kind", "must be \"eating\", \"bonus\" or \"cooking\""},
    {"Level1", R"({"kind": "eating", "wanted": 3, "foods": [{"food": "Burger", "at": [0, 0]}, {"food": "Kebab", "at": [0.2, 0]}]})",
     "foods[1].food", "there is no food \"Kebab\""},
    {"Level1", R"({"kind": "eating", "streamer": "PlayerControllerV9", "wanted": 3, "foods": []})", "streamer",
     "templates/parts/streamers/PlayerControllerV9.json\" does not exist"},
    {"Level1", R"({"kind": "eating", "wanted": 3, "foods": [], "parts": {"Studio": "templates/parts/Attic.json"}})",
     "parts.Studio", "the part \"templates/parts/Attic.json\" does not exist"},
    {"Level1", R"({"kind": "eating", "wanted": 3, "foods": [], "parts": {"Garden": "templates/parts/Studio.json"}})",
     "parts.Garden", "has no such part"},
    {"Level1", R"({"kind": "eating", "foods": [{"food": "Burger", "at": [0, 0]}]})", "wanted", "missing"},
    {"Level1", R"({"kind": "eating", "streamer": "PlayerController", "wanted": 2, "foods": []})", "wanted",
     "PlayerController eats every food on the table"},
    {"Level1", R"({"kind": "eating", "wanted": 3, "foods": [{"food": "Pizza", "at": [0, -0.15]}]})", "foods[0].at",
     "over the front edge"},
    {"Level1", R"({"kind": "eating", "wanted": 3, "foods": [{"food": "Pizza", "at": [0, 0.25]}]})", "foods[0].at",
     "half on the cloth"},
    {"Level1", R"({"kind": "eating", "wanted": 3, "foods": [{"food": "Pizza", "at": [0.7, 0]}]})", "foods[0].at",
     "off the side of the table"},
    {"Level1", R"({"kind": "eating", "wanted": 3, "foods": [], "finalBar": {"value": 30, "unlock": "Kebab"}})",
     "finalBar.unlock", "there is no food \"Kebab\""},
    {"Level1", R"({"kind": "eating", "wanted": 3, "foods": [], "shelf": ["Tomato"]})", "shelf",
     "a level of kind \"eating\" has no \"shelf\""},
    {"Bonus1", R"({"kind": "bonus", "wanted": 3, "foods": [], "panel": ["Burger", "Kebab"]})", "panel[1]",
     "there is no food \"Kebab\""},
    {"Bonus1", R"({"kind": "bonus", "wanted": 3, "foods": [], "panel": ["Burger", "Pizza", "Taco", "Cake", "Fries"]})",
     "panel", "room for 4 buttons"},
    {"Cooking1", R"({"kind": "cooking", "wanted": 6, "shelf": ["Tomato", "Carrot", "Turnip"]})", "shelf[2]",
     "there is no ingredient \"Turnip\""},
    {"Cooking1", R"({"kind": "cooking", "wanted": 6, "shelf": ["Tomato", "Carrot", "Tomato", "Cheese"]})", "shelf[2]",
     "\"Tomato\" is on the shelf twice"},
    {"Cooking1", R"({"kind": "cooking", "wanted": 6, "shelf": ["Tomato", "Carrot"]})", "shelf", "holds from 3 to 6"},
    {"Cooking1", R"({"kind": "cooking", "wanted": 6, "shelf": ["Tomato", "Carrot", "Cheese"], "chatWants": ["Potato"]})",
     "chatWants", "\"Potato\" is not on the shelf"},
    // Numbers past the range of an int once wrapped round into it (4294967346 was 50).
    {"Level1", R"({"kind": "eating", "wanted": 3, "foods": [], "finalBar": {"value": 4294967346}})", "finalBar.value",
     "must be a whole number from 0 to 100"},
    {"Bonus1", R"({"kind": "bonus", "wanted": 3, "foods": [], "panel": ["Burger"], "quota": [{"food": "Burger", "count": 4294967296}]})",
     "quota[0]", "a whole number from 0 to 1000"},
};

// A part or the food catalogue with a field of the wrong shape: the level
// that uses it is refused with an error naming that file, where the
// composer once threw or read past a list.
struct BrokenPart {
  const char* level;    // a shipped level that composes the file
  const char* file;     // the shipped file, one field of it replaced
  // A JSON pointer, with list places counted from 0: "/objects/0/children" is the "children" field
  // of the first object. Assigning through it creates an object key that is not there, so a
  // misspelt name would add a field and leave the intended one whole.
  const char* pointer;  // the field
  // This is JSON text and is parsed before use, so a string needs quotes of its own: "5" becomes a
  // number, while "\"arms\"" becomes a string.
  const char* value;
  // A fragment of the message, matched anywhere in the checker's output.
  const char* says;
};

// Each value is valid JSON of the wrong type, length or form for its field. The rest of the file
// stays as shipped, so the changed field is the cause of the error.
const BrokenPart kBrokenParts[] = {
    {"Level1", "templates/parts/Chat.json", "/objects/0/components", "5", "the chat has no CommentsController"},
    {"Level1", "templates/parts/GameManager.json", "/objects", "[5]", "a part is {\"objects\": [{...}, ...]}"},
    {"Level1", "templates/parts/streamers/PlayerControllerV2.json", "/held", "5", "the streamer needs its hand"},
    {"Level1", "templates/parts/streamers/PlayerControllerV2.json", "/objects/0/children", "\"arms\"",
     "the streamer needs its hand"},
    {"Bonus1", "templates/parts/FoodPanel.json", "/slots", "[[1]]", "the buttons' \"slots\" ([x, y] each)"},
    {"Bonus1", "templates/parts/FoodPanel.json", "/setShift", "\"down\"", "\"setShift\" ([x, y, z])"},
    {"Cooking1", "templates/parts/cooking/Kitchen.json", "/objects/4/components/0/_foodCount", "\"three\"",
     "with a whole _foodCount"},
    {"Level1", "foods.json", "/foods/Burger/low", "5", "foods.\"Burger\".low: must be [x, y, z]"},
    {"Level1", "foods.json", "/table/left", "\"x\"", "table.left: must be a number"},
    {"Cooking1", "foods.json", "/ingredients/Cheese/slots", "[[0, 0, 0]]", "ingredients.\"Cheese\".slots: must be 6 places"},
    {"Cooking1", "foods.json", "/ingredients/Carrot/wanted", "\"yes\"", "ingredients.\"Carrot\".wanted: must be true or false"},
};

TEST(LevelFile, APartOrCatalogueOfTheWrongShapeIsRefusedNamingItsFile) {
  for (const BrokenPart& c : kBrokenParts) {
    SCOPED_TRACE(std::string(c.file) + c.pointer);
    test::TempDir content;
    // A fresh copy for each row keeps one row's damage out of the next.
    test::CopyShippedContent(content);
    nlohmann::json doc = nlohmann::json::parse(std::ifstream(content.path + "/" + c.file));
    // Both the pointer and the value throw if they are malformed, so a mistake in the table ends
    // the test with an exception.
    doc[nlohmann::json::json_pointer(c.pointer)] = nlohmann::json::parse(c.value);
    content.Write(c.file, doc.dump(1));
    // The level is in the build because the broken file is reached through it: the checker has to
    // compose the level to read the part.
    content.Write("build.json", "{\"scenes\": [\"scenes/Startup.json\", \"levels/" + std::string(c.level) + ".json\"]}");
    std::ostringstream out;
    EXPECT_NE(app::CheckScenes(content.path, out), 0);
    // Here the file named must be the part or the catalogue, not the level that uses it.
    const std::string expected = "error: " + content.path + "/" + c.file + ": ";
    EXPECT_NE(out.str().find(expected), std::string::npos) << "wanted \"" << expected << "\" in:\n" << out.str();
    EXPECT_NE(out.str().find(c.says), std::string::npos) << out.str();
  }
}

TEST(LevelFile, CheckerAndLoaderRefuseAWrongLevelNamingFileAndField) {
  for (const BadLevel& c : kBadLevels) {
    SCOPED_TRACE(c.text);
    test::TempDir content;
    test::CopyShippedContent(content);
    const std::string file = "levels/" + std::string(c.level) + ".json";
    // The shipped level is overwritten whole, so a field left out of the row's text really is
    // absent, as the row for a missing "wanted" needs.
    content.Write(file, c.text);
    // Only the level under test is in the build: the check composes nothing else.
    content.Write("build.json", "{\"scenes\": [\"scenes/Startup.json\", \"" + file + "\"]}");
    std::ostringstream out;
    EXPECT_NE(app::CheckScenes(content.path, out), 0);
    // The expected text joins file and field, such as "levels/Bonus1.json: panel[1]: ". The reason
    // is looked for separately, so the words around it may change without breaking the row.
    const std::string expected = content.path + "/" + file + ": " + c.field + ": ";
    EXPECT_NE(out.str().find(expected), std::string::npos) << "wanted \"" << expected << "\" in:\n" << out.str();
    EXPECT_NE(out.str().find(c.says), std::string::npos) << out.str();
  }
}

TEST(LevelFile, TheLoaderKeepsNothingOfAWrongLevelAndSaysWhy) {
  test::TempDir content;
  test::CopyShippedContent(content);
  // Kebab is not in the food catalogue, which makes this otherwise well-formed level wrong.
  content.Write("levels/Level2.json", R"({"kind": "eating", "wanted": 4, "foods": [{"food": "Kebab", "at": [0, 0]}]})");
  test::TestWorld w(content.path);
  // Index 2 is where the shipped build lists Level2, the file replaced above.
  EXPECT_FALSE(w.Load(2));
  bool said = false;
  // The loader reports through the log rather than a stream, so the captured entries are searched;
  // one match is enough, and other messages may stand around it.
  for (const auto& l : engine::Log::Captured())
    said = said || l.text.find("levels/Level2.json: foods[0].food: there is no food \"Kebab\"") != std::string::npos;
  EXPECT_TRUE(said);
  // The same world is used again, which shows that the refused load did not leave it unable to
  // load another level.
  EXPECT_TRUE(w.Load(1)) << "the other levels still load";
}

TEST(LevelFile, ALevelsNumbersReachTheSceneItMakes) {
  test::TempDir content;
  test::CopyShippedContent(content);
  // The streamer is not named here, yet the test expects a PlayerControllerV2, so this relies on
  // that being the default for such a level.
  content.Write("levels/Level2.json", R"({"kind": "eating", "wanted": 2, "eatTime": 0.9, "breakTime": true,
    "foods": [{"food": "Taco", "at": [-0.1, -0.08]}, {"food": "Chili", "at": [0.1, -0.08]}]})");
  test::TestWorld w(content.path);
  ASSERT_TRUE(w.Load(2));
  w.Step();
  auto* streamer = game::PlayerControllerV2::Instance.Get();
  ASSERT_NE(streamer, nullptr);
  // This is the level's "wanted" value, passed on to the streamer as the number of foods to eat.
  EXPECT_EQ(streamer->foodEatCount, 2);
  EXPECT_FLOAT_EQ(streamer->eatTime, 0.9f);
  std::vector<std::string> table;
  // The tag narrows the search to food on the table, since the component alone does not decide
  // what counts.
  for (game::TargetFood* food : w->FindObjectsOfType<game::TargetFood>())
    if (food->gameObject().tag == "Food") table.push_back(food->gameObject().name);
  // Sorting makes the comparison independent of the order in which the search returns objects.
  std::sort(table.begin(), table.end());
  // An object's name is its food and its place in the list counted from 1: Taco comes first in the
  // file and is "Taco 1", Chili is "Chili 2". Sorting then puts Chili in front.
  EXPECT_EQ(table, (std::vector<std::string>{"Chili 2", "Taco 1"}));
}

}  // namespace
