/*
 * Maps animated property names to functions that write a sampled value onto a game object, and
 * samples keyframe tracks to produce such values. A name is looked up in one table, built on first
 * use and constant afterwards. Every value travels as a Vec4, whatever the property's real type,
 * and each entry's function takes the components it needs. An object lacking the component an
 * entry writes to is left untouched.
 */
#include "engine/ui/AnimProperty.h"

#include <algorithm>
#include <map>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

namespace engine {

namespace {

// The first component of the object that is of the class.
Component* ComponentOfClass(GameObject& go, const ClassInfoBase& cls) {
  for (const auto& c : go.components())
    if (c->Info().IsA(cls)) return c.get();
  return nullptr;
}

// Writes a sampled value into a described field by its kind.
void WriteField(const FieldInfo& field, Component& c, const Vec4& v) {
  void* at = field.address(c);
  // The cast trusts the described kind to match the field's real type; kinds not listed here are
  // skipped silently.
  switch (field.type.kind) {
    case FieldKind::Float: *static_cast<float*>(at) = v.x; break;
    case FieldKind::Color: *static_cast<Vec4*>(at) = v; break;
    case FieldKind::Vec3: *static_cast<Vec3*>(at) = Vec3(v); break;
    default: break;
  }
}

}  // namespace

struct AnimPropertyTable {
  std::map<std::string, AnimProperty> byName;

  void Add(const std::string& name, bool stepped, std::function<void(GameObject&, const Vec4&)> apply,
           AnimProperty::Pose pose = AnimProperty::Pose::None) {
    AnimProperty p;
    p.name = name;
    p.stepped = stepped;
    p.pose = pose;
    p._apply = std::move(apply);
    // With a duplicate name, emplace keeps the first entry and drops the later one.
    byName.emplace(name, std::move(p));
  }
  // A described field, taken by the first of the classes the object carries.
  void AddField(const std::string& name, std::vector<const ClassInfoBase*> classes) {
    std::vector<std::pair<const ClassInfoBase*, const FieldInfo*>> setters;
    // Fields are looked up once, while the table is built; only the component search runs on each
    // write.
    for (const ClassInfoBase* cls : classes) setters.emplace_back(cls, cls->FindField(name));
    Add(name, false, [setters](GameObject& go, const Vec4& v) {
      for (const auto& [cls, field] : setters)
        if (Component* c = ComponentOfClass(go, *cls)) {
          WriteField(*field, *c, v);
          return;
        }
    });
  }

  AnimPropertyTable() {
    using Pose = AnimProperty::Pose;
    Add("localPosition", false, [](GameObject& go, const Vec4& v) { go.transform().localPosition = Vec3(v); },
        Pose::LocalPosition);
    Add("localScale", false, [](GameObject& go, const Vec4& v) { go.transform().localScale = Vec3(v); },
        Pose::LocalScale);
    Add("localEulerAngles", false,
        [](GameObject& go, const Vec4& v) { go.transform().SetLocalEulerAngles(Vec3(v)); }, Pose::LocalRotation);
    Add("active", true, [](GameObject& go, const Vec4& v) { go.SetActive(v.x >= 0.5f); });
    AddField("alpha", {&InfoOf<CanvasGroup>()});
    // Order is priority: on an object with both, only the Image is coloured.
    AddField("color", {&InfoOf<Image>(), &InfoOf<Text>()});
    AddField("fillAmount", {&InfoOf<Image>()});
    // These two tell others of the change (a canvas's children, a slider's
    // listeners), so they go through the class's own setter.
    Add("enabled", true, [](GameObject& go, const Vec4& v) {
      if (auto* cv = go.GetComponent<Canvas>()) cv->SetEnabled(v.x >= 0.5f);
    });
    Add("value", false, [](GameObject& go, const Vec4& v) {
      if (auto* s = go.GetComponent<Slider>()) s->SetValue(v.x);
    });
  }
};

const AnimProperty* AnimProperty::Find(const std::string& name) {
  // Returned pointers stay valid between calls because the table is never changed once built.
  static const AnimPropertyTable table;
  auto it = table.byName.find(name);
  return it == table.byName.end() ? nullptr : &it->second;
}

Vec4 SampleTrack(const AnimTrack& track, float time, bool stepped) {
  const auto& t = track.times;
  // The track needs at least one key; times outside its range hold the end values.
  if (time <= t.front()) return track.values.front();
  if (time >= t.back()) return track.values.back();
  // Finds the first key later than time. With keys at 0, 1 and 3 and time 2, i is 2 and f is 0.5.
  // The range checks above keep i between 1 and the last index.
  size_t i = size_t(std::upper_bound(t.begin(), t.end(), time) - t.begin());
  float a = t[i - 1], b = t[i];
  if (stepped || b <= a) return track.values[i - 1];
  float f = (time - a) / (b - a);
  return glm::mix(track.values[i - 1], track.values[i], f);
}

}  // namespace engine
