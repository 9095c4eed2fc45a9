/*
 * Loads the JSON files of a content folder and turns them into scene documents, templates,
 * animation clips, materials and sound clips. Files go through ReadJson, which caches the parsed
 * document; the loaders above it check the fields and cache their own results. A failed load gives
 * null and is not cached, so the next request tries again. The sound maker and the scene composer
 * are process-wide functions that must be set before the loads that need them. Sound samples can
 * come later than the clip, one clip per RenderPendingClip call.
 */
#include "engine/core/Content.h"

#include <nlohmann/json.hpp>

#include "engine/core/ClassInfo.h"
#include "engine/core/JsonFile.h"

namespace engine {

using nlohmann::json;

namespace {

// How many values a key of this property carries after its time, or 0 for a property that is not
// known. The rfind calls at position 0 are prefix tests, so "param:speed" gives 1 whatever follows
// the colon.
int PropertyWidth(const std::string& property) {
  if (property == "localPosition" || property == "localScale" || property == "localEulerAngles") return 3;
  if (property == "color") return 4;
  if (property == "alpha" || property == "fillAmount" || property == "active" || property == "enabled" ||
      property == "value" || property.rfind("param:", 0) == 0 || property.rfind("blendShape:", 0) == 0)
    return 1;
  return 0;
}

}  // namespace

// Nothing is returned to the caller on failure: a build.json that cannot be read or has no scene
// list leaves scenes() empty and the reason in errors().
Content::Content(std::string rootDir) : _root(std::move(rootDir)) {
  std::string error;
  auto build = ReadJson("build.json", error);
  if (!build) {
    _errors.push_back(error);
    return;
  }
  if (!build->is_object() || !build->contains("scenes") || !(*build)["scenes"].is_array()) {
    _errors.push_back(PathOf("build.json") + ": \"scenes\" must be a list of scene files");
    return;
  }
  for (const auto& s : (*build)["scenes"]) {
    if (!s.is_string()) {
      // A bad entry is skipped and takes no build index: ["a.json", 5, "b.json"] gives b.json
      // index 1.
      _errors.push_back(PathOf("build.json") + ": every entry of \"scenes\" must be a file name");
      continue;
    }
    _scenes.push_back(s.get<std::string>());
  }
  if (_scenes.empty()) _errors.push_back(PathOf("build.json") + ": \"scenes\" lists no scene file; the game has nothing to load");
}

std::shared_ptr<const json> Content::ReadJson(const std::string& file, std::string& error) {
  if (auto it = _json.find(file); it != _json.end()) return it->second;
  // Noted before the read, so a missing or malformed file is listed too and a reload loop can
  // notice when it is mended.
  _filesRead.insert(file);
  std::string text, problem;
  switch (ReadSmallFile(PathOf(file), kMaxContentFileBytes, text, problem)) {
    case FileRead::Ok: break;
    case FileRead::Missing: error = PathOf(file) + ": cannot read the file"; return nullptr;
    case FileRead::Refused: error = PathOf(file) + ": " + problem; return nullptr;
  }
  auto doc = std::make_shared<json>();
  if (!ParseJson(text, kMaxContentNesting, *doc, problem)) {
    error = PathOf(file) + ": " + problem;
    return nullptr;
  }
  _json[file] = doc;
  return doc;
}

TemplateRef Content::LoadTemplate(const std::string& file, std::string& error) {
  if (auto it = _templates.find(file); it != _templates.end()) return it->second;
  auto doc = ReadJson(file, error);
  if (!doc) return nullptr;
  if (!doc->is_object()) {
    error = PathOf(file) + ": a template is one object";
    return nullptr;
  }
  auto t = std::make_shared<TemplateAsset>();
  t->file = file;
  // Shares the cached document instead of copying it, so the template keeps its tree alive even
  // after Forget clears the cache.
  t->root = doc;
  _templates[file] = t;
  return t;
}

// Checks and converts in one pass and caches the clip only at the end, so an error midway never
// leaves a half-read clip behind. The classes that its events name must be registered before this
// runs.
AnimClipRef Content::LoadAnimClip(const std::string& file, std::string& error) {
  if (auto it = _animClips.find(file); it != _animClips.end()) return it->second;
  auto doc = ReadJson(file, error);
  if (!doc) return nullptr;
  const std::string where = PathOf(file);
  auto fail = [&](const std::string& what) {
    error = where + ": " + what;
    return nullptr;
  };
  const json& j = *doc;
  if (!j.is_object()) return fail("an animation clip is an object");
  for (auto& [key, v] : j.items())
    if (key != "name" && key != "length" && key != "loop" && key != "tracks" && key != "events")
      return fail("unknown field \"" + key + "\"");
  auto clip = std::make_shared<AnimClip>();
  if (!j.contains("name") || !j["name"].is_string()) return fail("\"name\" must be a text");
  clip->name = j["name"];
  if (!j.contains("length") || !IsFloat(j["length"]) || j["length"].get<float>() < 0)
    return fail("\"length\" must be a number of seconds, 0 or more");
  clip->length = j["length"];
  if (j.contains("loop")) {
    if (!j["loop"].is_boolean()) return fail("\"loop\" must be true or false");
    clip->loop = j["loop"];
  }
  if (j.contains("tracks")) {
    if (!j["tracks"].is_array()) return fail("\"tracks\" must be a list");
    clip->tracks.reserve(j["tracks"].size());
    int ti = 0;
    for (const auto& t : j["tracks"]) {
      std::string at = "tracks[" + std::to_string(ti++) + "]";
      if (!t.is_object() || !t.contains("property") || !t["property"].is_string())
        return fail(at + ": needs a \"property\"");
      AnimTrack track;
      track.property = t["property"];
      if (t.contains("path")) {
        if (!t["path"].is_string()) return fail(at + ".path must be a text");
        track.path = t["path"];
      }
      int width = PropertyWidth(track.property);
      if (width == 0) return fail(at + ".property: unknown property \"" + track.property + "\"");
      if (!t.contains("keys") || !t["keys"].is_array() || t["keys"].empty())
        return fail(at + ".keys must be a list of [time, value...]");
      float last = -1;
      track.times.reserve(t["keys"].size());
      track.values.reserve(t["keys"].size());
      for (const auto& k : t["keys"]) {
        // One entry for the time plus the property's width: a "localPosition" key has four, such
        // as [0.5, 1, 2, 3], and an "alpha" key has two.
        if (!k.is_array() || int(k.size()) != width + 1)
          return fail(at + ".keys: each key is [time, " + std::to_string(width) + " value(s)]");
        Vec4 v(0);
        for (int i = 0; i <= width; ++i) {
          // The time at index 0 must be a number; the values after it may also be true or false.
          if (!IsFloat(k[size_t(i)]) && !(i > 0 && k[size_t(i)].is_boolean()))
            return fail(at + ".keys: values must be numbers");
        }
        float time = k[0];
        // Times may repeat but not go back: 0, 0.5, 0.5 is accepted, while 0, 0.5, 0.4 is refused.
        if (time < last) return fail(at + ".keys must be in time order");
        last = time;
        // True is stored as 1 and false as 0, so the "active" key [0.5, true] becomes time 0.5
        // with 1 in the first component. Components beyond the width keep their starting value.
        for (int i = 0; i < width; ++i)
          v[i] = k[size_t(i + 1)].is_boolean() ? (k[size_t(i + 1)].get<bool>() ? 1.f : 0.f) : k[size_t(i + 1)].get<float>();
        track.times.push_back(time);
        track.values.push_back(v);
      }
      clip->tracks.push_back(std::move(track));
    }
  }
  if (j.contains("events")) {
    if (!j["events"].is_array()) return fail("\"events\" must be a list");
    int ei = 0;
    for (const auto& e : j["events"]) {
      std::string at = "events[" + std::to_string(ei++) + "]";
      if (!e.is_object() || !e.contains("time") || !IsFloat(e["time"]) || !e.contains("call") ||
          !e["call"].is_string())
        return fail(at + ": needs \"time\" and \"call\" (\"Class.Operation\")");
      AnimEvent ev;
      ev.time = e["time"];
      std::string call = e["call"];
      // Splits at the first dot: "Door.Open" gives class "Door" and operation "Open", and further
      // dots stay in the operation.
      size_t dot = call.find('.');
      if (dot == std::string::npos) return fail(at + ".call \"" + call + "\" must be Class.Operation");
      ev.className = call.substr(0, dot);
      ev.operation = call.substr(dot + 1);
      const ClassInfoBase* info = ComponentRegistry::Find(ev.className);
      if (!info) return fail(at + ".call: unknown class \"" + ev.className + "\"");
      // FindCall sees just the class's own list, so a base class's operation counts only if the
      // description took it over, as Inherit does.
      if (!info->FindCall(ev.operation))
        return fail(at + ".call: " + ev.className + " has no operation \"" + ev.operation + "\"");
      if (e.contains("path")) {
        if (!e["path"].is_string()) return fail(at + ".path must be a text");
        ev.path = e["path"];
      }
      clip->events.push_back(std::move(ev));
    }
  }
  _animClips[file] = clip;
  return clip;
}

namespace {
Content::AudioClipMaker g_clipMaker = nullptr;
Content::SceneComposer g_composer = nullptr;
}  // namespace

void Content::SetSceneComposer(SceneComposer composer) { g_composer = composer; }

std::shared_ptr<const json> Content::SceneDocument(const std::string& file, std::vector<std::string>& errors) {
  if (auto it = _composed.find(file); it != _composed.end()) return it->second;
  std::string error;
  auto doc = ReadJson(file, error);
  if (!doc) {
    errors.push_back(error);
    return nullptr;
  }
  // Without a "kind" the document goes back unchecked, straight from the JSON cache; only composed
  // levels are kept in _composed.
  if (!doc->is_object() || !doc->contains("kind")) return doc;
  if (!g_composer) {
    errors.push_back(PathOf(file) + ": a level file, and no level composer is registered");
    return nullptr;
  }
  auto scene = g_composer(*this, file, *doc, errors);
  if (scene) _composed[file] = scene;
  return scene;
}

// Assets already handed out live on through their shared pointers; only later loads see the new
// files. The scene list stays as the constructor read it.
void Content::Forget() {
  _json.clear();
  _composed.clear();
  _templates.clear();
  _animClips.clear();
  _materials.clear();
  _soundRecipes.reset();
  _filesRead.clear();
}

void Content::SetAudioClipMaker(AudioClipMaker maker) { g_clipMaker = maker; }

AudioClipRef Content::LoadAudioClip(const std::string& name, std::string& error) {
  if (auto it = _audioClips.find(name); it != _audioClips.end()) return it->second;
  if (!g_clipMaker) {
    error = "sound clip \"" + name + "\": no sound service is registered to make it";
    return nullptr;
  }
  // Held apart from the JSON cache because the render functions below share it. If the read fails
  // it stays null, and the next clip tries again.
  if (!_soundRecipes) {
    _soundRecipes = ReadJson("sounds.json", error);
    if (!_soundRecipes) return nullptr;
  }
  // The recipe is checked now; the samples, when a device plays them, are
  // made later (RenderPendingClip, or the first play).
  auto measured = g_clipMaker(*_soundRecipes, name, false, PathOf("sounds.json"), error);
  if (!measured) return nullptr;
  // Without samples the measured clip is the final one. The cache is looked up first, so switching
  // samples on later does not change a clip already loaded.
  if (!_synthesizeSamples) {
    _audioClips[name] = measured;
    return measured;
  }
  auto clip = std::make_shared<AudioClipData>(*measured);
  // Captures the recipes by shared pointer and the texts by value, not this Content, so a clip can
  // still render after Forget. If the maker fails then, the clip gets an empty sample list and the
  // message is dropped.
  clip->render = [recipes = _soundRecipes, name, file = PathOf("sounds.json")] {
    std::string problem;
    AudioClipRef full = g_clipMaker(*recipes, name, true, file, problem);
    return full ? full->samples : std::vector<int16_t>();
  };
  _audioClips[name] = clip;
  // The list holds weak pointers, so waiting here does not by itself keep a clip alive.
  _pendingClips.push_back(clip);
  return clip;
}

// Drops clips that are gone or already rendered until it finds one to render, so a call makes at
// most one clip's samples. With A already played and B waiting, the first call removes both,
// renders B and returns true; the next returns false.
bool Content::RenderPendingClip() {
  while (!_pendingClips.empty()) {
    AudioClipRef clip = _pendingClips.front().lock();
    _pendingClips.erase(_pendingClips.begin());
    if (clip && !clip->Rendered()) {
      clip->Samples();
      return true;
    }
  }
  return false;
}

}  // namespace engine

