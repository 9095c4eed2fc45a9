// The sound and haptics switches of the start screen. Each press flips one
// setting, keeps it in the store ("Sound", "Haptics": 1 on, 0 off) and
// shows it on the switch's icon: its own sprite and the on colour when on,
// the sprite's "_off" picture and the off colour when off. The stored
// choices apply as the level starts.
#pragma once
#include <string>

#include "engine/core/ClassInfo.h"
#include "engine/ui/Image.h"

namespace game {

class SettingsToggles : public engine::Component {
 public:
  static constexpr const char* kClassName = "SettingsToggles";
  static void Describe(engine::ClassInfo<SettingsToggles>& c);

  engine::Ref<engine::Image> soundIcon;
  engine::Ref<engine::Image> hapticsIcon;
  engine::Color onColor{1, 1, 1, 1};
  engine::Color offColor{0.55f, 0.55f, 0.62f, 1};

  static constexpr const char* kSoundKey = "Sound";
  static constexpr const char* kHapticsKey = "Haptics";

  bool soundOn() const;
  bool hapticsOn() const;
  void ToggleSound();
  void ToggleHaptics();

  void Awake() override;
  void Start() override;

 private:
  void Apply();
  void Show(engine::Image* icon, const std::string& sprite, bool on) const;
  std::string _soundSprite, _hapticsSprite;  // the icons' pictures when on
};

}  // namespace game
