/*
 * Feeds the state of a world, value by value, into one running 64-bit hash. Fingerprint starts
 * with the clock and frame count, then has Objects walk the active and the persistent scene, and
 * ends with the random generator's words. Objects hands each described field to Value, which picks
 * the bytes by the field's kind and calls itself for arrays and structs. References go in as paths
 * and names, not addresses, so separate processes can agree. The order of feeding is part of the
 * result.
 */
#include "app/Fingerprint.h"

#include <cstdio>
#include <cstring>

#include "engine/core/ClassInfo.h"
#include "engine/core/Content.h"
#include "engine/core/Random.h"

namespace app {

namespace {

using engine::FieldKind;
using engine::FieldType;

// FNV-1a over the bytes fed in, with a length before every text so that
// neighbouring texts cannot run into each other.
class Hasher {
 public:
  void Bytes(const void* data, size_t n) {
    auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) _h = (_h ^ p[i]) * 0x100000001B3ull;
  }
  template <class T>
  void Plain(const T& v) {
    // Trivially copyable types may still have padding with unset bytes, so pass only plain
    // numbers, not structs.
    static_assert(std::is_trivially_copyable_v<T>);
    Bytes(&v, sizeof v);
  }
  void Text(const std::string& s) {
    // "ab","c" goes in as 2ab1c and "a","bc" as 1a2bc; without the lengths both would be abc.
    Plain(uint64_t(s.size()));
    Bytes(s.data(), s.size());
  }
  void Floats(const float* f, int n) {
    for (int i = 0; i < n; ++i) {
      // Equal floats can differ here: 0.0f is 0x00000000, -0.0f is 0x80000000.
      uint32_t bits;
      std::memcpy(&bits, &f[i], sizeof bits);
      Plain(bits);
    }
  }
  uint64_t value() const { return _h; }

 private:
  uint64_t _h = 0xCBF29CE484222325ull;
};

std::string PathOf(const engine::GameObject* go) { return go ? go->transform().Path() : std::string("-"); }

// `at` must point to storage of exactly the type that `kind` names, as the casts are unchecked. A
// new kind needs its own case, or its fields add nothing to the hash.
void Value(Hasher& h, const FieldType& type, void* at) {
  switch (type.kind) {
    case FieldKind::Bool: h.Plain(uint8_t(*static_cast<bool*>(at))); break;
    case FieldKind::Int: h.Plain(int32_t(*static_cast<int*>(at))); break;
    case FieldKind::Float: h.Floats(static_cast<float*>(at), 1); break;
    case FieldKind::String: h.Text(*static_cast<std::string*>(at)); break;
    case FieldKind::Vec2: h.Floats(&(*static_cast<engine::Vec2*>(at))[0], 2); break;
    case FieldKind::Vec3: h.Floats(&(*static_cast<engine::Vec3*>(at))[0], 3); break;
    case FieldKind::Color: h.Floats(&(*static_cast<engine::Vec4*>(at))[0], 4); break;
    case FieldKind::Quat: {
      // Components are taken by name because the quaternion's order in memory depends on how glm
      // is configured.
      const engine::Quat& q = *static_cast<engine::Quat*>(at);
      float f[4] = {q.w, q.x, q.y, q.z};
      h.Floats(f, 4);
      break;
    }
    case FieldKind::ObjectRef: h.Text(PathOf(static_cast<engine::Ref<engine::GameObject>*>(at)->Get())); break;
    case FieldKind::ComponentRef: {
      engine::Component* c = type.getComponent(at);
      h.Text(c ? PathOf(&c->gameObject()) + ":" + c->ClassName() : std::string("-"));
      break;
    }
    case FieldKind::Template: {
      // Assets count by name alone; a change inside one does not show here.
      const auto& t = *static_cast<engine::TemplateRef*>(at);
      h.Text(t ? t->file : "-");
      break;
    }
    case FieldKind::AudioClip: {
      const auto& c = *static_cast<engine::AudioClipRef*>(at);
      h.Text(c ? c->name : "-");
      break;
    }
    case FieldKind::AnimClip: {
      const auto& c = *static_cast<engine::AnimClipRef*>(at);
      h.Text(c ? c->name : "-");
      break;
    }
    case FieldKind::Material: {
      const auto& m = *static_cast<engine::MaterialRef*>(at);
      h.Text(m ? m->name : "-");
      break;
    }
    case FieldKind::Binding: {
      const auto& b = *static_cast<engine::CallBinding*>(at);
      h.Text(PathOf(b.target.Get()) + ":" + b.className + "." + b.operation);
      break;
    }
    case FieldKind::Array: {
      size_t n = type.size(at);
      // The count keeps [1],[2,3] apart from [1,2],[3], and lets an empty array still leave a
      // mark.
      h.Plain(uint64_t(n));
      for (size_t i = 0; i < n; ++i) Value(h, *type.element, type.at(at, i));
      break;
    }
    case FieldKind::Struct:
      for (const auto& m : *type.members) Value(h, m.type, m.address(at));
      break;
  }
}

void Objects(Hasher& h, const engine::Scene& scene) {
  h.Text(scene.name);
  for (const auto& go : scene.objects()) {
    if (go->IsDestroying()) continue;
    const engine::Transform& t = go->transform();
    h.Text(t.Path());
    h.Text(go->tag);
    h.Plain(int32_t(go->layer));
    h.Plain(uint8_t(go->activeSelf()));
    h.Floats(&t.localPosition[0], 3);
    const float rotation[4] = {t.localRotation.w, t.localRotation.x, t.localRotation.y, t.localRotation.z};
    h.Floats(rotation, 4);
    h.Floats(&t.localScale[0], 3);
    for (const auto& c : go->components()) {
      if (c->IsDestroying()) continue;
      h.Text(c->ClassName());
      h.Plain(uint8_t(c->enabled()));
      for (const engine::FieldInfo& f : c->Info().fields) {
        h.Text(f.name);
        Value(h, f.type, f.address(*c));
      }
    }
  }
}

}  // namespace

uint64_t Fingerprint(engine::World& world) {
  Hasher h;
  h.Plain(world.time());
  h.Plain(int64_t(world.frameCount()));
  if (engine::Scene* active = world.ActiveScene()) Objects(h, *active);
  Objects(h, world.persistentScene());
  for (uint32_t word : engine::Random::State()) h.Plain(word);
  return h.value();
}

std::string FingerprintText(engine::World& world) {
  char text[17];
  // 16 digits and the closing zero fill the 17 chars; 0x2a prints as 000000000000002a. The cast
  // matches %llx where uint64_t is unsigned long.
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(Fingerprint(world)));
  return text;
}

}  // namespace app
