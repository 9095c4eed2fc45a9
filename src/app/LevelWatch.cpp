#include "app/LevelWatch.h"

#include "engine/core/Log.h"

namespace app {

namespace {
std::filesystem::file_time_type TimeOf(const std::string& path) {
  std::error_code ec;
  auto t = std::filesystem::last_write_time(path, ec);
  return ec ? std::filesystem::file_time_type::min() : t;
}
}  // namespace

void LevelWatch::Remember() {
  _seen.clear();
  engine::Content& content = _world.content();
  for (const std::string& file : content.filesRead()) _seen[file] = TimeOf(content.PathOf(file));
}

LevelWatch::Outcome LevelWatch::Poll() {
  engine::Content& content = _world.content();
  _changed.clear();
  for (const auto& [file, time] : _seen)
    if (TimeOf(content.PathOf(file)) != time) {
      _changed = file;
      break;
    }
  if (_changed.empty()) return Outcome::Unchanged;
  // Everything is read afresh, so the new load sees every file as it is now.
  content.Forget();
  const bool loaded = _world.LoadSceneNow(_scene);
  // A file that did not load is watched too: saving it mended reloads.
  Remember();
  if (loaded) {
    engine::Log::Info("watch: " + _changed + " changed; level " + std::to_string(_scene) + " starts again");
    return Outcome::Restarted;
  }
  engine::Log::Warning("watch: " + _changed + " changed and level " + std::to_string(_scene) +
                       " does not load (see above); the last good one plays on");
  return Outcome::Refused;
}

}  // namespace app
