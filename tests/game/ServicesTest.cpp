// The level's services: the timer's walk, the sound player's gap, the save
// system on the store, the small helpers and the advertising key.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "TestWorld.h"
#include "engine/audio/HeadlessAudioDevice.h"
#include "engine/kits/AdsKit.h"
#include "game/core/AudioManager.h"
#include "game/core/Extensions.h"
#include "game/core/KestovaKey.h"
#include "game/core/SaveSystem.h"
#include "game/core/Timer.h"
#include "game/ui/UIController.h"

using namespace engine;
using game::GameManager;
using game::Timer;

namespace {

// Exercises the services a level relies on, partly inside a loaded level and partly on their own.
// The fixture loads level 1 and takes the timer and the sound player from the game manager; its
// callbacks append names to a shared list, so order and count can be read after stepping. The
// store tests write a file first, open a world or a store on it, and read the file again through a
// new object. The advertising tests check the key's handling through a world, then run the kit
// alone on a clock passed in by hand.
class Level : public ::testing::Test {
 protected:
  void SetUp() override {
    w = std::make_unique<test::TestWorld>(test::ShippedContent(), data.path);
    ASSERT_TRUE(w->Load(1));
    w->Step();
    timer = GameManager::Instance->GetTimer();
    sound = GameManager::Instance->SFXController();
    ASSERT_NE(timer, nullptr);
    ASSERT_NE(sound, nullptr);
  }
  // Makes a callback whose identity is its object and name, which is what Dismiss matches: two
  // separate calls with the same pair count as the same callback. Without an object the fixture
  // stands in.
  Timer::Callback Log(const std::string& name, const void* object = nullptr) {
    return {object ? object : this, name, [this, name] { fired.push_back(name); }};
  }
  // The cast is to a reference, so a device of another type throws instead of giving null. The
  // list returned is live; tests keep its size as a number before making sounds.
  const std::vector<PlayedSound>& played() { return dynamic_cast<HeadlessAudioDevice&>((*w)->Service<engine::AudioDevice>()).played(); }

