// The sounds of the screens and the stream, heard on the shipped levels as
// the bots play them: a tap on a food, the music under the stream, the win
// and the loss jingles; and all of them under the sound switch.
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "app/Simulator.h"
#include "engine/audio/HeadlessAudioDevice.h"
#include "game/core/AudioManager.h"
#include "game/core/GameManager.h"

namespace {

struct Heard {
  std::vector<engine::PlayedSound> sounds;
  int eaten = 0;
  bool muted = false;
  float musicVolume = 0;
  bool musicPlayingAtEnd = true;
  int Count(const std::string& clip) const {
    int n = 0;
    for (const auto& s : sounds) n += s.clip == clip;
    return n;
  }
  double First(const std::string& clip) const {
    for (const auto& s : sounds)
      if (s.clip == clip) return s.time;
    return -1;
  }
};

Heard Play(int scene, const std::string& bot, const std::string& dataDir = "") {
  app::SimOptions o;
  o.scene = scene;
  o.bot = bot;
  o.dataDir = dataDir;
  app::AppConfig config;
  config.options = o;
  std::string error;
  std::unique_ptr<app::App> game = app::App::Init(std::move(config), error);
  if (!game) throw std::runtime_error("the game did not start: " + error);
  app::App& s = *game;
  Heard h;
  while (!s.Finished()) {
    s.Frame(o.dt);
    if (auto* sounds = game::GameManager::Instance ? game::GameManager::Instance->SFXController() : nullptr)
      if (sounds->musicSource && sounds->musicSource->isPlaying())
        h.musicVolume = std::max(h.musicVolume, sounds->musicSource->volume);
  }
  auto& device = dynamic_cast<engine::HeadlessAudioDevice&>(s.world().Service<engine::AudioDevice>());
  h.sounds = device.played();
  h.muted = device.muted();
  h.eaten = s.Result().eaten;  // the result line's count, whichever streamer eats
  auto* sounds = game::GameManager::Instance->SFXController();
  h.musicPlayingAtEnd = sounds->musicSource && sounds->musicSource->isPlaying();
  return h;
}

// One tap sound for each food the streamer takes, the music from the start
// tap until the result screen, then the jingle of the result.
TEST(StreamSounds, TapsMusicAndTheResultsJingle) {
  const struct {
    int scene;
    const char* bot;
    const char* jingle;
    const char* notHeard;
  } cases[] = {{1, "good", "win_jingle", "lose_jingle"}, {2, "wrong", "lose_jingle", "win_jingle"},
               {3, "good", "win_jingle", "lose_jingle"}, {4, "wrong", "lose_jingle", "win_jingle"},
               // the bonus level and the other two streamers
               {5, "good", "win_jingle", "lose_jingle"}, {6, "good", "win_jingle", "lose_jingle"},
               {7, "wrong", "lose_jingle", "win_jingle"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("level ") + std::to_string(c.scene) + ", bot " + c.bot);
    Heard h = Play(c.scene, c.bot);
    EXPECT_GT(h.eaten, 0);
    EXPECT_EQ(h.Count("food_tap"), h.eaten);
    EXPECT_EQ(h.Count("stream_music"), 1);
    EXPECT_GT(h.musicVolume, 0.05f);
    EXPECT_LE(h.musicVolume, 0.5f) << "the music stays under the stream";
    EXPECT_LT(h.First("stream_music"), h.First("food_tap"));
    EXPECT_EQ(h.Count(c.jingle), 1);
    EXPECT_EQ(h.Count(c.notHeard), 0);
    EXPECT_GT(h.First(c.jingle), h.First("food_tap"));
    EXPECT_FALSE(h.musicPlayingAtEnd) << "the music fades out for the result";
  }
}

// With the sound switched off on the start screen, the whole device is
// muted: the new sounds go through it like the others.
TEST(StreamSounds, TheSoundSwitchSilencesThemToo) {
  test::TempDir data;
  data.Write("store.json", R"({"Sound": 0})");
  Heard h = Play(1, "good", data.path);
  EXPECT_TRUE(h.muted);
  EXPECT_EQ(h.Count("stream_music"), 1);  // played on the muted device
}

}  // namespace
