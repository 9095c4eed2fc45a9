// The primitive shapes the scene is built from, as triangle meshes.
//
// A shape fills the box of its proportions (the largest side is 1), centred
// on the origin, with smooth normals and outward, counter-clockwise faces:
//   box       a box with softly rounded edges
//   sphere    an ellipsoid
//   capsule   a rod along its longest side with round ends
//   cylinder  upright (y), flat caps
//   cone      upright, base down, tip up
//   torus     a ring lying flat (in x and z), the tube as thick as the height
//   disc      a flat ellipse facing up (+y), both sides
//   quad      a flat rectangle facing the camera (-z), both sides
// Meshes depend only on the proportions and the detail, so one mesh serves
// every object of the same shape and proportions whatever its size.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct ShapeVertex {
  Vec3 position;
  Vec3 normal;
};

struct ShapeMeshData {
  std::vector<ShapeVertex> vertices;
  std::vector<uint32_t> indices;  // triangles
  bool twoSided = false;          // flat shapes are seen from both sides
};

// Whether the name is one of the shapes above.
bool IsKnownShape(const std::string& shape);

// The proportions a mesh is built for: the size divided by its largest side,
// rounded to 1/64 so that nearby sizes share a mesh. Flat sides stay 0.
Vec3 ShapeProportions(const Vec3& size);

// The mesh of a shape (an unknown name gives the box) in the proportions
// given, with that many segments around its round parts (half as many along).
ShapeMeshData BuildShapeMesh(const std::string& shape, const Vec3& proportions, int segments);

// Segments enough for a round shape that looks this many pixels tall on
// screen: from 12 for a crumb to 48 for a body filling half the screen.
// Returns one of a few steps, so meshes are shared.
int SegmentsForPixels(float pixels);

}  // namespace engine