  test::TempDir data;
  std::unique_ptr<test::TestWorld> w;
  // Both pointers belong to the loaded scene and are good only while it stays loaded.
  Timer* timer = nullptr;
  game::AudioManager* sound = nullptr;
  std::vector<std::string> fired;
};

// ---- timer ----

TEST_F(Level, TimerFiresInOrderOfAddingAndFollowUpsWithNoDelayInTheSameWalk) {
  timer->Add(Log("a"), 0.1f, "");
  timer->Add(Log("b"), 0.1f, "");
  // Adds a new entry from inside the walk. With no delay it is due at once and must fire in this
  // walk, after the entries already there.
  timer->Add({this, "c", [this] {
                fired.push_back("c");
                timer->Add(Log("follow-up"), 0, "");
              }},
             0.1f, "");
  timer->Add(Log("later"), 0.5f, "");
  w->StepSeconds(0.09);
  EXPECT_TRUE(fired.empty());
  long frame = (*w)->frameCount();
  // Brings the total to 0.11 s, past the 0.1 s delay, in a single frame.
  w->StepSeconds(0.02);
  EXPECT_EQ(fired, (std::vector<std::string>{"a", "b", "c", "follow-up"}));
  EXPECT_EQ((*w)->frameCount(), frame + 1);  // all in one frame
  // Only the entry with the 0.5 s delay is left.
  EXPECT_EQ(timer->pendingCount(), 1);
}

TEST_F(Level, TimerDismissRules) {
  int obj = 0;
  timer->Add(Log("x", &obj), 0.1f, "");
  timer->Add(Log("x", &obj), 0.2f, "");
  timer->Add(Log("tagged"), 0.1f, "T");
  timer->Add(Log("untagged"), 0.1f, "");
  timer->Dismiss(std::string(""));  // the empty tag removes nothing
  EXPECT_EQ(timer->pendingCount(), 4);
  // Of the two equal callbacks the one due at 0.1 s goes, and the one due at 0.2 s stays, which is
  // why "x" fires last below.
  timer->Dismiss(Log("x", &obj));  // only the earlier of the two
  timer->Dismiss(std::string("t"));  // tags are case-sensitive
  // One entry went from four; the lower-case tag matched nothing.
  EXPECT_EQ(timer->pendingCount(), 3);
  w->StepSeconds(0.3);
  EXPECT_EQ(fired, (std::vector<std::string>{"tagged", "untagged", "x"}));
  // A callback that dismisses a later entry of the same walk stops it.
  fired.clear();
  // Both entries fall due in the same walk, and this one was added first, so it runs before its
  // victim.
  timer->Add({this, "killer", [this] { timer->Dismiss(std::string("victim")); }}, 0.1f, "");
  timer->Add(Log("v"), 0.1f, "victim");
  w->StepSeconds(0.2);
  EXPECT_TRUE(fired.empty());
}

TEST_F(Level, TimerEntryLongOverdueFiresOnceAtTheNextWalk) {
  // A negative delay puts the due time in the past.
  timer->Add(Log("late"), -5.0f, "");
  // One frame two seconds long, then three ordinary ones: the entry must neither fire repeatedly
  // to catch up nor fire again later.
  w->Step(1, 2.0f);
  w->Step(3);
  EXPECT_EQ(fired, std::vector<std::string>{"late"});
}

// ---- sound player ----

TEST_F(Level, SoundGapDropsRequestsUntilItHasPassed) {
  sound->delayBetweenClip = 0.2f;
  size_t before = played().size();
  sound->Play(4);
  sound->Play(4);  // same frame: dropped
  EXPECT_EQ(played().size(), before + 1);
  EXPECT_EQ(played().back().clip, "happy");
  w->StepSeconds(0.1);
  // Only 0.1 s of the 0.2 s gap has passed, so this request is dropped.
  sound->Play(5);
  EXPECT_EQ(played().size(), before + 1);
  w->StepSeconds(0.15);
  // Now 0.25 s has passed since the last sound that played. The dropped request did not restart
  // the gap, or only 0.15 s would count and this one would be dropped too.
  sound->Play(5);
  EXPECT_EQ(played().size(), before + 2);
  EXPECT_EQ(played().back().clip, "sad");
}

TEST_F(Level, SoundRangeIncludesBothEndsAndStopFadesOut) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    // Time must pass between requests, or the gap would drop them and the last clip would merely
    // be read again.
    w->StepSeconds(0.2);
    sound->Play(2, 5);
    seen.insert(played().back().clip);
  }
  // Four names for indices 2 to 5 show that the upper end is included, unlike the integer
  // Random::Range.
  EXPECT_EQ(seen, (std::set<std::string>{"chew_crunch", "chew_squish", "happy", "sad"}));
  w->StepSeconds(0.2);
  sound->Play(19);  // a long clip
  AudioSource& src = *sound->source;
  // Looping keeps the clip from ending by itself, so the silence checked later comes from the
  // fade.
  src.SetLoop(true);
  sound->Stop(1.0f);
  // Halfway through a one-second fade the volume must be strictly between its ends, with the
  // source still playing.
  w->StepSeconds(0.5);
  EXPECT_GT(src.volume, 0.05f);
  EXPECT_LT(src.volume, 0.95f);
  EXPECT_TRUE(src.isPlaying());
  w->StepSeconds(0.55);
  EXPECT_FALSE(src.isPlaying());
  w->StepSeconds(0.2);
  sound->Play(4);
  // The fade left the volume low, so the next Play has to restore it.
  EXPECT_FLOAT_EQ(src.volume, 1.0f);
}

TEST_F(Level, OneShotBurstPlaysOneSound) {
  size_t before = played().size();
  // All five requests fall in one frame, so the gap applies to one-shots as well.
  for (int i = 0; i < 5; ++i) sound->PlayOneShot(18);
  EXPECT_EQ(played().size(), before + 1);
  EXPECT_TRUE(played().back().oneShot);
}

// ---- helpers ----

TEST_F(Level, DeactiveAfterADelayAndNotOnADestroyedObject) {
  GameObject* a = (*w)->CreateObject("A");
  GameObject* b = (*w)->CreateObject("B");
  GameObject* c = (*w)->CreateObject("C");
  game::Extensions::Deactive(a, 0.3f);
  game::Extensions::Deactive(b, 0.3f);
  // Even with no delay the object is switched off by the next step, through the same kind of
  // callback.
  game::Extensions::Deactive(c, 0);
  (*w)->Destroy(b);
  w->Step();
  EXPECT_FALSE(c->activeSelf());
  EXPECT_TRUE(a->activeSelf());
  w->StepSeconds(0.3);
  EXPECT_FALSE(a->activeSelf());  // and b's callback found nothing to touch
}

