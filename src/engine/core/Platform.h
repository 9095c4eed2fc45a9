// What the game needs from the machine it runs on, beyond the window, the
// pointer and the sound card, which the backend hands to the app itself.
// This class is a plain POSIX machine with nothing to shake (the desktop and
// headless runs); a backend overrides what differs on its machine (the web
// build vibrates through the browser and copies saved files to IndexedDB).
// Kits and the game reach the machine only through here.
#pragma once
#include <string>

namespace engine {

class Platform {
 public:
  virtual ~Platform() = default;

  // A haptic pulse of this length. A plain machine has nothing to vibrate.
  virtual void Vibrate(int milliseconds);
  // Replaces a file in one step: whoever reads it finds the old text or the
  // new, never half of one, even when the game is killed right after. False
  // when it could not be written (the old file then stays).
  virtual bool ReplaceFile(const std::string& path, const std::string& text);
  // Adds text at the end of a file, creating it. False when it could not.
  virtual bool AppendToFile(const std::string& path, const std::string& text);
  // A setting the machine gives the game by name (as settings.json in the
  // data folder names it: "adsKey"); empty when it gives none. A plain
  // machine reads the environment: FEAST_ADS_KEY for "adsKey".
  virtual std::string Setting(const std::string& name);

  // The machine of the running world; the plain one when no world runs.
  static Platform& Current();
  static Platform& Plain();
};

}  // namespace engine
