// The 3D part of the picture: every MeshRenderer through the main camera,
// lit by the scene's first light with soft shadows; the character's skin
// tint and full cheeks from its SkinnedMesh; the glowing outline of a
// chosen object; particle effects.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Math.h"
#include "engine/render/gl/GlProgram.h"

namespace engine {

class World;
class Camera;
class Transform;
class MeshRenderer;
class ParticlePainter;
class FractureMesh;
struct ShapeMeshData;

// How the shading is tuned: one place for the look of every scene.
struct SceneStyle {
  Color sky{0.78f, 0.8f, 0.98f, 1};     // ambient from above
  Color ground{0.5f, 0.42f, 0.52f, 1};  // ambient from below
  float outlineWidth = 0.007f;          // world units, the solid outline of a chosen object
  float glowWidth = 0.02f;              // world units, the soft glow around it
  float shadowMargin = 0.1f;            // world units round the shapes that cast shadows
};

class ScenePainter {
 public:
  static std::unique_ptr<ScenePainter> Create(std::string& error);
  bool Ready(std::string& error);  // see GlProgram::Ready
  ~ScenePainter();

  // Draws into the bound framebuffer, whose viewport (width x height
  // pixels) and scissor are set by the caller. Without a camera only the
  // background is drawn.
  void Draw(World& world, int width, int height);

  // Keeps a picture of the shapes that stood still (colour and depth) from
  // frame to frame and draws the shapes again only where the moving ones
  // and their shadows are: for a GL that draws on the CPU, where every
  // pixel costs and the large still set (the floor, the wall, the table)
  // is most of the frame. The picture is the same to the bit either way.
  void KeepStillPicture(bool keep);

 private:
  struct GpuMesh {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
    bool twoSided = false;
    uint64_t id = 0;         // never given twice, so a pose's key never meets another mesh's
    Vec3 low{0}, high{0};    // the corners of its bounds
  };
  // One shape to draw this frame.
  struct Item {
    const GpuMesh* mesh;
    const GpuMesh* shadowMesh;  // the same shape with less detail
    Mat4 model;
    glm::mat3 normalMatrix;
    Color color;
    float glow;
    const Material* outline;  // the highlight around it, or nullptr
    bool mirrored;            // the model matrix turns it inside out
    float extent;             // its largest side in the world
  };
  // The character whose body a SkinnedMesh describes.
  struct Character {
    const Transform* root;
    const Transform* body;
    const Transform* head;
    const Transform* jaw;
    MaterialRef skin;
    Color tint;
    float cheeks, jawFill;  // 0..1
  };

  // A fragment of a cut food: one mesh per colour of its faces.
  struct FragmentPiece {
    GpuMesh mesh;
    Color color;
  };
  struct FragmentLook {
    std::vector<FragmentPiece> pieces;
    bool seen = false;  // drawn this frame
  };

  ScenePainter() = default;
  static GpuMesh Upload(const ShapeMeshData& data);
  static void Free(GpuMesh& mesh);
  // A square depth texture a shadow is drawn into, and its framebuffer.
  static bool MakeDepthTarget(int size, unsigned& texture, unsigned& fbo);
  const std::vector<FragmentPiece>& FragmentMeshes(const FractureMesh& fragment);
  struct MeshKey {
    std::string shape;
    int x, y, z;  // proportions in 1/128
    int segments;
    // (Not a defaulted <=>: the web build's standard library has no <=> for strings.)
    bool operator<(const MeshKey& o) const {
      return std::tie(shape, x, y, z, segments) < std::tie(o.shape, o.x, o.y, o.z, o.segments);
    }
  };
  const GpuMesh& MeshFor(const std::string& shape, const Vec3& proportions, int segments);
  void Collect(World& world, const Camera& camera, int height);
  void AddItem(const std::string& shape, const Mat4& localToWorld, const Vec3& size, const Vec3& offset,
               const Color& color, float glow, const Material* outline);
  void AddCheeks(const Character& c);
  static bool CastsShadow(const Item& item);
  static Mat4 BoundsOf(const Item& item, const GpuMesh& mesh);  // the box round the mesh as the item is placed
  void DrawShadowMap(const Mat4& lightViewProjection);
  void DrawCasters(const Mat4& lightViewProjection, const std::vector<const Item*>& casters);
  void DrawItems(const Mat4& viewProjection, const Mat4& lightViewProjection, const Vec3& cameraPosition,
                 const Vec3& toLight, const Vec3& lightColor, double time, uint64_t look);
  using DrawList = std::function<void(const std::vector<const Item*>&)>;
  bool DrawFromStillPicture(const std::vector<const Item*>& opaque, const Mat4& viewProjection,
                            const Mat4& lightViewProjection, uint64_t look, const DrawList& draw);
  bool ResizeStillPicture(int width, int height);