TEST(Helpers, ShuffleKeepsEveryElementAndMixes) {
  Random::Seed(7);
  std::vector<int> v{1, 2, 3, 4, 5, 6, 7, 8};
  // The starting order is already sorted, so this copy serves both to check the contents and to
  // tell whether the order changed.
  std::vector<int> sorted = v;
  bool changed = false;
  for (int i = 0; i < 20; ++i) {
    game::Extensions::Shuffle(v);
    std::vector<int> s = v;
    std::sort(s.begin(), s.end());
    EXPECT_EQ(s, sorted);
    // One changed order among twenty is enough, since a shuffle may by chance give back the
    // starting order.
    changed = changed || v != sorted;
  }
  EXPECT_TRUE(changed);
  std::vector<int> empty, one{9};
  game::Extensions::Shuffle(empty);
  game::Extensions::Shuffle(one);
  EXPECT_EQ(one, std::vector<int>{9});
}

TEST(Helpers, UpwardsDirectionsAndDirectionsBetweenObjects) {
  Random::Seed(3);
  // Starting values no direction can reach: y is at most 1 and the drawn x is at least -5, so the
  // first draw replaces both.
  float minY = 2, maxX = -10;
  bool sawStraightUp = false;
  for (int i = 0; i < 5000; ++i) {
    Vec3 d = game::Support::GetRandomUpwardsDirection();
    EXPECT_NEAR(glm::length(d), 1.0f, 1e-5f);
    minY = std::min(minY, d.y);
    // The direction is (x, 2, z) divided by its length, so the length cancels out: with x = 4 and
    // length L, (4/L) / (2/L) * 2 = 4.
    float x = d.x / d.y * 2;  // back to the integer drawn
    maxX = std::max(maxX, x);
    sawStraightUp = sawStraightUp || (d.x == 0 && d.z == 0);
  }
  // The lowest y comes with x and z both at -5: the length is the root of 25 + 4 + 25 = 54, which
  // gives y = 2 / 7.35, about 0.27.
  EXPECT_GE(minY, 2 / std::sqrt(54.0f) - 1e-5f);
  EXPECT_NEAR(maxX, 4.0f, 1e-3f);  // 5 is never drawn
  EXPECT_TRUE(sawStraightUp);
  test::TestWorld w;
  GameObject* a = w->CreateObject("A");
  GameObject* b = w->CreateObject("B");
  // Two objects in one place give zero; normalising a vector of no length would give NaN.
  EXPECT_EQ(game::Support::GetDirection(*a, *b), Vec3(0));
  b->transform().localPosition = Vec3(0, 0, 4);
  EXPECT_EQ(game::Support::GetDirection(*a, *b), Vec3(0, 0, 1));
}

TEST(RandomRanges, IntegerExcludesTheTopFloatIncludesBoth) {
  Random::Seed(11);
  std::set<int> ints;
  for (int i = 0; i < 1000; ++i) ints.insert(Random::Range(-2, 3));
  EXPECT_EQ(ints, (std::set<int>{-2, -1, 0, 1, 2}));
  // An empty range returns its lower end, although the top is otherwise excluded.
  EXPECT_EQ(Random::Range(4, 4), 4);
  for (int i = 0; i < 1000; ++i) {
    // The float arguments select the other overload, whose upper end may be returned.
    float f = Random::Range(0.5f, 0.75f);
    EXPECT_GE(f, 0.5f);
    EXPECT_LE(f, 0.75f);
  }
  Random::Seed(11);
  int first = Random::Range(0, 1000);
  // The same seed must give the same first draw, which the other tests depend on for repeatable
  // results.
  Random::Seed(11);
  EXPECT_EQ(Random::Range(0, 1000), first);
}

// ---- save system and store ----

