// The sound and haptics switches: a press flips the setting, the store
// keeps it across runs, and the icons show it.
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "engine/audio/HeadlessAudioDevice.h"
#include "engine/kits/Haptics.h"
#include "game/ui/SettingsToggles.h"

namespace {

using engine::Image;

// The same points as the Sound and Haptics positions in start.json below, so a tap lands on the
// centre of a 44 by 44 button; moving a switch there means changing these too.
constexpr float kSoundX = 460, kHapticsX = 510, kRowY = 40;

// A start screen with the two switches, top right.
void WriteSwitches(const test::TempDir& content) {
  content.Write("build.json", R"({"scenes": ["start.json"]})");
  // The strings tie the objects together: the icon paths and the onClick targets go by object
  // name, and the tests look icons up by the same paths, so a rename has to be made in all of
  // them.
  content.Write("start.json", R"({"name": "Start", "objects": [
    {"name": "Settings", "components": [{"type": "SettingsToggles", "soundIcon": "Canvas/Sound/Icon",
                                         "hapticsIcon": "Canvas/Haptics/Icon"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Sound", "position": [460, 40, 0], "components": [
        {"type": "Image", "size": [44, 44], "sprite": "circle"},
        {"type": "Button", "onClick": [{"target": "Settings", "call": "SettingsToggles.ToggleSound"}]}],
       "children": [{"name": "Icon", "components": [{"type": "Image", "size": [30, 30], "sprite": "sound"}]}]},
      {"name": "Haptics", "position": [510, 40, 0], "components": [
        {"type": "Image", "size": [44, 44], "sprite": "circle"},
        {"type": "Button", "onClick": [{"target": "Settings", "call": "SettingsToggles.ToggleHaptics"}]}],
       "children": [{"name": "Icon", "components": [{"type": "Image", "size": [30, 30], "sprite": "haptics"}]}]}
    ]}]})");
}

// gtest builds a new fixture for each test, so each gets its own content and data directories and
// no stored choice passes from one test to another. Within a test, every Start() reads and writes
// the same data directory.
class SettingsTogglesTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteSwitches(content); }
  // The haptics flag is static and outlives the world, so a test that ends with it off would
  // otherwise hand that state to the next one in the process.
  void TearDown() override { engine::Haptics::SetEnabled(true); }

  std::unique_ptr<test::TestWorld> Start() {
    auto w = std::make_unique<test::TestWorld>(content.path, data.path);
    // EXPECT, since gtest's ASSERT macros return void and can't be used in a function that returns
    // a value.
    EXPECT_TRUE(w->Load(0));
    w->Step();
    return w;
  }
  // The path must name an object with an Image, as neither lookup is checked; the reference is
  // into the world's scene, so use it only while that world lives.
  static Image& Icon(test::TestWorld& w, const char* path) {
    return *w->ActiveScene()->Find(path)->GetComponent<Image>();
  }
  static bool Muted(test::TestWorld& w) { return static_cast<engine::HeadlessAudioDevice&>(w->Service<engine::AudioDevice>()).muted(); }

  test::TempDir content, data;
};

TEST_F(SettingsTogglesTest, BothAreOnAtFirstStart) {
  auto w = Start();
  EXPECT_FALSE(Muted(*w));
  EXPECT_TRUE(engine::Haptics::enabled());
  EXPECT_EQ(Icon(*w, "Canvas/Sound/Icon").sprite, "sound");
  EXPECT_EQ(Icon(*w, "Canvas/Haptics/Icon").sprite, "haptics");
}

TEST_F(SettingsTogglesTest, APressFlipsOneSettingAndItsIcon) {
  auto w = Start();
  auto* toggles = (*w)->FindObjectOfType<game::SettingsToggles>();
  w->Tap(kSoundX, kRowY);
  EXPECT_TRUE(Muted(*w));
  // The default of -1 tells a key that was never written from a stored 0.
  EXPECT_EQ((*w)->store().GetInt("Sound", -1), 0);
  EXPECT_EQ(Icon(*w, "Canvas/Sound/Icon").sprite, "sound_off");
  EXPECT_EQ(Icon(*w, "Canvas/Sound/Icon").color, toggles->offColor);
  // The other switch is untouched.
  EXPECT_TRUE(engine::Haptics::enabled());
  EXPECT_EQ(Icon(*w, "Canvas/Haptics/Icon").color, toggles->onColor);

  w->Tap(kSoundX, kRowY);
  EXPECT_FALSE(Muted(*w));
  EXPECT_EQ((*w)->store().GetInt("Sound", -1), 1);
  EXPECT_EQ(Icon(*w, "Canvas/Sound/Icon").sprite, "sound");

  w->Tap(kHapticsX, kRowY);
  EXPECT_FALSE(engine::Haptics::enabled());
  EXPECT_EQ((*w)->store().GetInt("Haptics", -1), 0);
  EXPECT_EQ(Icon(*w, "Canvas/Haptics/Icon").sprite, "haptics_off");
}

TEST_F(SettingsTogglesTest, TheChoicesHoldAtTheNextStart) {
  {
    // The block destroys the first world before the second starts.
    auto w = Start();
    w->Tap(kSoundX, kRowY);
    w->Tap(kHapticsX, kRowY);
  }
  // Without this the flag would still be false from the tap above, and the haptics check below
  // would pass even if the stored choice were never read.
  engine::Haptics::SetEnabled(true);  // as a fresh process would have it
  auto w = Start();
  EXPECT_TRUE(Muted(*w));
  EXPECT_FALSE(engine::Haptics::enabled());
  EXPECT_EQ(Icon(*w, "Canvas/Sound/Icon").sprite, "sound_off");
  EXPECT_EQ(Icon(*w, "Canvas/Haptics/Icon").sprite, "haptics_off");
}

}  // namespace
