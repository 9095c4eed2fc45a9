/*
 * Reads a small JSON object of named 32-bit integers once, at construction, and from then on
 * answers from memory until Save writes everything back. Loading sorts the entries into two maps:
 * usable integers, and other values kept as JSON text so that Save can return them to the file. A
 * key is never in both, because setting or deleting it also drops the kept text. A file that is
 * unusable as a whole is moved aside, and the store starts empty.
 */
#include "engine/core/Store.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/core/JsonFile.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"

namespace engine {

Store::Store(std::string path, Platform* platform) : _path(std::move(path)), _platform(platform) {
  if (!_path.empty()) LoadFile();
}

void Store::LoadFile() {
  std::string text, problem;
  switch (ReadSmallFile(_path, kMaxDataFileBytes, text, problem)) {
    case FileRead::Missing: return;  // first run: no file yet
    case FileRead::Refused: return SetAside(problem);
    case FileRead::Ok: break;
  }
  nlohmann::json doc;
  std::set<std::string> deep;
  if (!ParseJsonEntries(text, kMaxDataNesting, doc, deep, problem)) return SetAside("is unreadable (" + problem + ")");
  if (!doc.is_object()) return SetAside("is unreadable (not an object of entries)");
  if (!deep.empty()) {
    std::string names;
    for (const std::string& key : deep) names += (names.empty() ? "" : ", ") + nlohmann::json(key).dump();
    Log::Warning("saved data in " + _path + ": " + names + " nest deeper than " + std::to_string(kMaxDataNesting) +
                 " levels; left out");
  }
  // One bad entry costs only itself: the others (the level reached) stay,
  // and the bad one is written back untouched until the game sets that key
  // (unless it is too large to carry along).
  for (auto& [key, value] : doc.items()) {
    if (deep.count(key)) continue;
    // Unsigned numbers are tested first because the library counts them as integers too, and one
    // above the int64_t range would come out negative in the second test. 2147483647 fits,
    // 2147483648 does not, and 3.0 is stored as a float and fails both tests.
    bool fits = value.is_number_unsigned() ? value.get<uint64_t>() <= uint64_t(INT32_MAX)
                : value.is_number_integer() ? value.get<int64_t>() >= INT32_MIN && value.get<int64_t>() <= INT32_MAX
                                            : false;
    if (fits) {
      _values[key] = value.get<int>();
      continue;
    }
    std::string kept = value.dump();
    // Only the log text is cut, to 37 characters plus three dots; kept stays whole for Save.
    std::string shown = kept.size() > 40 ? kept.substr(0, 37) + "..." : kept;
    const bool carried = kept.size() <= kMaxKeptEntryBytes;
    Log::Warning("saved data in " + _path + ": " + nlohmann::json(key).dump() + " holds " + shown +
                 ", not a whole number of 32 bits; it keeps its default" + (carried ? "" : " and is left out"));
    if (carried) _unreadable[key] = std::move(kept);
  }
}

void Store::SetAside(const std::string& problem) {
  // The file is moved aside, not overwritten by the next save: whoever
  // looks into it later still has it.
  const std::string aside = _path + ".bad";
  if (std::rename(_path.c_str(), aside.c_str()) == 0)
    Log::Warning("the saved data " + _path + " " + problem + "; kept it as " + aside + " and starting from the defaults");
  else
    Log::Warning("the saved data " + _path + " " + problem + "; starting from the defaults (it could not be moved to " +
                 aside + ": " + std::strerror(errno) + ")");
}

int Store::GetInt(const std::string& key, int defaultValue) const {
  auto it = _values.find(key);
  return it == _values.end() ? defaultValue : it->second;
}

void Store::SetInt(const std::string& key, int value) {
  _values[key] = value;
  _unreadable.erase(key);
}
// An entry held only as unreadable text counts as absent, in line with GetInt giving the default
// for it.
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
  // Without a platform of its own, the store looks up the current one at each save, not at
  // construction.
  if (!(_platform ? *_platform : Platform::Current()).ReplaceFile(_path, doc.dump(2) + "\n")) {
    Log::Warning("could not save data to " + _path);
    return false;
  }
  return true;
}

}  // namespace engine