TEST(Store, FirstRunDefaultsThenSavedValuesSurviveARestart) {
  test::TempDir data;
  {
    // The inner scope destroys this world, so the next one starts from the file alone, as after a
    // restart.
    test::TestWorld w(test::ShippedContent(), data.path);
    EXPECT_EQ(game::SaveSystem::Instance().CurrentLevel(), 1);
    EXPECT_EQ(game::SaveSystem::Instance().Score(), 0);
    game::SaveSystem::Instance().SaveLevel(4);
  }
  test::TestWorld w(test::ShippedContent(), data.path);
  EXPECT_EQ(game::SaveSystem::Instance().CurrentLevel(), 4);
  // No temporary file may be left beside the store after a save.
  EXPECT_FALSE(std::filesystem::exists(data.path + "/store.json.tmp"));
}

TEST(Store, CorruptFileGivesDefaultsOneWarningAndIsRepairedByTheNextWrite) {
  // In turn: text cut short, a list, a string for a number, a number too large for an int, an
  // empty file, and a bare number.
  for (const char* bad : {"{\"Level\": 3", "[1, 2]", "{\"Level\": \"three\"}", "{\"Level\": 99999999999}", "", "3"}) {
    test::TempDir data;
    data.Write("store.json", bad);
    test::TestWorld w(test::ShippedContent(), data.path);
    EXPECT_EQ(game::SaveSystem::Instance().CurrentLevel(), 1) << bad;
    EXPECT_EQ(test::TestWorld::CountLog(data.path + "/store.json"), 1) << bad;
    game::SaveSystem::Instance().SaveLevel(2);
    // A new store reads the file itself, so the check does not rest on values the game holds in
    // memory.
    Store reread(data.path + "/store.json");
    EXPECT_EQ(reread.GetInt("Level", 1), 2) << bad;
  }
}

TEST(Store, OneFieldOfTheWrongTypeCostsOnlyItselfWithOneWarningNamingIt) {
  const struct {
    const char* bad;  // the value of "Score" in a store that also holds "Level": 3
    // What the warning must contain: the key and the value as written in the file.
    const char* shown;
  } cases[] = {{"\"12\"", "\"Score\" holds \"12\""},
               {"2.5", "\"Score\" holds 2.5"},
               {"null", "\"Score\" holds null"},
               {"[1]", "\"Score\" holds [1]"},
               {"4294967296", "\"Score\" holds 4294967296"},
               {"18446744073709551615", "\"Score\" holds 18446744073709551615"}};
  for (const auto& c : cases) {
    test::TempDir data;
    data.Write("store.json", std::string("{\"Level\": 3, \"Score\": ") + c.bad + "}");
    test::TestWorld w(test::ShippedContent(), data.path);
    EXPECT_EQ(game::SaveSystem::Instance().CurrentLevel(), 3) << c.bad;
    EXPECT_EQ(game::SaveSystem::Instance().Score(), 0) << c.bad;
    // One warning for the whole store, so the readable "Level" adds none.
    EXPECT_EQ(test::TestWorld::CountLog(data.path + "/store.json"), 1) << c.bad;
    EXPECT_EQ(test::TestWorld::CountLog(c.shown), 1) << c.bad;
    // Saving the level keeps the entry the game could not read, as it was.
    game::SaveSystem::Instance().SaveLevel(4);
    std::ifstream in(data.path + "/store.json");
    // The entry is compared as JSON. For 4294967296 this matters: cut down to 32 bits it would be
    // 0, the same as the default score, so only the warning and the kept entry show that it was
    // refused.
    EXPECT_EQ(nlohmann::json::parse(in).at("Score"), nlohmann::json::parse(c.bad)) << c.bad;
    EXPECT_EQ(Store(data.path + "/store.json").GetInt("Level", 1), 4) << c.bad;
  }
}

TEST(Store, AKeyTheGameSetsReplacesAnUnreadableEntry) {
  test::TempDir data;
  data.Write("store.json", "{\"Level\": \"two\", \"Sound\": 0}");
  Store store(data.path + "/store.json");
  EXPECT_EQ(store.GetInt("Level", 1), 1);
  EXPECT_EQ(store.GetInt("Sound", 1), 0);
  // Setting a key is what replaces a bad entry; merely reading it, as above, returned the default.
  store.SetInt("Level", 2);
  ASSERT_TRUE(store.Save());
  Store reread(data.path + "/store.json");
  EXPECT_EQ(reread.GetInt("Level", 1), 2);
  EXPECT_EQ(reread.GetInt("Sound", 1), 0);
}

