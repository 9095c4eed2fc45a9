// What a player sees on the screen and can touch or read: every food, shelf
// item, tool, on-screen button, food panel button and chat card, with its
// name (or words) and where it is drawn, in points of the 540x960 portrait
// screen (origin top left, y down). The bots play from it, the simulator
// prints it (--view T), the web page hands it out (window.feast.view()), so
// all three see the same screen.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"

namespace app {

// One thing on the screen.
struct Seen {
  enum class Kind { Food, Shelf, Tool, Button, Panel, Card };
  Kind kind = Kind::Food;
  std::string name;       // a food's or a tool's name, a button's caption, a card's words
  engine::Vec2 min{0};    // the rectangle it covers on screen (top left corner)
  engine::Vec2 max{0};    // (bottom right corner)
  engine::Vec2 at{0};     // where a finger presses it
  int id = 0;             // the instance number of its food record or behaviour, to follow one
  bool liked = false;     // a food (or a panel's food) the streamer likes
  bool spoiled = false;   // a shelf food, or a cut piece of one, with the green haze over it
  bool locked = false;    // a button or panel button that takes no press now
  // A chat card's look: a plain chat line, a request (black on white), or a
  // request the chat judged right (green) or wrong (red).
  enum class Card { Line, Request, Right, Wrong };
  Card card = Card::Line;
  float opacity = 1;      // a chat card fades in and out

  engine::Vec2 size() const { return max - min; }
  bool Contains(const engine::Vec2& p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  // "food \"Burger\" 101,583 68x55 at 135,610 liked": the kind, the name in
  // quotes (a quote inside as \"), the rectangle's top left corner and size,
  // the press point, then the flags that apply (liked, spoiled, locked,
  // request, right, wrong).
  std::string Line() const;
  static const char* KindName(Kind kind);
};

// What a player can read off the screen.
struct ScreenView {
  bool startScreenUp = false;
  engine::Vec2 startTap{270, 700};
  bool resultScreenUp = false;
  std::string request;  // the food the chat asks for on an open request card; empty if none
  int judgedCards = 0;  // request cards the chat has turned green (right) or red (wrong)
  // Everything listed above, foods first, in a fixed order (kind, then the
  // order the scene holds them in).
  std::vector<Seen> things;
  // The foods on the table, as the eating bots take them.
  struct Food {
    std::string name;
    engine::Vec2 screen;
    int id;
    bool treat;  // a food the streamer likes (the chat only ever asks for these)
  };
  std::vector<Food> foods;
  // The food panel of a bonus level, once it has come to rest in view.
  struct PanelButton {
    std::string name;
    engine::Vec2 screen;
    bool good;  // the streamer likes this food
    bool open;  // not locked yet
  };
  std::vector<PanelButton> panel;

  // The parts of the screen a look reads besides the screens, which it
  // always reads: the eating bots' foods and panel, the chat's request and
  // judged cards, and the things of each kind. A part left out stays empty;
  // each part read is the same as in the whole look.
  static constexpr unsigned kFoods = 1u << 8, kPanel = 1u << 9, kChat = 1u << 10;
  static constexpr unsigned Things(Seen::Kind kind) { return 1u << unsigned(kind); }
  static constexpr unsigned kEverything = ~0u;
  // What a player sees.
  static ScreenView Look(engine::World& world, unsigned parts = kEverything);
  // Only whether the completed or the failed screen is up (cheap).
  static bool ResultScreenUp();
  // Reads the chat's part of a look into it (the request and the judged
  // cards): a bot that only waits this frame need not read the chat.
  static void ReadChat(engine::World& world, ScreenView& into);
  // Only the chat's cards, as Look lists them (cheap).
  static std::vector<Seen> ChatCards(engine::World& world);

  // The first thing of a kind with that name (a button by its caption), or nullptr.
  const Seen* Find(Seen::Kind kind, const std::string& name) const;
  // Every thing of a kind.
  std::vector<const Seen*> All(Seen::Kind kind) const;
  // One line per thing, each "view T " and its Line(), T the game time.
  std::string Text(double time) const;
};

// The foods on the table as ScreenView::Look lists them in its foods, asked
// about one at a time: where a food shows under the others is most of a
// look's work, and an eating bot that waits for the streamer asks about one
// food, or none. It reads the frame's shapes: one a frame, used at once.
class TableFoods {
 public:
  explicit TableFoods(engine::World& world);
  ~TableFoods();
  TableFoods(const TableFoods&) = delete;
  TableFoods& operator=(const TableFoods&) = delete;
  // The first food Look lists of those that are `what` (by its name, its
  // instance number and whether the streamer likes it; where it is pressed is
  // not worked out yet when `what` is asked), or nullptr.
  using What = std::function<bool(const std::string& name, int id, bool treat)>;
  const ScreenView::Food* First(const What& what);
  // All the foods Look lists.
  std::vector<ScreenView::Food> All();

 private:
  friend struct ScreenView;
  struct State;
  TableFoods(engine::World& world, bool withThings);
  const ScreenView::Food* Shown(size_t i);
  std::unique_ptr<State> _s;
};

}  // namespace app
