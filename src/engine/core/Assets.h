// Assets that designer-set fields can name: templates (prefabs), sound
// clips and animation clips. They are loaded once per content folder.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

// A template file: one object tree, instantiated by the world.
struct TemplateAsset;
using TemplateRef = std::shared_ptr<const TemplateAsset>;

// One sound clip: a name from the sound recipes and, where a device plays
// real sound, its samples (mono, 16-bit). Loading a level makes its clips
// without samples and with a way to make them (render): the samples are
// made the first time they are needed, so the level's first frame is not
// spent making every sound it might play.
struct AudioClipData {
  std::string name;
  float length = 0;  // seconds
  int sampleRate = 44100;
  mutable std::vector<int16_t> samples;
  mutable std::function<std::vector<int16_t>()> render;  // empty once the samples are made

  const std::vector<int16_t>& Samples() const {
    if (render) {
      samples = render();
      render = nullptr;
    }
    return samples;
  }
  bool Rendered() const { return !render; }
};
using AudioClipRef = std::shared_ptr<const AudioClipData>;

// A surface look, named in content/materials.json: a colour, how much it
// glows, and whether it is the highlight drawn around a chosen object.
struct Material {
  std::string name;
  Color color{1, 1, 1, 1};
  float glow = 0;        // 0: plain shading; above 0, an emissive rim of that strength
  bool outline = false;  // drawn as a bright outline around the object
};
using MaterialRef = std::shared_ptr<const Material>;

// An operation of a behaviour bound by name in a scene file: button
// presses and clip events. The class and operation are checked when the
// file loads.
struct CallBinding {
  Ref<GameObject> target;
  std::string className;
  std::string operation;
  // Calls the operation on the first component of the class on the target;
  // a missing target is a warning in the log.
  void Invoke() const;
};

// One keyframed property of an animation clip.
struct AnimTrack {
  std::string path;      // object below the player's object; empty = the object itself
  std::string property;  // "localPosition", "localScale", "localEulerAngles", "active",
                         // "alpha", "color", "enabled", "fillAmount", or "param:NAME"
  std::vector<float> times;
  std::vector<Vec4> values;  // as many components as the property needs
};

struct AnimEvent {
  float time = 0;
  std::string path;  // object whose behaviour is called; empty = the player's object
  std::string className;
  std::string operation;
};

struct AnimClip {
  std::string name;
  float length = 0;
  bool loop = false;
  std::vector<AnimTrack> tracks;
  std::vector<AnimEvent> events;
};
using AnimClipRef = std::shared_ptr<const AnimClip>;

}  // namespace engine
