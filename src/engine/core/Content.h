// The content folder: the build's scene list, scene files, templates,
// animation clips and sound clips. Files are read once and cached.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Assets.h"

namespace engine {

struct TemplateAsset {
  std::string file;                     // path inside the content folder
  std::shared_ptr<const nlohmann::json> root;  // the object tree
  // Does the root object list a component of this class? (Read from the
  // file, for checks that run without a game.)
  bool RootLists(const std::string& className) const;
};

class Content {
 public:
  // Reads content/build.json; problems are in errors().
  explicit Content(std::string rootDir);

  const std::string& root() const { return _root; }
  const std::vector<std::string>& scenes() const { return _scenes; }  // by build index
  int SceneCount() const { return int(_scenes.size()); }
  const std::vector<std::string>& errors() const { return _errors; }

  std::string PathOf(const std::string& file) const { return _root + "/" + file; }
  // Reads and parses a JSON file of the content folder; nullptr and an error
  // message naming the file (and line) when it is missing or malformed.
  std::shared_ptr<const nlohmann::json> ReadJson(const std::string& file, std::string& error);

  // The scene document of a build entry: a scene file as it stands, or a
  // level file (one with a "kind") composed into a scene by the game's
  // composer. Null, with every problem in errors (file and field), when it
  // does not load.
  std::shared_ptr<const nlohmann::json> SceneDocument(const std::string& file, std::vector<std::string>& errors);

  // Every file read since the content was made or last forgotten, for a
  // designer's loop that reloads when one of them changes.
  const std::set<std::string>& filesRead() const { return _filesRead; }
  // Drops every file read so far, so that the next load reads them afresh.
  void Forget();

  TemplateRef LoadTemplate(const std::string& file, std::string& error);
  AnimClipRef LoadAnimClip(const std::string& file, std::string& error);
  AudioClipRef LoadAudioClip(const std::string& name, std::string& error);
  MaterialRef LoadMaterial(const std::string& name, std::string& error);

  // Whether sound clips carry samples (false on the silent device: only lengths).
  void SetSynthesizeSamples(bool on) { _synthesizeSamples = on; }
  // Makes the samples of one loaded clip that has none yet; false when
  // every clip has them. The frame calls it once, so a level's sounds are
  // made over its first frames instead of all in the one that loads it.
  bool RenderPendingClip();

  // How a sound clip is made from its recipe in sounds.json: the audio
  // service sets it when it registers. Null and an error naming the file and
  // the clip when there is no such recipe or it is malformed.
  using AudioClipMaker = AudioClipRef (*)(const nlohmann::json& recipes, const std::string& name, bool withSamples,
                                          const std::string& file, std::string& error);
  static void SetAudioClipMaker(AudioClipMaker maker);

  // How a level file becomes a scene document: the game sets it when it
  // registers its components. It reads the parts it names through content.
  using SceneComposer = std::shared_ptr<const nlohmann::json> (*)(Content& content, const std::string& file,
                                                                   const nlohmann::json& level,
                                                                   std::vector<std::string>& errors);
  static void SetSceneComposer(SceneComposer composer);

 private:
  std::string _root;
  std::vector<std::string> _scenes;
  std::vector<std::string> _errors;
  bool _synthesizeSamples = false;
  std::map<std::string, std::shared_ptr<const nlohmann::json>> _json;
  std::map<std::string, std::shared_ptr<const nlohmann::json>> _composed;
  std::set<std::string> _filesRead;
  std::map<std::string, TemplateRef> _templates;
  std::map<std::string, AnimClipRef> _animClips;
  std::map<std::string, AudioClipRef> _audioClips;
  std::shared_ptr<const nlohmann::json> _soundRecipes;
  std::vector<std::weak_ptr<const AudioClipData>> _pendingClips;  // in the order they were loaded
  std::map<std::string, MaterialRef> _materials;
};

}  // namespace engine
