// The mouse or finger edges a window collects between frames, handed to the
// game as one pointer state a frame.
#pragma once
#include <deque>

#include "engine/backend/GameArea.h"
#include "engine/core/World.h"

namespace engine {

class PointerEdges {
 public:
  // A press (down) or release at a window point.
  void Add(bool down, Vec2 at) { _edges.push_back(Edge{down, at}); }
  // Forgets the edges not yet handed to the game.
  void Clear() { _edges.clear(); }
  // Lets go at a window point of a press the game saw, so it does not wait
  // for a release that will never come.
  void ReleaseHeld(Vec2 at) {
    if (_pressed) Add(false, at);
  }

  // This frame's pointer, with the cursor at a window point.
  PointerState Next(const GameArea& area, Vec2 cursor) {
    auto clamped = [](Vec2 p) { return glm::clamp(p, Vec2(0), Vec2(kScreenWidth, kScreenHeight)); };
    Vec2 point(0);
    if (area.width > 0) {
      ToGamePoint(area, cursor, point);
      _lastGamePoint = clamped(point);
    }
    PointerState p;
    // One edge a frame: a tap quicker than a frame still shows the game a
    // press in one frame and the release in the next, as a finger would.
    while (!_edges.empty()) {
      Edge e = _edges.front();
      _edges.pop_front();
      bool inside = ToGamePoint(area, e.at, point);
      if (e.down && !_pressed && inside) {
        p.down = true;
        _pressed = true;
      } else if (!e.down && _pressed) {
        p.up = true;
        _pressed = false;
      } else {
        continue;  // a press on the bars, or a release the game never saw pressed
      }
      _lastGamePoint = clamped(point);
      break;
    }
    p.held = _pressed;
    p.position = _lastGamePoint;
    return p;
  }

 private:
  struct Edge {
    bool down;
    Vec2 at;  // window point
  };
  std::deque<Edge> _edges;  // edges not yet handed to the game
  bool _pressed = false;    // the game saw a press not yet released
  Vec2 _lastGamePoint{kScreenWidth / 2, kScreenHeight / 2};
};

}  // namespace engine
