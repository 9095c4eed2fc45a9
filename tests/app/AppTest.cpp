// The app a backend drives: what it asks of the machine goes through the
// backend's platform, and a start that cannot work says why.
#include <gtest/gtest.h>

#include <fstream>

#include "TestWorld.h"
#include "app/App.h"
#include "engine/kits/AdsKit.h"
#include "game/core/KestovaKey.h"

namespace {

// A machine that records what the game asked of it, and keeps files in memory.
struct RecordingPlatform : engine::Platform {
  // Kept apart from the platform because the app takes ownership of that: the test holds this
  // record itself, so it can still be read once an app is gone, and it adds up over both runs.
  struct Seen {
    std::vector<int> vibrations;
    std::map<std::string, std::string> files;
    int appends = 0;
  };
  explicit RecordingPlatform(Seen& seen, std::string key) : seen(seen), key(std::move(key)) {}
  void Vibrate(int milliseconds) override { seen.vibrations.push_back(milliseconds); }
  // Nothing reaches the disk here, so a file found in the data folder later must have been written
  // some other way.
  bool ReplaceFile(const std::string& path, const std::string& text) override {
    seen.files[path] = text;
    return true;
  }
  bool AppendToFile(const std::string&, const std::string&) override {
    ++seen.appends;
    return true;
  }
  // Only adsKey has a value; every other setting reads as an empty text.
  std::string Setting(const std::string& name) override { return name == "adsKey" ? key : ""; }
  Seen& seen;
  std::string key;
};

// Returns null after recording the failure, so callers check the result with ASSERT_NE before
// using it.
std::unique_ptr<app::App> Start(app::AppConfig config) {
  std::string error;
  auto game = app::App::Init(std::move(config), error);
  EXPECT_NE(game, nullptr) << error;
  EXPECT_EQ(error, "");
  return game;
}

TEST(App, ReachesTheMachineOnlyThroughItsPlatform) {
  test::TempDir data;
  RecordingPlatform::Seen seen;
  ::unsetenv("FEAST_ADS_KEY");
  game::KestovaKey::Reload();
  app::AppConfig config;
  config.options.scene = 0;  // the loader, which starts the advertising kit
  config.options.dataDir = data.path;
  config.options.seconds = 3;
  config.platform = std::make_unique<RecordingPlatform>(seen, "A1b2C3d4E5f6G7h8I9j0K1l2M3n4O5p6");
  auto game = Start(std::move(config));
  ASSERT_NE(game, nullptr);
  while (!game->Finished()) game->Frame(1.0f / 60);
  EXPECT_TRUE(game->world().Service<engine::AdsKit>().advertsEnabled()) << "the key comes from the platform's settings";
  EXPECT_GT(seen.appends, 0) << "analytics lines are appended through the platform";
  // The first app goes before the second is made: assigning the new one over it would keep both
  // alive during Init.
  game.reset();
  game::KestovaKey::Reload();

  // The good bot eats (a haptic pulse each bite) and the completed level
  // goes on to the next, which saves the store.
  app::AppConfig play;
  play.options.scene = 1;
  play.options.bot = "good";
  play.options.dataDir = data.path;
  // The call is due at 14 s and the loop below runs to 15 s, which leaves about 60 frames to get
  // from scene 1 to scene 2.
  play.options.calls.push_back({"Transition", "NextLevel", 14.0});
  play.platform = std::make_unique<RecordingPlatform>(seen, "");
  game = Start(std::move(play));
  ASSERT_NE(game, nullptr);
  while (game->world().time() < 15) game->Frame(1.0f / 60);
  EXPECT_EQ(game->world().ActiveBuildIndex(), 2);
  EXPECT_FALSE(seen.vibrations.empty());
  // Stops the test if the store was not saved, since the [] on the next line would quietly add an
  // empty entry.
  ASSERT_EQ(seen.files.count(data.path + "/store.json"), 1u);
  EXPECT_NE(seen.files[data.path + "/store.json"].find("\"Level\": 2"), std::string::npos);
  EXPECT_FALSE(std::ifstream(data.path + "/store.json")) << "a plain file write went around the platform";
  game::KestovaKey::Reload();
}

TEST(App, AStartThatCannotWorkSaysWhy) {
  test::TempDir dir;
  // A plain file stands where the first case wants a folder, so file/data cannot be created
  // beneath it.
  dir.Write("file", "x");
  struct Case {
    std::string contentDir, dataDir;
    int scene;
    std::string says;
  } cases[] = {
      {"", dir.path + "/file/data", 1, "cannot use the data folder " + dir.path + "/file/data"},
      {dir.path + "/nowhere", "", 1, "could not start"},
      {"", "", 99, "could not start"},
  };
  for (const Case& c : cases) {
    // The captured log is shared by the cases; clearing it makes the errors counted below belong
    // to this case alone.
    engine::Log::ClearCaptured();
    app::AppConfig config;
    config.options.contentDir = c.contentDir;
    config.options.dataDir = c.dataDir;
    config.options.scene = c.scene;
    std::string error;
    auto game = app::App::Init(std::move(config), error);
    EXPECT_EQ(game, nullptr) << c.says;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    int errors = 0;
    for (const auto& l : engine::Log::Captured()) errors += l.level == engine::LogLevel::Error;
    EXPECT_GT(errors, 0) << "the log names the problem: " << c.says;
  }
}

}  // namespace
