// Where the 540x960 game screen sits in a window of any size: the largest
// 9:16 rectangle, centred, with bars beside it (or above and below), and
// how window points map to points of the game screen.
#pragma once
#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"
#include "engine/core/World.h"

namespace engine {

struct GameArea {
  int x = 0, y = 0, width = 0, height = 0;  // pixels of the window, origin top left
};

inline GameArea FitGameArea(int windowWidth, int windowHeight) {
  GameArea a;
  if (windowWidth <= 0 || windowHeight <= 0) return a;
  // Compare 9:16 with whole numbers so an exact window fits exactly.
  if (int64_t(windowWidth) * int64_t(kScreenHeight) > int64_t(windowHeight) * int64_t(kScreenWidth)) {
    a.height = windowHeight;
    a.width = std::max(1, int(std::lround(windowHeight * kScreenWidth / kScreenHeight)));
  } else {
    a.width = windowWidth;
    a.height = std::max(1, int(std::lround(windowWidth * kScreenHeight / kScreenWidth)));
  }
  a.x = (windowWidth - a.width) / 2;
  a.y = (windowHeight - a.height) / 2;
  return a;
}

// The game screen point under a window point; false on the bars.
inline bool ToGamePoint(const GameArea& area, Vec2 window, Vec2& game) {
  if (area.width <= 0 || area.height <= 0) return false;
  game = Vec2((window.x - float(area.x)) * kScreenWidth / float(area.width),
              (window.y - float(area.y)) * kScreenHeight / float(area.height));
  return game.x >= 0 && game.x <= kScreenWidth && game.y >= 0 && game.y <= kScreenHeight;
}

}  // namespace engine