  SceneStyle _style;
  std::unique_ptr<GlProgram> _lit, _flat, _shadow;
  std::unique_ptr<ParticlePainter> _particles;
  std::map<MeshKey, GpuMesh> _meshes;
  std::map<int, FragmentLook> _fragmentLooks;  // by the fragment's instance number
  Vec3 _eye{0};               // where the camera is, for each shape's detail
  float _pixelsPerUnit = 1;   // on-screen pixels of one world unit one unit away
  std::vector<Item> _items;
  std::vector<Character> _characters;
  std::vector<std::string> _warnedShapes;
  unsigned _shadowFbo = 0, _shadowDepth = 0;
  // The shadows of the casters that stood still for a while (the table, the
  // set, the foods at rest), drawn once into _stillDepth and copied into the
  // shadow map each frame; only what moves is drawn on top. A caster is
  // known by a hash of its mesh and its pose.
  struct StillAge {
    uint64_t key;
    int age;  // frames it has stood still
    const Item* item = nullptr;
    bool operator<(const StillAge& o) const { return key < o.key; }
  };
  unsigned _stillFbo = 0, _stillDepth = 0;  // made when something first stands still
  bool _stillSetFailed = false;              // the GL could not make them
  unsigned _stillCopyFbo = 0, _stillCopyDepth = 0;  // copied from _stillDepth as the map is, for the kept picture
  std::vector<StillAge> _casters, _lastCasters;   // sorted by key
  std::vector<uint64_t> _stillKeys;               // the casters in _stillDepth, sorted
  uint64_t _stillLight = 0;                       // the light's square they were drawn for
  uint64_t _stillShadowsDrawn = 0;                // how many times _stillDepth was drawn
  bool _shadowMapIsStill = false;                 // the map holds the still set alone
  std::vector<const Item*> _movingCasters;        // drawn over the still shadows this frame
  // The kept picture of the still shapes, lit by the still shadows alone;
  // a shape is known by its mesh, pose, colour and glow. It is drawn again
  // when the look of the frame changes (the camera, the light, the picture's
  // size, the still shadows), when one of its shapes moves or goes, or when
  // enough newcomers have stood still.
  bool _keepPicture = false;
  bool _pictureFailed = false;  // the GL could not keep it or copy it into the frame
  bool _pictureCopied = false;  // it was copied into a frame once
  bool _pictureBgra = false;    // kept in the window's order of colours, where the GL can
  bool _pictureValid = false;
  unsigned _pictureFbo = 0, _pictureColor = 0, _pictureDepth = 0;
  int _pictureWidth = 0, _pictureHeight = 0;
  int _pictureX = 0, _pictureY = 0;  // where in the frame's framebuffer it was drawn
  std::vector<StillAge> _shapes, _lastShapes;  // sorted by key
  std::vector<uint64_t> _pictureKeys;          // the shapes in the picture, sorted
  uint64_t _pictureLook = 0, _lastLook = 0;
  int _shadowSize = 1024;
  float _shadowReach = 1;  // half the side of the square the shadow map covers this frame, world units
};

}  // namespace engine
