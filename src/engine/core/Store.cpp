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
  bool ok = doc.is_object();
  std::map<std::string, int> values;
  if (ok) {
    for (auto& [key, value] : doc.items()) {
      if (!value.is_number_integer() || value.get<int64_t>() < INT32_MIN || value.get<int64_t>() > INT32_MAX) {
        ok = false;
        break;
      }
      values[key] = value.get<int>();
    }
  }
  if (!ok) {
    Log::Warning("saved data in " + _path + " is unreadable; starting from the defaults");
    return;
  }
  _values = std::move(values);
}

int Store::GetInt(const std::string& key, int defaultValue) const {
  auto it = _values.find(key);
  return it == _values.end() ? defaultValue : it->second;
}

void Store::SetInt(const std::string& key, int value) { _values[key] = value; }
bool Store::HasKey(const std::string& key) const { return _values.count(key) != 0; }
void Store::DeleteKey(const std::string& key) { _values.erase(key); }

bool Store::Save() {
  if (_path.empty()) return true;
  nlohmann::json doc = nlohmann::json::object();
  for (auto& [k, v] : _values) doc[k] = v;
  if (!(_platform ? *_platform : Platform::Current()).ReplaceFile(_path, doc.dump(2) + "\n")) {
    Log::Warning("could not save data to " + _path);
    return false;
  }
  return true;
}

}  // namespace engine
