// A small level for the live-audience tests: the game manager with its sound
// player, a light, the chat with its card pool, the viewer counter, the mood
// bar, a streamer and the foods on the table. Written into a copy of the
// shipped content, so the real chat card template and sounds are used.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TestWorld.h"
#include "engine/audio/HeadlessAudioDevice.h"
#include "game/audience/BarController.h"
#include "game/audience/CommentMovement.h"
#include "game/audience/CommentsController.h"
#include "game/audience/ObjectPooling.h"
#include "game/audience/ViewerController.h"

namespace test {

struct ChatOptions {
  // Foods on the table: name and whether the streamer wants it.
  std::vector<std::pair<std::string, bool>> foods = {{"Burger", true}, {"Pizza", true}, {"Donut", true},
                                                     {"Sushi", true}, {"Broccoli", false}};
  int buildIndex = 2;  // the game manager's id
  int poolSize = 12;
  // Without the level timer the sound player lets every request sound, so a
  // test can count the requests.
  bool timer = true;
  bool foodPanel = false;
  bool hasBreakTime = false;
  std::string extraObjects;     // more scene objects, comma-led JSON
  std::string managerChildren;  // more children of the game manager, comma-led JSON
};

inline std::string ChatSceneJson(const ChatOptions& o) {
  std::string foods;
  for (const auto& [name, happy] : o.foods)
    foods += R"(, {"name": ")" + name + R"(", "components": [{"type": "TargetFood", "name": ")" + name +
             R"(", "happyFood": )" + (happy ? "true" : "false") + "}]}";
  std::string children =
      R"({"name": "Audio", "components": [{"type": "AudioSource"}, {"type": "AudioManager", "delayBetweenClip": 0.12,
         "clips": ["sniff", "chew_soft", "chew_crunch", "chew_squish", "happy", "sad", "laugh", "angry", "huhu_happy",
                   "burning_hiss", "vomit", "gulp", "bite_1", "bite_2", "bite_3", "bite_4", "star_ding",
                   "wrong_buzzer"]}]})";
  if (o.timer) children += R"(, {"name": "Timer", "components": [{"type": "Timer"}]})";
  children += o.managerChildren;
  return std::string(R"({"name": "Chat", "objects": [
    {"name": "GameManager", "components": [{"type": "GameManager"}], "children": [)") +
         children + R"(]},
    {"name": "Light", "components": [{"type": "Light", "color": [1, 0.9, 0.8, 1]}]},
    {"name": "Chat", "components": [{"type": "Canvas"},
      {"type": "CommentsController", "spawnInterval": 1, "objectPool": "Chat", "spawnPos": "Chat/SpawnPos",
       "icons": ["avatar_cat", "avatar_fox"], "goodComments": ["so tasty", "yum"], "badComments": ["gross", "boo"],
       "goodEmoji": ["A", "B"], "badEmoji": ["X", "Y"], "stillNotSelect": "nothing yet",
       "commentParticle": "Chat/CommentParticle", "heartParticle": "Chat/HeartParticle",
       "hasBreakTime": )" + (o.hasBreakTime ? "true" : "false") + R"(},
      {"type": "ObjectPooling", "pools": [{"objectPrefab": "templates/CommentCard.json", "poolSize": )" +
         std::to_string(o.poolSize) + R"(, "parentCanvas": "Chat"}]}], "children": [
      {"name": "SpawnPos", "position": [150, 880, 0]},
      {"name": "CommentParticle", "components": [{"type": "ParticleEffect"}]},
      {"name": "HeartParticle", "components": [{"type": "ParticleEffect"}]}]},
    {"name": "Viewers", "components": [{"type": "ViewerController"}, {"type": "Text", "text": "0"}]},
    {"name": "Bar", "components": [{"type": "Slider"}, {"type": "BarController", "slider": "Bar",
      "handleParticle": "Bar/Handle"}], "children": [{"name": "Handle", "components": [{"type": "ParticleEffect"}]}]},
    {"name": "Streamer", "components": [{"type": "Animator", "controllerFile": "anims/TestStreamer.controller.json"},
      {"type": "PlayerControllerV2"}]})" +
         (o.foodPanel ? R"(, {"name": "FoodPanel", "components": [{"type": "ScrollDetect"}]})" : "") + foods +
         o.extraObjects + "]}";
}

// A world over a chat scene, with handles on the audience's parts.
class ChatLevel {
 public:
  explicit ChatLevel(const ChatOptions& options = {}) {
    CopyShippedContent(dir);
    std::string scenes;
    for (int i = 0; i <= options.buildIndex; ++i) scenes += std::string(i ? ", " : "") + "\"chat.json\"";
    dir.Write("build.json", "{\"scenes\": [" + scenes + "]}");
    dir.Write("chat.json", ChatSceneJson(options));
    // The streamer stands still; the chat only sets its "Angry" flag.
    dir.Write("anims/TestIdle.json", R"({"name": "TestIdle", "length": 1, "loop": true, "tracks": []})");
    dir.Write("anims/TestStreamer.controller.json", R"({"parameters": [{"name": "Angry", "type": "bool"}],
      "defaultState": "IDLE", "states": [{"name": "IDLE", "clip": "anims/TestIdle.json"}], "transitions": []})");
    w = std::make_unique<TestWorld>(dir.path);
    loaded = w->Load(options.buildIndex);
    if (!loaded) {
      for (const auto& line : engine::Log::Captured())
        if (line.level == engine::LogLevel::Error) errors += line.text + "\n";
      return;
    }
    feed = game::CommentsController::Instance.Get();
    viewers = game::ViewerController::Instance.Get();
    bar = game::BarController::Instance.Get();
  }

  // The cards in the order the pool hands them out next.
  std::vector<game::CommentMovement*> Cards() const {
    std::vector<game::CommentMovement*> out;
    for (const auto& card : feed->objectPool->pools[0].pooledObjects)
      out.push_back(card->GetComponent<game::CommentMovement>());
    return out;
  }
  // The card handed out last.
  game::CommentMovement* LastCard() const { return Cards().back(); }

  int SoundsPlayed(const std::string& clip) const {
    auto& audio = dynamic_cast<engine::HeadlessAudioDevice&>((*w)->Service<engine::AudioDevice>());
    int n = 0;
    for (const auto& s : audio.played()) n += s.clip == clip;
    return n;
  }

  // Opens a request now and lets its request card come out.
  void StepUntilRequestOpen(double limit = 10) {
    const double end = (*w)->time() + limit;
    while (!feed->selectFood && (*w)->time() < end) w->Step();
  }

  TempDir dir;
  std::unique_ptr<TestWorld> w;
  bool loaded = false;
  std::string errors;  // why the scene did not load
  game::CommentsController* feed = nullptr;
  game::ViewerController* viewers = nullptr;
  game::BarController* bar = nullptr;
};

inline bool SameColor(const engine::Color& a, const engine::Color& b, float eps = 1e-4f) {
  for (int i = 0; i < 4; ++i)
    if (std::abs(a[i] - b[i]) > eps) return false;
  return true;
}

}  // namespace test
