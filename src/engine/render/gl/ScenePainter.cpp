#include "engine/render/gl/ScenePainter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/FractureMesh.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Picking.h"
#include "engine/render/ScreenRegions.h"
#include "engine/render/gl/GlShaders.h"
#include "engine/render/gl/ParticlePainter.h"
#include "engine/render/gl/ShapeMesh.h"

namespace engine {

namespace {

// The blend shapes that fill the face: two swell the cheeks, two the jaw.
// Each runs from 0 to 100; the game drives them up to 200 for a full face.
constexpr int kCheekShapes[] = {24, 26};
constexpr int kJawShapes[] = {27, 29};

// Floors and walls only catch shadows: nothing stands under them, and
// drawing them into the shadow map would cost most of its time.
constexpr float kLargestCaster = 2.5f;  // world units
// Small parts (eyes, toppings) fall inside the shadows of what they sit on.
constexpr float kSmallestCaster = 0.05f;
// The step of the grid the shadow map's square is laid on, world units.
constexpr float kShadowGrid = 0.25f;
// Frames a caster stands still before its shadow is drawn with the still
// set, and how many such casters wait before the set is drawn again.
constexpr int kStillFrames = 20;
constexpr size_t kStillNewcomers = 6;
// What is drawn again over the kept picture is rounded out to tiles of this
// size (in pixels), and the frame is drawn whole when that would cover more
// than this share of it.
constexpr int kTile = 16;
constexpr double kMostRedrawnShare = 0.7;
// Round a moving caster's outline as the light sees it, in shadow map
// texels: the look-up's step off the surface and off the texel grid, and
// the four texels it blends.
constexpr float kShadowReachTexels = 5;
// GL_BGRA_EXT, of GL_EXT_texture_format_BGRA8888.
constexpr GLenum kBgra = 0x80E1;

bool IsUnder(const Transform* t, const Transform* root) {
  for (; t; t = t->parent())
    if (t == root) return true;
  return false;
}

// The object a highlight belongs to: the thing a finger picks, so that a
// chosen food glows as a whole; a part of nothing pickable glows alone.
const Transform* HighlightHost(const Transform& t) {
  const Transform* owner = PickableOwner(t);
  return owner ? owner : &t;
}

// Calls fn on each shown component of a class (live, active and enabled), in
// the order the world took them in, from the world's own list of the class.
template <class T, class Fn>
void ForEachShown(World& world, Fn fn) {
  for (Component* c : world.ComponentsOf(InfoOf<T>()))
    if (c && !c->IsDestroying() && c->isActiveAndEnabled()) fn(*static_cast<T*>(c));
}

Vec3 ColumnLengths(const Mat4& m) {
  return Vec3(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2])));
}

}  // namespace

bool ScenePainter::MakeDepthTarget(int size, unsigned& texture, unsigned& fbo) {
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return complete;
}

std::unique_ptr<ScenePainter> ScenePainter::Create(std::string& error) {
  std::unique_ptr<ScenePainter> p(new ScenePainter());
  p->_lit = GlProgram::Build("scene", shaders::kSceneVertex, shaders::kSceneFragment);
  p->_flat = GlProgram::Build("outline", shaders::kSceneVertex, shaders::kFlatFragment);
  p->_shadow = GlProgram::Build("shadow", shaders::kShadowVertex, shaders::kShadowFragment);
  p->_particles = ParticlePainter::Create();

  // The still casters' map is made when something first stands still: a
  // level's first frames have none, and its 4 MB would only be cleared.
  if (!MakeDepthTarget(p->_shadowSize, p->_shadowDepth, p->_shadowFbo)) {
    error = "the shadow map framebuffer is not complete on this GL";
    return nullptr;
  }
  return p;
}

bool ScenePainter::Ready(std::string& error) {
  return _lit->Ready(error) && _flat->Ready(error) && _shadow->Ready(error) && _particles->Ready(error);
}

ScenePainter::~ScenePainter() {
  for (auto& [key, m] : _meshes) Free(m);
  for (auto& [id, look] : _fragmentLooks)
    for (auto& piece : look.pieces) Free(piece.mesh);
  glDeleteFramebuffers(1, &_shadowFbo);
  glDeleteTextures(1, &_shadowDepth);
  glDeleteFramebuffers(1, &_stillFbo);
  glDeleteTextures(1, &_stillDepth);
  glDeleteFramebuffers(1, &_stillCopyFbo);
  glDeleteTextures(1, &_stillCopyDepth);
  ResizeStillPicture(0, 0);
}

const ScenePainter::GpuMesh& ScenePainter::MeshFor(const std::string& shape, const Vec3& q, int segments) {
  if (shape == "box" || shape == "quad") segments = 0;  // no round parts
  MeshKey key{shape, int(std::lround(q.x * 128)), int(std::lround(q.y * 128)), int(std::lround(q.z * 128)), segments};
  auto it = _meshes.find(key);
  if (it != _meshes.end()) return it->second;
  return _meshes.emplace(key, Upload(BuildShapeMesh(shape, q, segments))).first->second;
}

