/*
 * Looks the kit's keys up on first use and keeps them in one static record. Both accessors call
 * Load, which asks the platform first and the settings file second, and then return a reference
 * into that record. A settings file that cannot be used costs a warning and gives an empty key.
 */
#include "game/core/KestovaKey.h"

#include <nlohmann/json.hpp>

#include "engine/core/JsonFile.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/World.h"

namespace game {

namespace {
struct Keys {
  bool loaded = false;
  std::string ios;      // this build ships no iOS key
  std::string android;
};
Keys& Held() {
  static Keys keys;
  return keys;
}

std::string FromSettingsFile() {
  if (!engine::World::HasCurrent() || engine::World::Current().dataDir().empty()) return "";
  std::string path = engine::World::Current().dataDir() + "/settings.json";
  std::string text, problem;
  switch (engine::ReadSmallFile(path, engine::kMaxDataFileBytes, text, problem)) {
    // A missing file is an ordinary case and passes without a warning.
    case engine::FileRead::Missing: return "";
    case engine::FileRead::Refused:
      engine::Log::Warning(path + " " + problem + "; its advertising key is ignored");
      return "";
    case engine::FileRead::Ok: break;
  }
  nlohmann::json doc;
  if (!engine::ParseJson(text, engine::kMaxDataNesting, doc, problem)) {
    engine::Log::Warning(path + " is unreadable (" + problem + "); its advertising key is ignored");
    return "";
  }
  if (!doc.is_object()) {
    engine::Log::Warning(path + " is not a settings object; its advertising key is ignored");
    return "";
  }
  auto it = doc.find("adsKey");
  if (it == doc.end()) return "";
  if (!it->is_string()) {
    engine::Log::Warning(path + ": \"adsKey\" must be a text");
    return "";
  }
  return it->get<std::string>();
}

void Load() {
  Keys& k = Held();
  if (k.loaded) return;
  // Set before the lookup, so a key that was not found is not searched for again on each call.
  k.loaded = true;
  std::string fromMachine = engine::Platform::Current().Setting("adsKey");
  k.android = !fromMachine.empty() ? fromMachine : FromSettingsFile();
}
}  // namespace

const std::string& KestovaKey::SECRET_IOS() {
  Load();
  return Held().ios;
}

const std::string& KestovaKey::SECRET_ANDROID() {
  Load();
  return Held().android;
}

// This just clears the record; the next accessor call does the reading. References handed out
// earlier show the new contents, as the record itself stays in place.
void KestovaKey::Reload() { Held() = Keys{}; }

}  // namespace game
