// The persistent integer store: a few named integers that survive restarts.
// Kept as a small JSON file; every Save replaces it in one step through the
// platform (on a plain machine: a temporary file, flushed, renamed over the
// old one), so a game killed right after a write keeps the new value and
// never finds half a file.
#pragma once
#include <cstddef>
#include <map>
#include <string>

namespace engine {

class Platform;

class Store {
 public:
  // An empty path keeps the store in memory only. Files are written through
  // the platform given (none: the running world's).
  explicit Store(std::string path = "", Platform* platform = nullptr);

  int GetInt(const std::string& key, int defaultValue) const;
  void SetInt(const std::string& key, int value);
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  // Writes the file now. False (with a warning in the log) when it could not.
  bool Save();
  const std::string& path() const { return _path; }

 private:
  void LoadFile();
  // Moves a file that cannot be read to <path>.bad and says so.
  void SetAside(const std::string& problem);
  // An entry the game cannot read is written back as it was up to this size.
  static constexpr size_t kMaxKeptEntryBytes = 1024;
  std::string _path;
  Platform* _platform;
  std::map<std::string, int> _values;
  std::map<std::string, std::string> _unreadable;  // entries that are not integers, as JSON text, kept as they were
};

}  // namespace engine