ScenePainter::GpuMesh ScenePainter::Upload(const ShapeMeshData& data) {
  static uint64_t meshesMade = 0;
  GpuMesh m;
  m.indexCount = int(data.indices.size());
  m.twoSided = data.twoSided;
  m.id = ++meshesMade;
  if (!data.vertices.empty()) m.low = m.high = data.vertices[0].position;
  for (const ShapeVertex& v : data.vertices) {
    m.low = glm::min(m.low, v.position);
    m.high = glm::max(m.high, v.position);
  }
  glGenVertexArrays(1, &m.vao);
  glBindVertexArray(m.vao);
  glGenBuffers(1, &m.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(ShapeVertex)), data.vertices.data(),
               GL_STATIC_DRAW);
  glGenBuffers(1, &m.ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint32_t)), data.indices.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ShapeVertex), (void*)offsetof(ShapeVertex, position));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(ShapeVertex), (void*)offsetof(ShapeVertex, normal));
  glBindVertexArray(0);
  return m;
}

void ScenePainter::Free(GpuMesh& m) {
  glDeleteVertexArrays(1, &m.vao);
  glDeleteBuffers(1, &m.vbo);
  glDeleteBuffers(1, &m.ibo);
}

// A fragment's faces are flat: each corner takes its face's normal. Faces of
// one colour go into one mesh.
const std::vector<ScenePainter::FragmentPiece>& ScenePainter::FragmentMeshes(const FractureMesh& fragment) {
  FragmentLook& look = _fragmentLooks[fragment.GetInstanceID()];
  look.seen = true;
  if (!look.pieces.empty() || fragment.parts.empty()) return look.pieces;
  std::vector<std::pair<Color, ShapeMeshData>> byColor;
  for (const auto& part : fragment.parts)
    for (const auto& face : part.faces) {
      if (face.points.size() < 3) continue;
      auto it = std::find_if(byColor.begin(), byColor.end(), [&](const auto& e) { return e.first == face.color; });
      if (it == byColor.end()) it = byColor.insert(byColor.end(), {face.color, ShapeMeshData{}});
      ShapeMeshData& data = it->second;
      Vec3 n(0);
      for (size_t i = 0; i < face.points.size(); ++i) {
        const Vec3& a = face.points[i];
        const Vec3& b = face.points[(i + 1) % face.points.size()];
        n += Vec3((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
      }
      if (glm::length(n) < 1e-12f) continue;
      n = glm::normalize(n);
      uint32_t base = uint32_t(data.vertices.size());
      for (const Vec3& p : face.points) data.vertices.push_back(ShapeVertex{p, n});
      for (uint32_t i = 1; i + 1 < face.points.size(); ++i) {
        data.indices.push_back(base);
        data.indices.push_back(base + i);
        data.indices.push_back(base + i + 1);
      }
    }
  for (auto& [color, data] : byColor) look.pieces.push_back(FragmentPiece{Upload(data), color});
  return look.pieces;
}

void ScenePainter::AddItem(const std::string& shape, const Mat4& localToWorld, const Vec3& size, const Vec3& offset,
                           const Color& color, float glow, const Material* outline) {
  bool unknown = !IsKnownShape(shape);
  const std::string known = unknown ? "box" : shape;
  if (unknown && std::find(_warnedShapes.begin(), _warnedShapes.end(), shape) == _warnedShapes.end()) {
    _warnedShapes.push_back(shape);
    Log::Warning("MeshRenderer shape \"" + shape + "\" is not a shape the renderer knows; it is drawn as a box");
  }
  Vec3 extent = glm::abs(size) * ColumnLengths(localToWorld);  // the shape's size in the world
  int flatAxis = known == "disc" ? 1 : known == "quad" ? 2 : -1;
  if (flatAxis >= 0) extent[flatAxis] = 0;
  for (int i = 0; i < 3; ++i)
    if (i != flatAxis && extent[i] < 1e-6f) return;  // scaled away: nothing to see
  Vec3 q = ShapeProportions(extent);
  Vec3 stretch;
  for (int i = 0; i < 3; ++i) stretch[i] = q[i] > 0 ? size[i] / q[i] : 1.0f;
  Item item;
  item.model = localToWorld * glm::translate(Mat4(1), offset) * glm::scale(Mat4(1), stretch);
  float largest = std::max({extent.x, extent.y, extent.z});
  // Rods and cans need their detail around, across the thickness.
  bool rod = known == "capsule" || known == "cylinder" || known == "cone";
  float across = rod ? extent.x + extent.y + extent.z - largest - std::min({extent.x, extent.y, extent.z}) : largest;
  float distance = std::max(glm::distance(Vec3(item.model[3]), _eye), 0.05f);
  int segments = SegmentsForPixels(across / distance * _pixelsPerUnit);
  item.mesh = &MeshFor(known, q, segments);
  // Shadows are soft and small: half the detail does.
  item.shadowMesh = &MeshFor(known, q, std::max(12, segments / 2));
  glm::mat3 linear(item.model);
  item.normalMatrix = glm::inverseTranspose(linear);
  item.mirrored = glm::determinant(linear) < 0;
  item.color = color;
  item.glow = glow;
  item.outline = outline;
  item.extent = largest;
  _items.push_back(item);
}

void ScenePainter::AddCheeks(const Character& c) {
  if (!c.head || c.cheeks <= 0.01f) return;
  // The cheeks sit below the eyes, on the side of the head the face is on.
  float faceZ = -0.13f;
  if (const Transform* eye = c.head->Find("EyeL")) faceZ = eye->localPosition.z;
  Color skin = c.skin ? c.skin->color : Color(1.0f, 0.8f, 0.65f, 1);
  Color blush = glm::mix(skin, Color(1.0f, 0.5f, 0.55f, 1), 0.35f) * c.tint;
  // Full cheeks bulge out of the head, sideways and forwards.
  float diameter = 0.03f + 0.13f * c.cheeks;
  Mat4 head = c.head->localToWorldMatrix();
  for (float side : {-1.0f, 1.0f})
    AddItem("sphere", head, Vec3(diameter, diameter * 0.9f, diameter * 0.85f),
            Vec3(side * (0.075f + 0.03f * c.cheeks), -0.05f, faceZ * (0.72f + 0.08f * c.cheeks)), blush, 0, nullptr);
}

void ScenePainter::Collect(World& world, const Camera& camera, int height) {
  _items.clear();
  _eye = camera.transform().position();
  _pixelsPerUnit = float(height) / (2 * std::tan(glm::radians(camera.fieldOfView) * 0.5f));
  _characters.clear();
  ForEachShown<SkinnedMesh>(world, [&](SkinnedMesh& skinned) {
    SkinnedMesh* body = &skinned;
    Character c;
    c.body = &body->transform();
    c.root = c.body->parent() ? c.body->parent() : c.body;
    c.head = c.root->Find("Head");
    c.jaw = c.root->Find("Head/Jaw");
    if (c.head)
      if (auto* headMesh = c.head->gameObject().GetComponent<MeshRenderer>())
        if (!headMesh->materials.empty()) c.skin = headMesh->materials[0];
    c.tint = body->color;
    auto fill = [&](const int (&shapes)[2]) {
      float sum = 0;
      for (int s : shapes) sum += body->GetBlendShapeWeight(s);
      return std::clamp(sum / 400.0f, 0.0f, 1.0f);
    };
    c.cheeks = fill(kCheekShapes);
    c.jawFill = fill(kJawShapes);
    _characters.push_back(c);
  });

  std::map<const Transform*, const Material*> highlighted;
  ForEachShown<MeshRenderer>(world, [&](const MeshRenderer& mr) {
    for (size_t i = 1; i < mr.materials.size(); ++i)
      if (mr.materials[i] && mr.materials[i]->outline) highlighted[HighlightHost(mr.transform())] = mr.materials[i].get();
  });

  ForEachShown<MeshRenderer>(world, [&](const MeshRenderer& drawn) {
    const MeshRenderer* mr = &drawn;
    const Transform& t = mr->transform();
    const Material* surface = mr->materials.empty() ? nullptr : mr->materials[0].get();
    Color color = surface ? surface->color : Colors::white;
    float glow = surface ? surface->glow : 0;
    Vec3 size = mr->size, offset = mr->offset;
    for (const Character& c : _characters) {
      if (!IsUnder(&t, c.root)) continue;
      // The skin takes the whole tint; the clothes half of it, so a red or
      // green face still reads as a face in a shirt.
      if (c.skin && surface == c.skin.get()) color *= c.tint;
      else if (&t == c.body) color *= glm::mix(Color(1), c.tint, 0.5f);
      if (&t == c.jaw) {
        size *= Vec3(1 + 0.55f * c.jawFill, 1 + 0.35f * c.jawFill, 1 + 0.45f * c.jawFill);
        offset.y -= 0.02f * c.jawFill;
      }
    }
    const Material* outline = nullptr;
    if (!highlighted.empty())
      for (const Transform* p = &t; p && !outline; p = p->parent())
        if (auto it = highlighted.find(p); it != highlighted.end()) outline = it->second;
    AddItem(mr->shape, t.localToWorldMatrix(), size, offset, color, glow, outline);
  });
  for (const Character& c : _characters) AddCheeks(c);

  // Fragments of cut foods; the meshes of fragments that are gone are freed.
  for (auto& [id, look] : _fragmentLooks) look.seen = false;
  ForEachShown<FractureMesh>(world, [&](FractureMesh& cut) {
    FractureMesh* fragment = &cut;
    Mat4 model = fragment->transform().localToWorldMatrix();
    glm::mat3 linear(model);
    Vec3 lo(1e30f), hi(-1e30f);
    for (const auto& part : fragment->parts)
      for (const auto& face : part.faces)
        for (const Vec3& p : face.points) {
          lo = glm::min(lo, p);
          hi = glm::max(hi, p);
        }
    if (lo.x > hi.x) return;
    Vec3 extent = (hi - lo) * ColumnLengths(model);
    for (const FragmentPiece& piece : FragmentMeshes(*fragment)) {
      Item item;
      item.mesh = item.shadowMesh = &piece.mesh;
      item.model = model;
      item.normalMatrix = glm::inverseTranspose(linear);
      item.mirrored = glm::determinant(linear) < 0;
      item.color = piece.color;
      item.glow = 0;
      item.outline = nullptr;
      // Pieces cast shadows however small: they lie loose on the block and in the pan.
      item.extent = std::max({extent.x, extent.y, extent.z, kSmallestCaster});
      _items.push_back(item);
    }
  });
  for (auto it = _fragmentLooks.begin(); it != _fragmentLooks.end();) {
    if (it->second.seen) {
      ++it;
      continue;
    }
    for (auto& piece : it->second.pieces) Free(piece.mesh);
    it = _fragmentLooks.erase(it);
  }
}

bool ScenePainter::CastsShadow(const Item& item) {
  return item.color.a >= 0.99f && item.extent <= kLargestCaster && item.extent >= kSmallestCaster;
}

namespace {
// FNV-1a over raw bytes: a pose that has not changed hashes the same.
uint64_t Hash(uint64_t h, const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}
constexpr uint64_t kHashStart = 14695981039346656037ull;
}  // namespace

void ScenePainter::DrawCasters(const Mat4& lightViewProjection, const std::vector<const Item*>& casters) {
  glClear(GL_DEPTH_BUFFER_BIT);
  _shadow->Use();
  _shadow->Set("uLightViewProjection", lightViewProjection);
  for (const Item* item : casters) {
    _shadow->Set("uModel", item->model);
    glBindVertexArray(item->shadowMesh->vao);
    glDrawElements(GL_TRIANGLES, item->shadowMesh->indexCount, GL_UNSIGNED_INT, nullptr);
  }
}

void ScenePainter::DrawShadowMap(const Mat4& lightViewProjection) {
  // The map holds the nearest depth of every caster whatever the order they
  // are drawn in, so the still ones can be drawn apart and copied in. A
  // caster still for a while joins the still set when the set is redrawn:
  // when one of it moves or goes, when the light's square moves, or when
  // enough newcomers have waited.
  const uint64_t light = Hash(kHashStart, &lightViewProjection, sizeof lightViewProjection);
  std::swap(_casters, _lastCasters);
  _casters.clear();
  for (const Item& item : _items) {
    if (!CastsShadow(item)) continue;
    uint64_t key = Hash(Hash(kHashStart, &item.shadowMesh->id, sizeof item.shadowMesh->id), &item.model, sizeof item.model);
    auto last = std::lower_bound(_lastCasters.begin(), _lastCasters.end(), StillAge{key, 0});
    int age = last != _lastCasters.end() && last->key == key ? last->age + 1 : 0;
    _casters.push_back({key, age, &item});
  }
  std::sort(_casters.begin(), _casters.end());
  size_t present = 0, waiting = 0;
  for (const StillAge& c : _casters) {
    bool baked = std::binary_search(_stillKeys.begin(), _stillKeys.end(), c.key);
    present += baked;
    waiting += !baked && c.age >= kStillFrames;
  }
  // (Keys are unique but for twin casters in one pose, which count alike.)
  bool rebake = light != _stillLight || present < _stillKeys.size() || waiting >= kStillNewcomers;

  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 4.0f);
  glViewport(0, 0, _shadowSize, _shadowSize);
  if (rebake) {
    _stillKeys.clear();
    std::vector<const Item*> still;
    for (const StillAge& c : _casters)
      if (c.age >= kStillFrames) {
        _stillKeys.push_back(c.key);
        still.push_back(c.item);
      }
    // Made like the shadow map, so it completes where that one did; if it
    // ever did not, every caster would simply be drawn each frame.
    if (!still.empty() && !_stillFbo && !MakeDepthTarget(_shadowSize, _stillDepth, _stillFbo)) {
      Log::Error("the still shadows' framebuffer is not complete on this GL: every shadow is drawn each frame");
      _stillSetFailed = true;
    }
    if (_stillSetFailed) _stillKeys.clear();
    if (!_stillKeys.empty()) {
      glBindFramebuffer(GL_FRAMEBUFFER, _stillFbo);
      DrawCasters(lightViewProjection, still);
    }
    _stillLight = light;
    ++_stillShadowsDrawn;
    // The kept picture is lit by the still shadows as the map gets them: by
    // the same copy (the GL's copy of a depth may round the last bit), or
    // cleared alike while there are none.
    if (_keepPicture && !_stillKeys.empty() &&
        (_stillCopyFbo || MakeDepthTarget(_shadowSize, _stillCopyDepth, _stillCopyFbo))) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, _stillFbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _stillCopyFbo);
      glBlitFramebuffer(0, 0, _shadowSize, _shadowSize, 0, 0, _shadowSize, _shadowSize, GL_DEPTH_BUFFER_BIT,
                        GL_NEAREST);
    } else if (_stillCopyFbo) {
      glBindFramebuffer(GL_FRAMEBUFFER, _stillCopyFbo);
      glClear(GL_DEPTH_BUFFER_BIT);
    }
  }
  std::vector<const Item*>& moving = _movingCasters;
  moving.clear();
  for (const StillAge& c : _casters)
    if (!std::binary_search(_stillKeys.begin(), _stillKeys.end(), c.key)) moving.push_back(c.item);
  // Nothing but the still set: the map already holds it unless it was redrawn.
  if (!moving.empty() || rebake || !_shadowMapIsStill) {
    // With no still set the map starts empty: a clear, where a copy would
    // cost the GL the compiling of its depth blit at the first frame.
    if (_stillKeys.empty()) {
      glBindFramebuffer(GL_FRAMEBUFFER, _shadowFbo);
      glClear(GL_DEPTH_BUFFER_BIT);
    } else {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, _stillFbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _shadowFbo);
      glBlitFramebuffer(0, 0, _shadowSize, _shadowSize, 0, 0, _shadowSize, _shadowSize, GL_DEPTH_BUFFER_BIT,
                        GL_NEAREST);
      glBindFramebuffer(GL_FRAMEBUFFER, _shadowFbo);
    }
    _shadow->Use();
    _shadow->Set("uLightViewProjection", lightViewProjection);
    for (const Item* item : moving) {
      _shadow->Set("uModel", item->model);
      glBindVertexArray(item->shadowMesh->vao);
      glDrawElements(GL_TRIANGLES, item->shadowMesh->indexCount, GL_UNSIGNED_INT, nullptr);
    }
    _shadowMapIsStill = moving.empty();
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
}

