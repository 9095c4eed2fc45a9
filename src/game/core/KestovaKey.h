// The advertising and analytics kit's application keys. They are settings,
// not part of the code: the Android key is the platform's "adsKey" setting
// (on a plain machine the FEAST_ADS_KEY environment variable), else "adsKey"
// in settings.json in the data folder.
#pragma once
#include <string>

namespace game {

class KestovaKey {
 public:
  static const std::string& SECRET_IOS();
  static const std::string& SECRET_ANDROID();
  // Reads the settings again (after the data folder is known, and in tests).
  static void Reload();
};

}  // namespace game