namespace engine {

// All materials share materials.json, parsed once through ReadJson, and each is built on first
// request. Fields the file leaves out keep the defaults of Material.
MaterialRef Content::LoadMaterial(const std::string& name, std::string& error) {
  if (auto it = _materials.find(name); it != _materials.end()) return it->second;
  auto doc = ReadJson("materials.json", error);
  if (!doc) return nullptr;
  const std::string where = PathOf("materials.json");
  if (!doc->is_object() || !doc->contains(name)) {
    error = where + ": no material \"" + name + "\"";
    return nullptr;
  }
  const json& m = (*doc)[name];
  auto mat = std::make_shared<Material>();
  mat->name = name;
  for (auto& [key, v] : m.items()) {
    if (key == "color" && v.is_array() && (v.size() == 3 || v.size() == 4)) {
      for (size_t i = 0; i < v.size(); ++i) {
        if (!IsFloat(v[i])) {
          error = where + ": " + name + ".color must be numbers";
          return nullptr;
        }
        // A three-number color writes indices 0 to 2 and leaves the fourth component at its
        // default.
        mat->color[int(i)] = v[i];
      }
    } else if (key == "glow" && IsFloat(v)) {
      mat->glow = v;
    } else if (key == "outline" && v.is_boolean()) {
      mat->outline = v;
    } else {
      // Known keys with a wrong value end up here too, such as a color of two numbers or a "glow"
      // given as text.
      error = where + ": " + name + "." + key + ": unknown field or wrong type";
      return nullptr;
    }
  }
  _materials[name] = mat;
  return mat;
}

// Compares the exact class name in the root's own list: a derived class does not count, unlike
// with IsA, and child objects are not searched.
bool TemplateAsset::RootLists(const std::string& className) const {
  if (!root || !root->contains("components") || !(*root)["components"].is_array()) return false;
  for (const auto& c : (*root)["components"])
    if (c.is_object() && c.value("type", std::string()) == className) return true;
  return false;
}

}  // namespace engine
