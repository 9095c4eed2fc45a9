// The designer's loop: saving a level file or a part it uses starts the
// level again as the file now says; a file that does not load leaves the
// last good level playing and says why.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "TestWorld.h"
#include "app/LevelWatch.h"
#include "game/audience/CommentsController.h"
#include "game/eater/PlayerControllerV2.h"

namespace {

// Saves a file of the content with a later time than the one it had.
void Save(const test::TempDir& content, const std::string& file, const std::string& text) {
  const auto path = std::filesystem::path(content.path) / file;
  const auto before = std::filesystem::last_write_time(path);
  content.Write(file, text);
  std::filesystem::last_write_time(path, before + std::chrono::seconds(2));
}

std::string Read(const test::TempDir& content, const std::string& file) {
  std::ifstream in(content.path + "/" + file);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(LevelWatch, ASavedLevelOrPartRestartsTheLevelAndABrokenOneKeepsTheLastGoodOne) {
  test::TempDir content;
  test::CopyShippedContent(content);
  test::TestWorld w(content.path);
  ASSERT_TRUE(w.Load(2));
  w.Step(30);
  app::LevelWatch watch(*w, 2);
  EXPECT_EQ(watch.Poll(), app::LevelWatch::Outcome::Unchanged);

  // The level file: a new face-fill count.
  std::string level = Read(content, "levels/Level2.json");
  level.replace(level.find("\"wanted\": 4"), 11, "\"wanted\": 2");
  Save(content, "levels/Level2.json", level);
  ASSERT_EQ(watch.Poll(), app::LevelWatch::Outcome::Restarted);
  EXPECT_EQ(watch.changed(), "levels/Level2.json");
  w.Step();
  ASSERT_NE(game::PlayerControllerV2::Instance.Get(), nullptr);
  EXPECT_EQ(game::PlayerControllerV2::Instance->foodEatCount, 2);
  EXPECT_EQ(w->ActiveBuildIndex(), 2);

  // A part the level uses: the chat's break.
  std::string chat = Read(content, "templates/parts/Chat.json");
  const std::string pool = "\"poolSize\": 12";
  chat.replace(chat.find(pool), pool.size(), "\"poolSize\": 13");
  Save(content, "templates/parts/Chat.json", chat);
  EXPECT_EQ(watch.Poll(), app::LevelWatch::Outcome::Restarted);
  EXPECT_EQ(watch.changed(), "templates/parts/Chat.json");

  // A broken save: the level plays on, the error names file and field.
  w.Step(10);
  const double before = w->time();
  engine::Log::ClearCaptured();
  Save(content, "levels/Level2.json", R"({"kind": "eating", "wanted": 4, "foods": [{"food": "Kebab", "at": [0, 0]}]})");
  EXPECT_EQ(watch.Poll(), app::LevelWatch::Outcome::Refused);
  EXPECT_GE(test::TestWorld::CountLog("levels/Level2.json: foods[0].food: there is no food \"Kebab\""), 1);
  ASSERT_NE(game::PlayerControllerV2::Instance.Get(), nullptr) << "the last good level is gone";
  EXPECT_EQ(game::PlayerControllerV2::Instance->foodEatCount, 2);
  w.Step();
  EXPECT_GT(w->time(), before);

  // Mended, it loads again.
  Save(content, "levels/Level2.json", level);
  EXPECT_EQ(watch.Poll(), app::LevelWatch::Outcome::Restarted);
}

}  // namespace
