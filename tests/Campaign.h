// The shipped campaign as the tests walk it: every level of the build with
// its file, kind and streamer, read from content/build.json and the level
// files, so that a suite over "every cooking level" grows with the build.
#pragma once
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

namespace test {

struct CampaignLevel {
  int index = 0;
  std::string file, name, kind, streamer;
};

// gtest names a level by its file's name.
inline void PrintTo(const CampaignLevel& l, std::ostream* os) { *os << l.name << " (build index " << l.index << ")"; }

inline std::vector<CampaignLevel> Campaign() {
  std::vector<CampaignLevel> out;
  const std::string root = FEAST_CONTENT_DIR;
  std::ifstream in(root + "/build.json");
  nlohmann::json build = nlohmann::json::parse(in, nullptr, false);
  if (!build.is_object()) return out;
  int index = 0;
  for (const auto& f : build["scenes"]) {
    const std::string file = f.get<std::string>();
    std::ifstream lf(root + "/" + file);
    nlohmann::json level = nlohmann::json::parse(lf, nullptr, false);
    if (level.is_object() && level.contains("kind")) {
      CampaignLevel l;
      l.index = index;
      l.file = file;
      l.name = file.substr(file.rfind('/') + 1, file.size() - file.rfind('/') - 6);
      l.kind = level["kind"];
      l.streamer = level.value("streamer", "PlayerControllerV2");
      out.push_back(l);
    }
    ++index;
  }
  return out;
}

inline std::vector<int> LevelsWhere(const std::function<bool(const CampaignLevel&)>& keep) {
  std::vector<int> out;
  for (const auto& l : Campaign())
    if (keep(l)) out.push_back(l.index);
  return out;
}

// The usual streamer's eating levels, the bonus levels, the levels of the
// two other streamers, the cooking levels.
inline std::vector<int> EatingLevels() {
  return LevelsWhere([](const CampaignLevel& l) { return l.kind == "eating" && l.streamer == "PlayerControllerV2"; });
}
inline std::vector<int> ChangeOfPaceLevels() {
  return LevelsWhere([](const CampaignLevel& l) { return l.kind == "bonus" || l.streamer != "PlayerControllerV2"; });
}
inline std::vector<int> CookingLevels() {
  return LevelsWhere([](const CampaignLevel& l) { return l.kind == "cooking"; });
}

}  // namespace test
