// The machine under the web game: the browser. Vibrations go to its vibrate
// call where it has one; files are written as on any machine, into the
// page's memory, and the data folder is then copied to IndexedDB, so that a
// reload or a closed tab finds it. Link WebPlatform.js (--pre-js) with the
// game: it mounts the data folder and reads it from IndexedDB before main.
#pragma once
#include "engine/core/Platform.h"

namespace engine {

class WebPlatform : public Platform {
 public:
  // The game's data folder, kept in IndexedDB.
  static constexpr const char* kDataDir = "/save";

  void Vibrate(int milliseconds) override;
  bool ReplaceFile(const std::string& path, const std::string& text) override;
  bool AppendToFile(const std::string& path, const std::string& text) override;
};

}  // namespace engine
