#include "engine/core/Store.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"

namespace engine {

Store::Store(std::string path, Platform* platform) : _path(std::move(path)), _platform(platform) {
  if (!_path.empty()) LoadFile();
}

void Store::LoadFile() {
  std::ifstream in(_path, std::ios::binary);
  if (!in) return;  // first run: no file yet
  std::stringstream ss;
  ss << in.rdbuf();
  auto doc = nlohmann::json::parse(ss.str(), nullptr, false);
  if (!doc.is_object()) {
    Log::Warning("saved data in " + _path + " is unreadable; starting from the defaults");
    return;
  }
  // One bad entry costs only itself: the others (the level reached) stay,
  // and the bad one is written back untouched until the game sets that key.
  for (auto& [key, value] : doc.items()) {
    bool fits = value.is_number_unsigned() ? value.get<uint64_t>() <= uint64_t(INT32_MAX)
                : value.is_number_integer() ? value.get<int64_t>() >= INT32_MIN && value.get<int64_t>() <= INT32_MAX
                                            : false;
    if (fits) {
      _values[key] = value.get<int>();
      continue;
    }
    std::string shown = value.dump();
    if (shown.size() > 40) shown = shown.substr(0, 37) + "...";
    Log::Warning("saved data in " + _path + ": " + nlohmann::json(key).dump() + " holds " + shown +
                 ", not a whole number of 32 bits; it keeps its default");
    _unreadable[key] = value.dump();
  }
}

int Store::GetInt(const std::string& key, int defaultValue) const {
  auto it = _values.find(key);
  return it == _values.end() ? defaultValue : it->second;
}

void Store::SetInt(const std::string& key, int value) {
  _values[key] = value;
  _unreadable.erase(key);
}
bool Store::HasKey(const std::string& key) const { return _values.count(key) != 0; }
void Store::DeleteKey(const std::string& key) {
  _values.erase(key);
  _unreadable.erase(key);
}

bool Store::Save() {
  if (_path.empty()) return true;
  nlohmann::json doc = nlohmann::json::object();
  for (auto& [k, v] : _unreadable) doc[k] = nlohmann::json::parse(v);
  for (auto& [k, v] : _values) doc[k] = v;
  if (!(_platform ? *_platform : Platform::Current()).ReplaceFile(_path, doc.dump(2) + "\n")) {
    Log::Warning("could not save data to " + _path);
    return false;
  }
  return true;
}

}  // namespace engine
