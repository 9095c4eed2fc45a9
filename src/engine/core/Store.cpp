#include "engine/core/Store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"

namespace engine {

Store::Store(std::string path) : _path(std::move(path)) {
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
  std::string text = doc.dump(2) + "\n";
  std::string tmp = _path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  bool ok = fd >= 0;
  if (ok) {
    ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
  }
  ok = ok && std::rename(tmp.c_str(), _path.c_str()) == 0;
  if (!ok) {
    Log::Warning("could not save data to " + _path);
    std::remove(tmp.c_str());
    return false;
  }
  // Make the rename itself durable.
  std::string dir = _path.substr(0, _path.find_last_of('/') == std::string::npos ? 0 : _path.find_last_of('/'));
  if (!dir.empty()) {
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
      ::fsync(dfd);
      ::close(dfd);
    }
  }
  return true;
}

}  // namespace engine