void ScenePainter::DrawItems(const Mat4& viewProjection, const Mat4& lightViewProjection, const Vec3& cameraPosition,
                             const Vec3& toLight, const Vec3& lightColor, double time, uint64_t look) {
  // The camera's view turns the world's handedness over, so faces that are
  // counter-clockwise from outside show clockwise on screen.
  auto cull = [](const Item& item, bool backFaces) {
    if (item.mesh->twoSided && backFaces) {
      glDisable(GL_CULL_FACE);
      return;
    }
    glEnable(GL_CULL_FACE);
    glFrontFace(item.mirrored ? GL_CCW : GL_CW);
    glCullFace(backFaces ? GL_BACK : GL_FRONT);
  };
  auto draw = [](const Item& item) {
    glBindVertexArray(item.mesh->vao);
    glDrawElements(GL_TRIANGLES, item.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
  };
  // The light's colour also tints the shade, half as much: a red flash
  // reddens the whole room and still leaves it readable.
  Vec3 ambientTint = glm::mix(Vec3(1), lightColor / std::max({lightColor.r, lightColor.g, lightColor.b, 1.0f}), 0.5f);
  _lit->Use();
  _lit->Set("uViewProjection", viewProjection);
  _lit->Set("uLightViewProjection", lightViewProjection);
  _lit->Set("uToLight", toLight);
  _lit->Set("uLightColor", lightColor);
  _lit->Set("uSky", Vec3(_style.sky) * ambientTint);
  _lit->Set("uGround", Vec3(_style.ground) * ambientTint);
  _lit->Set("uCameraPosition", cameraPosition);
  _lit->Set("uShadowTexel", 1.0f / float(_shadowSize));
  _lit->Set("uShadowOffset", 2.0f * 2 * _shadowReach / float(_shadowSize));
  _lit->Set("uInflate", 0.0f);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, _shadowDepth);
  _lit->Set("uShadowMap", 1);

  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  // Near shapes first, so the far ones (the wall, the floor) skip the
  // pixels already covered.
  std::vector<const Item*> opaque, seeThrough;
  for (const Item& item : _items) (item.color.a < 0.99f ? seeThrough : opaque).push_back(&item);
  auto distance = [&](const Item* i) {
    return glm::distance(Vec3(i->model[3]), cameraPosition) + 0.5f * i->extent;
  };
  std::sort(opaque.begin(), opaque.end(), [&](const Item* a, const Item* b) { return distance(a) < distance(b); });
  auto drawLit = [&](const std::vector<const Item*>& items) {
    for (const Item* litItem : items) {
      const Item& item = *litItem;
      cull(item, true);
      _lit->Set("uModel", item.model);
      _lit->Set("uNormalMatrix", item.normalMatrix);
      _lit->Set("uColor", item.color);
      _lit->Set("uGlow", item.glow);
      draw(item);
    }
  };
  if (!DrawFromStillPicture(opaque, viewProjection, lightViewProjection, look, drawLit)) drawLit(opaque);

  // The highlight: a solid rim just outside the surface (the inside of a
  // slightly larger copy), pulsing gently.
  float pulse = 0.5f + 0.5f * float(std::sin(time * 7.0));
  _flat->Use();
  _flat->Set("uViewProjection", viewProjection);
  for (const Item& item : _items) {
    if (!item.outline) continue;
    cull(item, false);
    _flat->Set("uModel", item.model);
    _flat->Set("uNormalMatrix", item.normalMatrix);
    _flat->Set("uInflate", _style.outlineWidth);
    Color c = item.outline->color;
    _flat->Set("uColor", Color(glm::min(Vec3(c) * (1.0f + 0.25f * pulse * std::max(item.outline->glow, 0.0f)), Vec3(1)), 1));
    draw(item);
  }

  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  std::sort(seeThrough.begin(), seeThrough.end(), [&](const Item* a, const Item* b) {
    return glm::distance(Vec3(a->model[3]), cameraPosition) > glm::distance(Vec3(b->model[3]), cameraPosition);
  });
  _lit->Use();
  for (const Item* item : seeThrough) {
    cull(*item, true);
    _lit->Set("uModel", item->model);
    _lit->Set("uNormalMatrix", item->normalMatrix);
    _lit->Set("uColor", item->color);
    _lit->Set("uGlow", item->glow);
    draw(*item);
  }
  // The soft glow around the highlight.
  _flat->Use();
  for (const Item& item : _items) {
    if (!item.outline) continue;
    cull(item, false);
    _flat->Set("uModel", item.model);
    _flat->Set("uNormalMatrix", item.normalMatrix);
    _flat->Set("uInflate", _style.glowWidth * (0.8f + 0.2f * pulse));
    _flat->Set("uColor", Color(Vec3(item.outline->color), 0.22f + 0.12f * pulse));
    draw(item);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(0);
}

Mat4 ScenePainter::BoundsOf(const Item& item, const GpuMesh& mesh) {
  return item.model * glm::translate(Mat4(1), (mesh.low + mesh.high) * 0.5f) *
         glm::scale(Mat4(1), (mesh.high - mesh.low) * 0.5f);
}

void ScenePainter::KeepStillPicture(bool keep) {
  _keepPicture = keep;
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  _pictureBgra = extensions && std::strstr(extensions, "GL_EXT_texture_format_BGRA8888");
}

bool ScenePainter::ResizeStillPicture(int width, int height) {
  if (width == _pictureWidth && height == _pictureHeight && _pictureFbo) return true;
  glDeleteFramebuffers(1, &_pictureFbo);
  if (_pictureBgra) glDeleteTextures(1, &_pictureColor);
  else glDeleteRenderbuffers(1, &_pictureColor);
  glDeleteRenderbuffers(1, &_pictureDepth);
  _pictureFbo = _pictureColor = _pictureDepth = 0;
  _pictureWidth = _pictureHeight = 0;
  _pictureValid = false;
  if (width <= 0 || height <= 0) return false;
  // A window keeps its colour as blue, green, red, alpha; a picture kept
  // alike copies across byte for byte, where another order is converted
  // pixel by pixel (a tenth of a software GL's frame).
  glGenFramebuffers(1, &_pictureFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, _pictureFbo);
  if (_pictureBgra) {
    glGenTextures(1, &_pictureColor);
    glBindTexture(GL_TEXTURE_2D, _pictureColor);
    glTexImage2D(GL_TEXTURE_2D, 0, kBgra, width, height, 0, kBgra, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _pictureColor, 0);
  } else {
    _pictureColor = AttachRenderbuffer(GL_COLOR_ATTACHMENT0, GL_RGBA8, 0, width, height);
  }
  // As the window's depth is kept, so that it copies straight across.
  _pictureDepth = AttachRenderbuffer(GL_DEPTH_STENCIL_ATTACHMENT, GL_DEPTH24_STENCIL8, 0, width, height);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
  _pictureWidth = width;
  _pictureHeight = height;
  return true;
}

// The kept picture stands for the still shapes where nothing moving can
// reach: there a full drawing would draw the same shapes in the same order
// with the same light, and the moving casters leave the shadow map as the
// still shadows alone have it. Everywhere else (the rectangles round the
// moving shapes and round where their shadows can fall on the still ones)
// the frame is cleared and every shape drawn as a full drawing would.
bool ScenePainter::DrawFromStillPicture(const std::vector<const Item*>& opaque, const Mat4& viewProjection,
                                        const Mat4& lightViewProjection, uint64_t look, const DrawList& draw) {
  if (!_keepPicture || _pictureFailed || !_stillCopyFbo) return false;
  std::swap(_shapes, _lastShapes);
  _shapes.clear();
  std::vector<uint64_t> keys;  // in the order of opaque
  for (const Item* item : opaque) {
    uint64_t key = Hash(kHashStart, &item->mesh->id, sizeof item->mesh->id);
    key = Hash(key, &item->model, sizeof item->model);
    key = Hash(key, &item->color, sizeof item->color);
    key = Hash(key, &item->glow, sizeof item->glow);
    keys.push_back(key);
    auto last = std::lower_bound(_lastShapes.begin(), _lastShapes.end(), StillAge{key, 0});
    int age = last != _lastShapes.end() && last->key == key ? last->age + 1 : 0;
    _shapes.push_back({key, age, item});
  }
  std::sort(_shapes.begin(), _shapes.end());
  // While the camera or the light moves every frame a picture would not
  // last to the next one.
  const bool steady = look == _lastLook;
  _lastLook = look;
  if (!steady) {
    _pictureValid = false;
    return false;
  }

  GLint target = 0, viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  glGetIntegerv(GL_VIEWPORT, viewport);
  const int width = viewport[2], height = viewport[3];
  size_t present = 0, waiting = 0;
  for (const StillAge& s : _shapes) {
    bool kept = std::binary_search(_pictureKeys.begin(), _pictureKeys.end(), s.key);
    present += kept;
    waiting += !kept && s.age >= kStillFrames;
  }
  const bool redraw = !_pictureValid || look != _pictureLook || present < _pictureKeys.size() ||
                      waiting >= kStillNewcomers || width != _pictureWidth || height != _pictureHeight ||
                      viewport[0] != _pictureX || viewport[1] != _pictureY;

  // Where the frame differs from the picture: round the shapes not in it,
  // and where the moving casters' shadows can fall on the shapes in it.
  auto inPicture = [&](uint64_t key) { return std::binary_search(_pictureKeys.begin(), _pictureKeys.end(), key); };
  if (redraw) {
    _pictureKeys.clear();
    for (const StillAge& s : _shapes)
      if (s.age >= kStillFrames) _pictureKeys.push_back(s.key);
  }
  std::vector<PixelRect> covers;  // in the order of opaque
  for (const Item* item : opaque) covers.push_back(PixelsOf(viewProjection, BoundsOf(*item, *item->mesh), width, height));
  std::vector<PixelRect> rects;
  for (size_t i = 0; i < opaque.size(); ++i)
    if (!inPicture(keys[i])) rects.push_back(covers[i]);
  std::vector<ShadowRoom> rooms;
  const float margin = kShadowReachTexels * 2.0f / float(_shadowSize);
  for (const Item* caster : _movingCasters)
    rooms.push_back(ShadowRoomOf(lightViewProjection, BoundsOf(*caster, *caster->shadowMesh), margin));
  JoinRooms(rooms, rooms.size());  // only those that cost nothing
  for (size_t i = 0; i < opaque.size(); ++i) {
    if (!inPicture(keys[i]) || covers[i].empty()) continue;
    const Mat4 receiver = BoundsOf(*opaque[i], *opaque[i]->mesh);
    for (const ShadowRoom& room : rooms)
      rects.push_back(ShadowedPixels(viewProjection, lightViewProjection, room, receiver, width, height));
  }
  // The rectangles on a grid of tiles, each row's runs of tiles one
  // rectangle: what is drawn again is masked by the stencil, so their number
  // costs little, and the grid keeps it small.
  const int columns = (width + kTile - 1) / kTile, rows = (height + kTile - 1) / kTile;
  std::vector<uint8_t> marked(size_t(columns) * size_t(rows), 0);
  for (const PixelRect& r : rects) {
    if (r.empty()) continue;
    for (int y = r.y0 / kTile; y <= (r.y1 - 1) / kTile; ++y)
      for (int x = r.x0 / kTile; x <= (r.x1 - 1) / kTile; ++x) marked[size_t(y) * size_t(columns) + size_t(x)] = 1;
  }
  rects.clear();
  PixelRect around{width, height, 0, 0};
  int64_t redrawn = 0;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < columns;) {
      if (!marked[size_t(y) * size_t(columns) + size_t(x)]) {
        ++x;
        continue;
      }
      int end = x;
      while (end < columns && marked[size_t(y) * size_t(columns) + size_t(end)]) ++end;
      PixelRect r{x * kTile, y * kTile, std::min(end * kTile, width), std::min((y + 1) * kTile, height)};
      rects.push_back(r);
      redrawn += r.area();
      around = {std::min(around.x0, r.x0), std::min(around.y0, r.y0), std::max(around.x1, r.x1), std::max(around.y1, r.y1)};
      x = end;
    }
  if (!redraw && double(redrawn) > kMostRedrawnShare * double(width) * double(height)) return false;

  const bool scissor = glIsEnabled(GL_SCISSOR_TEST);
  GLint scissorBox[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
  // The depth must come back to the bit, for what is drawn over it after
  // (the particles, the see-through shapes). The GL copies a depth and its
  // stencil byte for byte where both sides keep them alike and their rows
  // run the same way; otherwise it draws the copy through floating point,
  // which may round the last bit. A window keeps its rows from the top, so
  // the picture is kept upside down.
  const bool flip = target == 0;
  constexpr GLbitfield kCopied = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
  // The first copy tells whether the GL can copy the frame's depth.
  if (!_pictureCopied)
    while (glGetError() != GL_NO_ERROR) {
    }
  if (redraw) {
    // The still shapes are drawn where the frame is, lit by the still
    // shadows, and copied from there: a window's rows run the other way
    // from a framebuffer's, and the same shape drawn into each comes out a
    // shade apart here and there.
    if (!ResizeStillPicture(width, height)) {
      _pictureFailed = true;
      Log::Warning("the still set's picture cannot be kept on this GL; every frame is drawn whole");
      glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
      return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
    std::vector<const Item*> still;
    for (size_t i = 0; i < opaque.size(); ++i)
      if (inPicture(keys[i])) still.push_back(opaque[i]);
    glClear(GL_STENCIL_BUFFER_BIT);  // the picture's stencil stays clear: marks are made over it
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, _stillCopyDepth);
    draw(still);
    glBindTexture(GL_TEXTURE_2D, _shadowDepth);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(target));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _pictureFbo);
    glBlitFramebuffer(viewport[0], viewport[1], viewport[0] + width, viewport[1] + height, 0, flip ? height : 0,
                      width, flip ? 0 : height, kCopied, GL_NEAREST);
    _pictureX = viewport[0];
    _pictureY = viewport[1];
    _pictureLook = look;
    _pictureValid = true;
  } else {
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _pictureFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(target));
    glBlitFramebuffer(0, flip ? height : 0, width, flip ? 0 : height, viewport[0], viewport[1], viewport[0] + width,
                      viewport[1] + height, kCopied, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
  if (!_pictureCopied && glGetError() != GL_NO_ERROR) {
    _pictureFailed = true;
    _pictureValid = false;
    Log::Warning("the still set's picture cannot be copied on this GL; every frame is drawn whole");
    // What the still shapes left goes before the whole frame is drawn.
    if (scissor) glEnable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return false;
  }
  _pictureCopied = true;
  // Within the rectangles the frame is cleared and marked, and every shape
  // drawn again where it is marked, as a full drawing would draw it.
  auto clip = [&](const PixelRect& r) {
    int x0 = viewport[0] + r.x0, y0 = viewport[1] + r.y0, x1 = viewport[0] + r.x1, y1 = viewport[1] + r.y1;
    if (scissor) {
      x0 = std::max(x0, scissorBox[0]);
      y0 = std::max(y0, scissorBox[1]);
      x1 = std::min(x1, scissorBox[0] + scissorBox[2]);
      y1 = std::min(y1, scissorBox[1] + scissorBox[3]);
    }
    if (x1 <= x0 || y1 <= y0) return false;
    glScissor(x0, y0, x1 - x0, y1 - y0);
    return true;
  };
  glEnable(GL_SCISSOR_TEST);
  glClearStencil(1);
  for (const PixelRect& r : rects)
    if (clip(r)) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glClearStencil(0);
  if (!rects.empty() && clip(around)) {
    std::vector<const Item*> inside;  // a shape that cannot reach the rectangles draws nothing in them
    for (size_t i = 0; i < opaque.size(); ++i)
      if (covers[i].x0 < around.x1 && around.x0 < covers[i].x1 && covers[i].y0 < around.y1 && around.y0 < covers[i].y1)
        inside.push_back(opaque[i]);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    draw(inside);
    glDisable(GL_STENCIL_TEST);
  }
  glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
  if (!scissor) glDisable(GL_SCISSOR_TEST);
  return true;
}

