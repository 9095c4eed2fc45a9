// Where a moving shape and its shadow can reach on screen: the painter
// draws only there over its kept picture of the still set, so a bound that
// leaves out a pixel leaves a stale one on screen. Each bound is checked
// against points sampled all through the boxes.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/ScreenRegions.h"

using namespace engine;

namespace {

constexpr int kWidth = 540, kHeight = 960;

// The eating levels' view: the camera in front of the table, looking at it.
Mat4 View() {
  return glm::perspective(glm::radians(60.0f), float(kWidth) / float(kHeight), 0.05f, 100.0f) *
         glm::lookAt(Vec3(0, 1.4f, -1.6f), Vec3(0, 0.9f, 0.4f), Vec3(0, 1, 0));
}

// An orthographic light over the scene, as the painter's shadow map has it.
Mat4 Light(const Vec3& toLight) {
  const float reach = 3;
  Vec3 centre(0, 0.8f, 0.5f);
  return glm::ortho(-reach, reach, -reach, reach, 0.0f, 2 * reach + 4) *
         glm::lookAt(centre + glm::normalize(toLight) * (reach + 2), centre, Vec3(0, 1, 0));
}

Mat4 Box(const Vec3& centre, const Vec3& half, float turnDegrees = 0) {
  return glm::translate(Mat4(1), centre) * glm::rotate(Mat4(1), glm::radians(turnDegrees), Vec3(0.3f, 1, 0.2f)) *
         glm::scale(Mat4(1), half);
}

// Calls fn with points all through the box (its faces and inside).
template <class Fn>
void Sample(const Mat4& box, Fn fn) {
  for (int i = 0; i <= 12; ++i)
    for (int j = 0; j <= 12; ++j)
      for (int k = 0; k <= 12; ++k) fn(Vec3(box * Vec4(i / 6.0f - 1, j / 6.0f - 1, k / 6.0f - 1, 1)));
}

// The pixel a world point falls on, or false off screen or behind the eye.
bool PixelOf(const Mat4& viewProjection, const Vec3& p, Vec2& pixel) {
  Vec4 clip = viewProjection * Vec4(p, 1);
  if (clip.w <= 0) return false;
  pixel = Vec2((clip.x / clip.w * 0.5f + 0.5f) * kWidth, (clip.y / clip.w * 0.5f + 0.5f) * kHeight);
  return pixel.x >= 0 && pixel.y >= 0 && pixel.x < kWidth && pixel.y < kHeight;
}

bool Inside(const PixelRect& r, const Vec2& p) { return p.x >= r.x0 && p.x < r.x1 && p.y >= r.y0 && p.y < r.y1; }

bool InRoom(const ShadowRoom& room, const Mat4& light, const Vec3& p) {
  Vec3 l(light * Vec4(p, 1));
  return glm::all(glm::greaterThanEqual(l, room.low)) && glm::all(glm::lessThanEqual(l, room.high));
}

TEST(ScreenRegions, AShapesPixelsTakeInEveryPointOfItsBox) {
  const Mat4 view = View();
  const Mat4 boxes[] = {
      Box(Vec3(0, 0.8f, 0.3f), Vec3(0.6f, 0.05f, 0.4f)),     // the table top
      Box(Vec3(-0.3f, 1.0f, 0.4f), Vec3(0.05f, 0.2f, 0.05f), 40),  // an arm, turned
      Box(Vec3(0, 1.45f, 0.4f), Vec3(0.15f)),                // the head
      Box(Vec3(0, 2, 1.8f), Vec3(3, 3, 0)),                  // the wall, flat and past the edges
  };
  for (const Mat4& box : boxes) {
    PixelRect rect = PixelsOf(view, box, kWidth, kHeight);
    int seen = 0;
    Sample(box, [&](const Vec3& p) {
      Vec2 pixel;
      if (!PixelOf(view, p, pixel)) return;
      ++seen;
      EXPECT_TRUE(Inside(rect, pixel)) << pixel.x << "," << pixel.y;
    });
    EXPECT_GT(seen, 0);
  }
  // Reaching behind the eye it may cover any pixel; off to the side, none.
  PixelRect behind = PixelsOf(view, Box(Vec3(0, 1.4f, -1.6f), Vec3(0.3f)), kWidth, kHeight);
  EXPECT_EQ(behind.area(), int64_t(kWidth) * kHeight);
  EXPECT_TRUE(PixelsOf(view, Box(Vec3(6, 1, 0.4f), Vec3(0.2f)), kWidth, kHeight).empty());
}

TEST(ScreenRegions, AShadowsPixelsTakeInEveryPointOfTheReceiverInItsRoom) {
  const Mat4 view = View();
  struct Case {
    const char* what;
    Vec3 toLight;
    Mat4 caster, receiver;
    bool meet;
  };
  const Case cases[] = {
      {"a hand over the table", Vec3(0.32f, 0.77f, -0.56f), Box(Vec3(-0.3f, 0.95f, 0.2f), Vec3(0.05f), 20),
       Box(Vec3(0, 0.8f, 0.3f), Vec3(0.6f, 0.05f, 0.4f)), true},
      {"the head on the wall behind", Vec3(0.1f, 0.5f, -0.85f), Box(Vec3(0, 1.45f, 0.4f), Vec3(0.15f)),
       Box(Vec3(0, 2, 1.8f), Vec3(3, 3, 0)), true},
      {"an arm on the turned body", Vec3(-0.4f, 0.6f, -0.7f), Box(Vec3(-0.3f, 1.1f, 0.3f), Vec3(0.05f, 0.2f, 0.05f), 30),
       Box(Vec3(0, 1.0f, 0.4f), Vec3(0.27f, 0.3f, 0.2f), 15), true},
      {"a piece on the floor, the light low", Vec3(0.9f, 0.3f, -0.3f), Box(Vec3(0.2f, 0.3f, 0.2f), Vec3(0.04f)),
       Box(Vec3(0, -0.05f, 1), Vec3(3, 0.05f, 3)), true},
      {"a shape nearer the light than the caster", Vec3(0, 1, 0), Box(Vec3(0, 0.8f, 0.3f), Vec3(0.1f)),
       Box(Vec3(0, 1.5f, 0.3f), Vec3(0.1f)), false},
      {"a shape beside the shadow", Vec3(0, 1, 0), Box(Vec3(-0.5f, 1.0f, 0.3f), Vec3(0.05f)),
       Box(Vec3(0.5f, 0.8f, 0.3f), Vec3(0.1f)), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Mat4 light = Light(c.toLight);
    const ShadowRoom room = ShadowRoomOf(light, c.caster, 0.01f);
    PixelRect rect = ShadowedPixels(view, light, room, c.receiver, kWidth, kHeight);
    int inRoom = 0;
    Sample(c.receiver, [&](const Vec3& p) {
      Vec2 pixel;
      if (!InRoom(room, light, p) || !PixelOf(view, p, pixel)) return;
      ++inRoom;
      EXPECT_TRUE(Inside(rect, pixel)) << pixel.x << "," << pixel.y;
    });
    EXPECT_EQ(inRoom > 0, c.meet);
    if (!c.meet) {
      EXPECT_TRUE(rect.empty());
    }
  }
  // A small shadow on the floor takes a small part of the floor's pixels,
  // not all of them (else a moving hand would redraw the whole floor).
  const Mat4 light = Light(Vec3(0.32f, 0.77f, -0.56f));
  const Mat4 floor = Box(Vec3(0, -0.05f, 1), Vec3(3, 0.05f, 3));
  PixelRect shadow = ShadowedPixels(view, light, ShadowRoomOf(light, Box(Vec3(0.2f, 0.3f, 0.2f), Vec3(0.04f)), 0.01f),
                                    floor, kWidth, kHeight);
  EXPECT_FALSE(shadow.empty());
  EXPECT_LT(shadow.area() * 10, PixelsOf(view, floor, kWidth, kHeight).area());
}

TEST(ScreenRegions, JoinedRoomsHoldEveryRoomTheyJoin) {
  auto room = [](float x0, float y0, float x1, float y1) { return ShadowRoom{Vec3(x0, y0, 0.2f), Vec3(x1, y1, 1)}; };
  const std::vector<ShadowRoom> rooms = {room(0, 0, 0.2f, 0.2f), room(0.1f, 0.1f, 0.3f, 0.3f),
                                         room(0.05f, 0.05f, 0.15f, 0.15f), room(-0.9f, -0.9f, -0.8f, -0.8f),
                                         room(0.8f, -0.9f, 0.9f, -0.8f)};
  auto holds = [](const std::vector<ShadowRoom>& joined, const ShadowRoom& r) {
    for (const ShadowRoom& j : joined)
      if (glm::all(glm::lessThanEqual(j.low, r.low)) && glm::all(glm::greaterThanEqual(j.high, r.high))) return true;
    return false;
  };
  struct Case {
    size_t most, left;
  };
  // Rooms inside others join for nothing; rooms far apart join only when
  // there may be no more of them.
  for (const Case& c : {Case{10, 4}, Case{3, 3}, Case{1, 1}}) {
    std::vector<ShadowRoom> joined = rooms;
    JoinRooms(joined, c.most);
    EXPECT_EQ(joined.size(), c.left) << c.most;
    for (const ShadowRoom& r : rooms) EXPECT_TRUE(holds(joined, r)) << c.most;
  }
}

}  // namespace
