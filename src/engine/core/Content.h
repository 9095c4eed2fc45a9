// The content folder: the build's scene list, scene files, templates,
// animation clips and sound clips. Files are read once and cached.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Assets.h"

namespace engine {

struct TemplateAsset {
  std::string file;                     // path inside the content folder
  std::shared_ptr<const nlohmann::json> root;  // the object tree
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

  TemplateRef LoadTemplate(const std::string& file, std::string& error);
  AnimClipRef LoadAnimClip(const std::string& file, std::string& error);
  AudioClipRef LoadAudioClip(const std::string& name, std::string& error);
  MaterialRef LoadMaterial(const std::string& name, std::string& error);

  // Whether sound clips carry samples (false on the silent device: only lengths).
  void SetSynthesizeSamples(bool on) { _synthesizeSamples = on; }

  // How a sound clip is made from its recipe in sounds.json: the audio
  // service sets it when it registers. Null and an error naming the file and
  // the clip when there is no such recipe or it is malformed.
  using AudioClipMaker = AudioClipRef (*)(const nlohmann::json& recipes, const std::string& name, bool withSamples,
                                          const std::string& file, std::string& error);
  static void SetAudioClipMaker(AudioClipMaker maker);

 private:
  std::string _root;
  std::vector<std::string> _scenes;
  std::vector<std::string> _errors;
  bool _synthesizeSamples = false;
  std::map<std::string, std::shared_ptr<const nlohmann::json>> _json;
  std::map<std::string, TemplateRef> _templates;
  std::map<std::string, AnimClipRef> _animClips;
  std::map<std::string, AudioClipRef> _audioClips;
  std::shared_ptr<const nlohmann::json> _soundRecipes;
  std::map<std::string, MaterialRef> _materials;
};

}  // namespace engine