void ScenePainter::Draw(World& world, int width, int height) {
  Camera* camera = Camera::Main(world);
  Color background = camera ? camera->background : Color(0.18f, 0.16f, 0.3f, 1);
  glClearColor(background.r, background.g, background.b, 1);
  glClearDepthf(1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!camera) return;

  Collect(world, *camera, height);
  Vec3 toLight = glm::normalize(Vec3(-0.35f, 0.8f, -0.5f));
  Vec3 lightColor(1);
  for (Light* light : world.FindObjectsOfType<Light>()) {
    if (!light->enabled()) continue;
    toLight = -light->transform().forward();
    lightColor = Vec3(light->color) * light->intensity;
    break;
  }

  // The shadow map covers what casts shadows, and no more, so its texels
  // stay small.
  Vec3 low(1e9f), high(-1e9f);
  for (const Item& item : _items)
    if (CastsShadow(item)) {
      low = glm::min(low, Vec3(item.model[3]) - Vec3(item.extent * 0.5f));
      high = glm::max(high, Vec3(item.model[3]) + Vec3(item.extent * 0.5f));
    }
  if (low.x > high.x) low = high = Vec3(0);
  // On a grid, so that a hand moving inside the square does not move the
  // square (and the still shadows stay drawn).
  low = glm::floor(low / kShadowGrid) * kShadowGrid;
  high = glm::ceil(high / kShadowGrid) * kShadowGrid;
  Vec3 centre = (low + high) * 0.5f;
  _shadowReach = std::clamp(glm::length(high - low) * 0.5f + _style.shadowMargin, 0.5f, 6.0f);
  Vec3 up = std::fabs(toLight.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  Mat4 lightView = glm::lookAt(centre + toLight * (_shadowReach + 2), centre, up);
  Mat4 lightViewProjection =
      glm::ortho(-_shadowReach, _shadowReach, -_shadowReach, _shadowReach, 0.0f, 2 * _shadowReach + 4) * lightView;
  Vec3 cameraPosition = camera->transform().position();

  // The picture's framebuffer, viewport and scissor come back after the
  // shadow map, which is drawn whole.
  GLint target = 0, viewport[4] = {0, 0, width, height};
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  glGetIntegerv(GL_VIEWPORT, viewport);
  const bool scissor = glIsEnabled(GL_SCISSOR_TEST);
  glDisable(GL_SCISSOR_TEST);
  DrawShadowMap(lightViewProjection);
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  if (scissor) glEnable(GL_SCISSOR_TEST);

  Mat4 viewProjection = camera->ProjectionMatrix() * camera->ViewMatrix();
  // Everything but the shapes that shades a pixel of them.
  uint64_t look = Hash(kHashStart, &viewProjection, sizeof viewProjection);
  look = Hash(look, &lightViewProjection, sizeof lightViewProjection);
  look = Hash(look, &cameraPosition, sizeof cameraPosition);
  look = Hash(look, &toLight, sizeof toLight);
  look = Hash(look, &lightColor, sizeof lightColor);
  look = Hash(look, &background, sizeof background);
  look = Hash(look, &_stillShadowsDrawn, sizeof _stillShadowsDrawn);
  DrawItems(viewProjection, lightViewProjection, cameraPosition, toLight, lightColor, world.time(), look);
  _particles->Draw(world, *camera, viewProjection);
}

}  // namespace engine
