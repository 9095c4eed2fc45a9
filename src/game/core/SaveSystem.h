// The game's only access to the persistent store: the level to resume at,
// and room for a score.
#pragma once
#include <memory>
#include <string>

namespace game {

class SaveSystem {
 public:
  static SaveSystem& Instance();

  int CurrentLevel() const { return GetIntData("Level", 1); }
  int Score() const { return GetIntData("Score", 0); }
  void SaveLevel(int value) { SetIntData("Level", value); }
  void SaveScore(int score) { SetIntData("Score", score); }

 private:
  void SetIntData(const std::string& key, int value);
  int GetIntData(const std::string& key, int defaultValue) const;
  static std::unique_ptr<SaveSystem> instance;
};

}  // namespace game