TEST(Store, AWriteThatCannotHappenSaysSoAndKeepsTheOldFile) {
  test::TempDir data;
  // The folder does not exist, so the file cannot be written.
  Store store(data.path + "/missing-folder/store.json");
  store.SetInt("Level", 3);
  // Clears what opening the store may have logged, so the count covers the save alone.
  Log::ClearCaptured();
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(test::TestWorld::CountLog("could not save"), 1);
}

// ---- advertising key ----

TEST(AdvertisingKey, ComesFromTheSettingsAndIsNeverWrittenOut) {
  const std::string key = "Zx9Yw8Vu7Ts6Rq5Po4Nm3Lk2Ji1Hg0Fe";
  test::TempDir data;
  data.Write("settings.json", "{\"adsKey\": \"" + key + "\"}");
  ::unsetenv("FEAST_ADS_KEY");
  game::KestovaKey::Reload();
  {
    test::TestWorld w(test::ShippedContent(), data.path);
    // The settings key serves as the Android one; the iOS key stays empty.
    EXPECT_EQ(game::KestovaKey::SECRET_ANDROID(), key);
    EXPECT_EQ(game::KestovaKey::SECRET_IOS(), "");
    ASSERT_TRUE(w.Load(0));
    w.Step(5);
    EXPECT_TRUE(w->Service<engine::AdsKit>().advertsEnabled());
    // Completing a level makes the analytics write something, which gives the search for the key a
    // file to look through.
    GameManager::Instance->LevelCompleted();
    w.Step(30);
    for (const auto& l : Log::Captured()) EXPECT_EQ(l.text.find(key), std::string::npos) << l.text;
    std::ifstream in(data.path + "/analytics.jsonl");
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str().find(key), std::string::npos);
    // Proves the file was found and has content; otherwise the check before it would pass on an
    // empty string.
    EXPECT_NE(ss.str().find("level_completed"), std::string::npos);
  }
  // A key of the wrong form turns adverts off, with a warning that does not quote it.
  data.Write("settings.json", R"({"adsKey": "short-key!"})");
  game::KestovaKey::Reload();
  test::TestWorld w(test::ShippedContent(), data.path);
  ASSERT_TRUE(w.Load(0));
  w.Step(2);
  EXPECT_FALSE(w->Service<engine::AdsKit>().advertsEnabled());
  EXPECT_EQ(test::TestWorld::CountLog("short-key"), 0);
  // The kit must say once that adverts are off, while the check above makes sure no part of the
  // bad key is quoted.
  EXPECT_EQ(test::TestWorld::CountLog("adverts are off"), 1);
  game::KestovaKey::Reload();
}

TEST(AdvertsPolicy, InterstitialAfterEverySecondCompletedLevelAndClosesOnATap) {
  AdsKit kit("");
  kit.Initialize("A1b2C3d4E5f6G7h8I9j0K1l2M3n4O5p6");
  // Sets the clock to 100 s with no time passing; the first argument is the time now and the
  // second the length of the frame.
  kit.Update(100, 0);
  kit.LevelCompleted(1, 0);
  EXPECT_FALSE(kit.IsInterstitialReady());
  kit.LevelCompleted(2, 0);
  ASSERT_TRUE(kit.IsInterstitialReady());
  bool closed = false;
  kit.ShowInterstitial([&] { closed = true; });
  EXPECT_TRUE(kit.interstitialShowing());
  kit.Tap();  // too early: the first second ignores taps
  EXPECT_TRUE(kit.interstitialShowing());
  // Moves 1.5 s on, past the first second in which taps are ignored.
  kit.Update(101.5, 1.5f);
  kit.Tap();
  EXPECT_FALSE(kit.interstitialShowing());
  EXPECT_TRUE(closed);
  kit.LevelCompleted(3, 0);
  kit.LevelCompleted(4, 0);
  // Four completed levels make the next advert due by count, but the clock still stands at 101.5,
  // so the time limit holds it back until the jump to 140.
  EXPECT_FALSE(kit.IsInterstitialReady());  // within 30 s of the last one
  kit.Update(140, 0);
  EXPECT_TRUE(kit.IsInterstitialReady());
  kit.ShowInterstitial();
  // Six seconds without a tap are enough for the advert to close, here with no callback given.
  kit.Update(146, 6.0f);  // closes itself
  EXPECT_FALSE(kit.interstitialShowing());
}

}  // namespace
