/*
 * Flips two stored settings and pushes them to the audio device, the haptics and the icons. The
 * store holds the only copy of the state: a toggle writes and saves, then Apply reads everything
 * back. Awake must take the sprite names before Start calls Apply, which rewrites them.
 */
#include "game/ui/SettingsToggles.h"

#include "engine/audio/AudioDevice.h"
#include "engine/core/World.h"
#include "engine/kits/Haptics.h"

namespace game {

namespace {
// The icon's picture when on: the designer's sprite without an "_off" ending.
std::string OnSprite(const engine::Ref<engine::Image>& icon) {
  if (!icon) return "";
  std::string s = icon->sprite;
  const std::string off = "_off";
  // The name must be longer than the ending: "music_off" becomes "music", while a bare "_off"
  // stays as it is.
  if (s.size() > off.size() && s.compare(s.size() - off.size(), off.size(), off) == 0) s.resize(s.size() - off.size());
  return s;
}
}  // namespace

void SettingsToggles::Describe(engine::ClassInfo<SettingsToggles>& c) {
  c.Field("soundIcon", &SettingsToggles::soundIcon).Field("hapticsIcon", &SettingsToggles::hapticsIcon)
      .Field("onColor", &SettingsToggles::onColor).Field("offColor", &SettingsToggles::offColor);
  c.Call("ToggleSound", &SettingsToggles::ToggleSound).Call("ToggleHaptics", &SettingsToggles::ToggleHaptics);
}

// A key that was never stored reads as 1, so both settings start on.
bool SettingsToggles::soundOn() const { return world().store().GetInt(kSoundKey, 1) != 0; }
bool SettingsToggles::hapticsOn() const { return world().store().GetInt(kHapticsKey, 1) != 0; }

void SettingsToggles::Awake() {
  _soundSprite = OnSprite(soundIcon);
  _hapticsSprite = OnSprite(hapticsIcon);
}

void SettingsToggles::Start() { Apply(); }

void SettingsToggles::ToggleSound() {
  world().store().SetInt(kSoundKey, soundOn() ? 0 : 1);
  world().store().Save();
  Apply();
}

void SettingsToggles::ToggleHaptics() {
  world().store().SetInt(kHapticsKey, hapticsOn() ? 0 : 1);
  world().store().Save();
  Apply();
}

void SettingsToggles::Apply() {
  world().Service<engine::AudioDevice>().SetMuted(!soundOn());
  engine::Haptics::SetEnabled(hapticsOn());
  Show(soundIcon.Get(), _soundSprite, soundOn());
  Show(hapticsIcon.Get(), _hapticsSprite, hapticsOn());
}

void SettingsToggles::Show(engine::Image* icon, const std::string& sprite, bool on) const {
  if (!icon) return;
  icon->color = on ? onColor : offColor;
  // Without a recorded name only the colour tells on from off.
  if (!sprite.empty()) icon->sprite = on ? sprite : sprite + "_off";
}

}  // namespace game
