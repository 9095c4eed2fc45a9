// What a player sees of the 3D scene, for tests: the shapes the renderer
// draws, rasterised through the main camera into a small picture that
// tells, for each pixel, whose surface is in front. Each shape belongs to
// an owner chosen by the test (a food, the hands, ...), so a test can ask
// how much of one owner the others hide.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/World.h"

namespace test {

class ScenePicture {
 public:
  // Which owner a shape on this object belongs to; -1 for shapes the test
  // does not care about (they still hide what is behind them).
  using OwnerOf = std::function<int(const engine::Transform&)>;

  // Draws every active MeshRenderer of the world; `scale` is the size of
  // the picture against the screen.
  ScenePicture(engine::World& world, const OwnerOf& ownerOf, float scale = 0.5f);

  // Pixels that the owner's shapes cover, whether in front or hidden.
  int Area(int owner) const;
  // Of those, the pixels where something else is in front: any other
  // owner or unowned shape when `by` is empty, else only the owners in `by`.
  int HiddenBy(int owner, const std::vector<int>& by = {}) const;
  // The owner in front at a screen point (screen pixels); -1 for none or
  // for an unowned shape.
  int SeenAt(float x, float y) const;

 private:
  int Pixel(float x, float y) const;
  float _scale;
  int _width, _height;
  std::vector<float> _nearness;  // 1/z of the nearest surface, 0 where there is none
  std::vector<int> _front;       // its owner
  std::map<int, std::vector<bool>> _covers;  // per owner, the pixels its shapes cover
};

// Where the shapes below an object reach on the screen: the box around all
// of their corners and outlines, in screen pixels, and the part that reaches
// furthest out of the screen (or nearest its edge).
struct ScreenExtent {
  engine::Vec2 low{1e9f, 1e9f}, high{-1e9f, -1e9f};
  std::string outermost;  // the path of that part
  float outside = -1e9f;  // how far it is out of the screen, in pixels; negative inside
  bool Inside() const { return outside <= 0; }
};
ScreenExtent ScreenExtentOf(engine::World& world, const engine::Transform& root);

// The box around the shapes drawn below an object, in the world.
struct WorldBox {
  engine::Vec3 low{1e9f}, high{-1e9f};
  engine::Vec3 Center() const { return (low + high) * 0.5f; }
};
WorldBox WorldBoxOf(const engine::Transform& root);

}  // namespace test
