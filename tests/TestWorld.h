// The test world: a world over the shipped content or a small content
// folder written by the test, stepped with a fixed delta, with the log
// captured and the pointer pressed at screen points.
#pragma once
#include <cctype>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <map>
#include <memory>
#include <string>

#include "app/App.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/frame/Frame.h"
#include "game/GameComponents.h"
#include "game/core/GameManager.h"

namespace test {

// A throwaway folder, removed with the object.
class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/feast-test-XXXXXX";
    path = ::mkdtemp(pattern);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  void Write(const std::string& file, const std::string& text) const {
    auto full = std::filesystem::path(path) / file;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full) << text;
  }
  std::string path;
};

inline std::string ShippedContent() { return FEAST_CONTENT_DIR; }

// "voice running past the end" -> "VoiceRunningPastTheEnd", for case names.
inline std::string CaseName(const char* what) {
  std::string name;
  bool upper = true;
  for (const char* p = what; *p; ++p) {
    if (!std::isalnum(static_cast<unsigned char>(*p))) {
      upper = true;
      continue;
    }
    name += upper ? char(std::toupper(static_cast<unsigned char>(*p))) : *p;
    upper = false;
  }
  return name;
}

// Copies the shipped content so a test can change a file of it.
inline void CopyShippedContent(const TempDir& dir) {
  std::filesystem::copy(ShippedContent(), dir.path, std::filesystem::copy_options::recursive);
}

// Makes a copied level of the content a plain scene file (what the level
// composer makes of it), listed in the build in the level's place, so that a
// test can change what the engine loads. Returns the scene file's path.
inline std::string ComposedSceneFile(const TempDir& dir, const std::string& level) {
  app::RegisterComponents();
  engine::Content content(dir.path);
  std::vector<std::string> errors;
  auto doc = content.SceneDocument("levels/" + level + ".json", errors);
  EXPECT_NE(doc, nullptr) << level << ": " << (errors.empty() ? "" : errors[0]);
  if (!doc) return "";
  dir.Write("scenes/" + level + ".json", doc->dump(1));
  std::ifstream in(dir.path + "/build.json");
  std::string build((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string from = "\"levels/" + level + ".json\"";
  build.replace(build.find(from), from.size(), "\"scenes/" + level + ".json\"");
  dir.Write("build.json", build);
  return dir.path + "/scenes/" + level + ".json";
}

class TestWorld {
 public:
  explicit TestWorld(const std::string& contentDir = ShippedContent(), const std::string& dataDir = "",
                     uint64_t seed = 1) {
    app::RegisterComponents();
    engine::Log::ClearCaptured();
    engine::WorldConfig config;
    config.contentDir = contentDir;
    config.dataDir = dataDir;
    config.seed = seed;
    world = engine::MakeWorld(std::move(config));
  }
  ~TestWorld() {
    world.reset();
    game::GameManager::Instance.Reset();
  }

  engine::World& operator*() { return *world; }
  engine::World* operator->() { return world.get(); }

  // The build index of a shipped scene file.
  int SceneIndex(const std::string& file) const {
    const auto& scenes = world->content().scenes();
    for (size_t i = 0; i < scenes.size(); ++i)
      if (scenes[i] == file) return int(i);
    ADD_FAILURE() << file << " is not in the build";
    return -1;
  }
  bool Load(int buildIndex) { return world->LoadSceneNow(buildIndex); }
  void Step(int frames = 1, float dt = kDt) {
    for (int i = 0; i < frames; ++i) world->Step(dt);
  }
  // Steps to the last frame whose game time is not past t.
  void StepUntil(double t, float dt = kDt) {
    while (world->time() + dt <= t + 1e-5) world->Step(dt);
  }
  void StepSeconds(double s) { StepUntil(world->time() + s); }
  // A press at a screen point this frame and a release the next.
  void Tap(float x, float y) {
    engine::PointerState down;
    down.down = down.held = true;
    down.position = {x, y};
    world->Step(kDt, down);
    engine::PointerState up;
    up.up = true;
    up.position = {x, y};
    world->Step(kDt, up);
  }
  // Game time of the first captured line containing the text, or -1.
  static double TimeOfLog(const std::string& part) {
    for (const auto& l : engine::Log::Captured())
      if (l.text.find(part) != std::string::npos) return l.time;
    return -1;
  }
  static int CountLog(const std::string& part) {
    int n = 0;
    for (const auto& l : engine::Log::Captured()) n += l.text.find(part) != std::string::npos;
    return n;
  }

  static constexpr float kDt = 1.0f / 60.0f;
  std::unique_ptr<engine::World> world;
};

}  // namespace test
