// Where on screen a shape, and the shadow it casts, can reach: the parts of
// the picture the painter draws again when it keeps a picture of the shapes
// that stand still and only the moving ones change.
//
// A box here is the cube [-1, 1]^3 taken through an affine matrix into the
// world: a shape's bounds, turned and stretched as the shape is.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// The pixels [x0, x1) x [y0, y1) of a picture, rows counted from the bottom
// as GL counts them.
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  int64_t area() const { return empty() ? 0 : int64_t(x1 - x0) * (y1 - y0); }
};

// The pixels of a width x height picture seen through viewProjection that
// anything inside the box can cover, with a pixel to spare round it; the
// whole picture when the box reaches the eye's plane or behind it.
PixelRect PixelsOf(const Mat4& viewProjection, const Mat4& box, int width, int height);

// The room where a caster inside a box can darken what lies behind it, in
// the light's space (its orthographic lightViewProjection, -1..1 on each
// axis): the box's outline as the light sees it, widened by margin (light
// units), from the box's nearest depth to the far end of the light's view.
struct ShadowRoom {
  Vec3 low{0}, high{0};
};
ShadowRoom ShadowRoomOf(const Mat4& lightViewProjection, const Mat4& box, float margin);

// The pixels where the surface of a receiving box can lie inside a shadow
// room: the part of the box inside the room, projected; empty when the two
// do not meet.
PixelRect ShadowedPixels(const Mat4& viewProjection, const Mat4& lightViewProjection, const ShadowRoom& room,
                         const Mat4& receiver, int width, int height);

// Puts shadow rooms together, two into the room round both, while that
// costs nothing (the outline round both, as the light sees it, is no larger
// than the two outlines) or while more than `most` are left. Every place of
// the rooms stays inside one.
void JoinRooms(std::vector<ShadowRoom>& rooms, size_t most);

}  // namespace engine
