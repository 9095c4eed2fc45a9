// The shipped cooking levels as a player meets them, through the pointer
// only: the start tap, the shelf, the knife, the cook button, the stirring
// control and the serve button, with the timings of the phases and where
// the pieces and the meatballs end up.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Campaign.h"
#include "TestWorld.h"
#include "engine/anim/Animator.h"
#include "engine/audio/HeadlessAudioDevice.h"
#include "engine/kits/Fracture.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "game/audience/CommentMovement.h"
#include "game/audience/CommentsController.h"
#include "game/cooking/CookingManager.h"
#include "game/core/TargetFood.h"
#include "game/eater/PlayerControllerV2.h"
#include "game/tools/Condiments.h"
#include "game/tools/Cuttable.h"
#include "game/ui/UIController.h"
#include "game/tools/KnifeNewMovement.h"
#include "game/tools/SpoonNewController.h"
#include "engine/physics/Collider.h"

using namespace engine;
using game::CookingState;

namespace {

constexpr float kDt = test::TestWorld::kDt;
constexpr int kCookingLevel = 8;  // Cooking1: Tomato, Rotten Tomato, Carrot, Old Fish, Cheese, Moldy Cheese

class Kitchen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.Load(kCookingLevel));
    w.Step();
    cm = game::GameManager::Instance->cookingManager.Get();
    ASSERT_NE(cm, nullptr);
  }

  Camera& cam() { return *engine::Camera::Main(*w); }
  Vec2 ScreenOf(const Vec3& world) { return Vec2(cam().WorldToScreenPoint(world)); }
  static Vec2 ScreenOf(const GameObject& ui) { return Vec2(ui.transform().position()); }

  void Pointer(bool down, bool held, bool up, Vec2 at) {
    PointerState p;
    p.down = down;
    p.held = held;
    p.up = up;
    p.position = at;
    w->Step(kDt, p);
  }
  // A tap: press this frame, release the next. Returns the press frame's time.
  double Tap(Vec2 at) {
    Pointer(true, true, false, at);
    double pressed = w->time();
    Pointer(false, false, true, at);
    return pressed;
  }
  double TapStart() { return Tap({270, 480}); }
  GameObject* Shelved(const std::string& name) {
    for (auto* s : w->FindObjectsOfType<game::ShelvedFood>())
      if (s->gameObject().name == name) return &s->gameObject();
    return nullptr;
  }
  double Choose(const std::string& name) {
    GameObject* food = Shelved(name);
    EXPECT_NE(food, nullptr) << name;
    return food ? Tap(ScreenOf(food->transform().position())) : -1;
  }
  void StepUntil(const std::function<bool()>& done, double limit) {
    double end = w->time() + limit;
    while (!done() && w->time() < end) w.Step();
  }
  double PhaseTime(CookingState s) {
    return test::TestWorld::TimeOfLog(std::string("Entering new cooking state ") + game::CookingStateName(s));
  }
  void ToCutting(const std::vector<std::string>& foods) {
    TapStart();
    StepUntil([&] { return cm->currentCookingState() == CookingState::INGREDIENTS; }, 3);
    for (const auto& f : foods) {
      Choose(f);
      w.StepSeconds(0.2);
    }
    StepUntil([&] { return cm->currentCookingState() == CookingState::CUTTING; }, 3);
  }
  // Where the pieces on the block show on screen.
  std::vector<Vec2> PiecesOnScreen() {
    std::vector<Vec2> out;
    for (GameObject* piece : ContainerChildren())
      if (auto* c = piece->GetComponent<Collider>()) out.push_back(ScreenOf(c->WorldCenter()));
    return out;
  }
  // Chopping strokes as a finger makes them: pressed on a piece where it
  // shows and dragged across it, lifted between strokes, until `done` or
  // the time is up.
  void Chop(const std::function<bool()>& done, double limit) {
    double end = w->time() + limit;
    for (int stroke = 0; !done() && w->time() < end; ++stroke) {
      std::vector<Vec2> pieces = PiecesOnScreen();
      if (pieces.empty()) {
        w.Step();
        continue;
      }
      Vec2 at = pieces[size_t(stroke * 7) % pieces.size()];
      for (int f = 0; f < 20 && !done(); ++f) Pointer(f == 0, true, false, at + Vec2(-45 + 4.5f * float(f), 0));
      Pointer(false, false, true, at);
      w.Step(10);
    }
  }
  // The pan's half width and the height of its walls, in the world.
  float PanHalf() { return 0.25f * cm->_cookingPan->transform().lossyScale().x; }
  float PanWalls() { return 0.2f * cm->_cookingPan->transform().lossyScale().y; }
  // Holds the stirring control and drags round it for `seconds`, in circles
  // that widen and narrow as a cook's do: the spoon sweeps rings round its
  // place over the pan, and one size of ring leaves the pieces inside it
  // alone.
  void Stir(double seconds) {
    Vec2 centre = ScreenOf(*cm->_mixerImg);
    Pointer(true, true, false, centre);
    for (double t = 0; t < seconds; t += kDt)
      Pointer(false, true, false, centre + float(30 + 20 * std::sin(t * 3)) * Vec2(std::cos(t * 6), std::sin(t * 6)));
    Pointer(false, false, true, centre);
  }
  int ActiveCards() {
    int n = 0;
    for (auto* c : w->FindObjectsOfType<game::CommentMovement>()) n += c->gameObject().activeInHierarchy();
    return n;
  }
  std::vector<GameObject*> ContainerChildren() {
    std::vector<GameObject*> out;
    for (Transform* t : cm->_foodContainer->children())
      if (!t->gameObject().IsDestroying()) out.push_back(&t->gameObject());
    return out;
  }

  test::TestWorld w;
  game::CookingManager* cm = nullptr;
};

TEST_F(Kitchen, PhasesFollowEachOtherWithTheirTimings) {
  EXPECT_GE(PhaseTime(CookingState::IDLE), 0);
  EXPECT_EQ(cm->currentCookingState(), CookingState::IDLE);
  w.StepSeconds(2);
  EXPECT_EQ(ActiveCards(), 0) << "the chat waits for the start";

  // The start tap (a button: it acts on release) sends the camera to the shelf for 1 s.
  double released = TapStart() + kDt;
  w.StepSeconds(1.1);
  EXPECT_NEAR(PhaseTime(CookingState::INGREDIENTS) - released, 1.0, 2 * kDt);
  EXPECT_TRUE(cm->_checkContainer->activeSelf());
  EXPECT_TRUE(cm->pick3->activeInHierarchy());

  // Each chosen food flies onto the block: 0.3 s wait, 0.3 s flight.
  Vec3 block = cm->_tableTransformPoint->position();
  GameObject* tomato = Shelved("Tomato");
  ASSERT_NE(tomato, nullptr);
  double tapped = Choose("Tomato");
  w.StepUntil(tapped + 0.29);
  Vec3 waiting = tomato->transform().position();
  w.StepUntil(tapped + 0.45);
  EXPECT_GT(glm::length(tomato->transform().position() - block), 0.01f);
  EXPECT_GT(glm::length(tomato->transform().position() - waiting), 0.01f) << "in flight after the wait";
  w.StepUntil(tapped + 0.6 + kDt);
  w.StepSeconds(0.5);
  {
    // It lies on the block, on a spot of its own (the first one is to the left).
    Shape top = w->ActiveScene()->Find("Kitchen/ChoppingBlock")->GetComponent<BoxCollider>()->WorldShape();
    Vec3 at = tomato->transform().position();
    EXPECT_LT(std::fabs(at.x - top.center.x), top.half.x) << "on the block";
    EXPECT_LT(std::fabs(at.z - top.center.z), top.half.z) << "on the block";
    EXPECT_LT(at.x, top.center.x) << "on the left spot";
  }
  EXPECT_TRUE(cm->checks[0]->isOn());
  EXPECT_FALSE(cm->checks[1]->isOn());

  Choose("Carrot");
  double third = Choose("Cheese");
  EXPECT_EQ(cm->_currentFoodCount, 3);
  EXPECT_EQ(cm->badFood, 0);
  EXPECT_TRUE(cm->checks[2]->isOn());
  EXPECT_TRUE(cm->_knifeTrigger->transform().GetChild(0)->gameObject().activeSelf()) << "the knife's hint";
  auto* knifeLook = cm->_knifeTrigger->GetComponent<MeshRenderer>();
  ASSERT_EQ(knifeLook->materials.size(), 2u);
  EXPECT_EQ(knifeLook->materials[1], cm->glowMaterial);

  // A fourth food flashes and leaves the shelf's choice, and nothing counts.
  GameObject* fourth = Shelved("Rotten Tomato");
  Vec3 onShelf = fourth->transform().position();
  Tap(ScreenOf(onShelf));
  EXPECT_EQ(fourth->GetComponent<MeshRenderer>()->materials.size(), 2u);
  w.StepSeconds(0.5);
  EXPECT_EQ(fourth->GetComponent<MeshRenderer>()->materials.size(), 1u);
  EXPECT_EQ(Shelved("Rotten Tomato"), nullptr);
  EXPECT_EQ(cm->_currentFoodCount, 3);
  EXPECT_EQ(cm->badFood, 0);
  EXPECT_LT(glm::length(fourth->transform().position() - onShelf), 1e-4f);

  // Cutting from the frame after the third choice plus the knife's 1 s move.
  w.StepSeconds(0.6);
  EXPECT_NEAR(PhaseTime(CookingState::CUTTING) - (third + kDt), 1.0, 2 * kDt);
  EXPECT_FALSE(cm->_checkContainer->activeSelf());
  EXPECT_FALSE(cm->pick3->activeInHierarchy());
  ASSERT_NE(game::KnifeNewMovement::Instance.Get(), nullptr);
  EXPECT_TRUE(game::KnifeNewMovement::Instance->ready);

  // The knife cuts until the cook button shows, from the 11th piece.
  Chop([&] { return cm->_cookBtn->activeSelf(); }, 20);
  ASSERT_TRUE(cm->_cookBtn->activeSelf());
  EXPECT_GE(cm->cutCounter, 11);
  EXPECT_LE(cm->cutCounter, 50);
  EXPECT_TRUE(cm->isDone);

  // The cook button starts cooking at once; the camera moves for 0.5 s.
  const size_t cut = ContainerChildren().size();  // the press on COOK! is the button's: it cuts nothing
  Vec2 cook = ScreenOf(*cm->_cookBtn);
  Pointer(true, true, false, cook);
  Pointer(false, false, true, cook);
  double cookedAt = w->time();
  EXPECT_EQ(cm->currentCookingState(), CookingState::COOKING);
  EXPECT_NEAR(PhaseTime(CookingState::COOKING), cookedAt, 1e-6);
  EXPECT_TRUE(cm->_fireEffect->activeSelf());
  EXPECT_TRUE(cm->_mixerImg->activeSelf());
  EXPECT_FALSE(cm->_cookBtn->activeSelf());
  EXPECT_TRUE(cm->audio->loop) << "the sizzle repeats";
  // The knife is put away with its phase: it no longer answers the finger.
  game::KnifeNewMovement* knife = game::KnifeNewMovement::Instance.Get();
  EXPECT_FALSE(knife->ready);
  EXPECT_FALSE(knife->transform().GetChild(0)->gameObject().activeInHierarchy()) << "the blade is hidden";
  w.StepUntil(cookedAt + 0.4);
  EXPECT_GT(glm::length(cm->_followTarget->position() - cm->_cookingLocation->position()), 0.01f);
  w.StepUntil(cookedAt + 0.5 + kDt);
  EXPECT_LT(glm::length(cm->_followTarget->position() - cm->_cookingLocation->position()), 1e-4f);

  // The pieces tumble into the pan and stay there, above its bottom.
  w.StepSeconds(1.5);
  Vec3 pan = cm->_cookingPan->transform().position();
  auto pieces = ContainerChildren();
  ASSERT_EQ(pieces.size(), cut) << "every piece went into the pan";
  for (GameObject* piece : pieces) {
    Vec3 p = piece->transform().position();
    EXPECT_LT(std::fabs(p.x - pan.x), PanHalf()) << piece->name;
    EXPECT_LT(std::fabs(p.z - pan.z), PanHalf()) << piece->name;
    EXPECT_GT(p.y, pan.y) << piece->name;
    EXPECT_LT(p.y, pan.y + PanWalls()) << piece->name;
  }
  int cardsNow = ActiveCards();
  w.StepSeconds(9);
  EXPECT_EQ(ActiveCards(), 0) << "the chat is quiet while cooking (" << cardsNow << " cards were still rising)";

  // Holding without dragging stirs nothing out; holding and dragging past
  // half the cooking time brings the meatballs and the serve button.
  Vec2 mixer = ScreenOf(*cm->_mixerImg);
  Pointer(true, true, false, mixer);
  w.StepSeconds(0.2);
  EXPECT_GT(cm->_cookingTime, 0.05f);
  Pointer(false, false, true, mixer);
  EXPECT_FALSE(cm->isSpawn);
  Stir(5.5);
  ASSERT_TRUE(cm->isSpawn);
  EXPECT_TRUE(cm->_transferToEatBtn->activeSelf());
  w.StepSeconds(0.5);
  std::vector<Ref<GameObject>> balls;
  for (GameObject* ball : ContainerChildren()) {
    EXPECT_EQ(ball->GetComponent<game::TargetFood>()->name, "Meatball");
    balls.push_back(ball);
  }
  ASSERT_EQ(balls.size(), 12u);
  EXPECT_EQ(game::PlayerControllerV2::Instance->foodCount, 12);

  // Serving moves the camera back for 0.5 s; then the plate is filled afresh.
  double served = Tap(ScreenOf(*cm->_transferToEatBtn)) + kDt;
  EXPECT_FALSE(cm->_transferToEatBtn->activeSelf());
  w.StepSeconds(0.6);
  EXPECT_NEAR(PhaseTime(CookingState::EATING) - served, 0.5, 2 * kDt);
  EXPECT_TRUE(cm->isEating());
  EXPECT_FALSE(cm->_fireEffect->activeSelf());
  EXPECT_FALSE(cm->audio->loop);
  for (const auto& ball : balls) EXPECT_FALSE(ball) << "the pan's meatballs are gone";
  w.StepSeconds(2);
  Vec3 plate = cm->_plateTransform->parent()->position();
  auto served12 = ContainerChildren();
  ASSERT_EQ(served12.size(), 12u);
  for (GameObject* ball : served12) {
    Vec3 p = ball->transform().position();
    EXPECT_LT(std::fabs(p.x - plate.x), 0.16f) << "on the plate";
    EXPECT_LT(std::fabs(p.z - plate.z), 0.16f) << "on the plate";
    EXPECT_GT(p.y, plate.y) << "above the plate";
  }
  // A finger dragged over the meal leaves the knife where it was.
  Vec3 knifeAt = knife->transform().position();
  Pointer(true, true, false, {60, 200});
  for (int f = 0; f < 30; ++f) Pointer(false, true, false, {60.0f + 14 * f, 200.0f + 20 * f});
  Pointer(false, false, true, {480, 800});
  EXPECT_LT(glm::length(knife->transform().position() - knifeAt), 1e-6f) << "the knife followed a finger at the meal";
  // The chat asks for meatballs.
  w.StepSeconds(2);
  auto* feed = game::CommentsController::Instance.Get();
  ASSERT_TRUE(feed->selectFood.has_value());
  EXPECT_EQ(*feed->selectFood, "Meatball");
}

// The cut counter's rules, counted the way the knife's pieces count.
TEST(KitchenCounter, CutCounterShowsTheCookButtonThenStartsCookingByItself) {
  struct Case {
    int before, pieces;
    bool button;
    int cookingStarts;
  } cases[] = {{0, 10, false, 0}, {0, 11, true, 0}, {0, 15, true, 0}, {40, 10, true, 0}, {48, 3, false, 1},
               {48, 5, false, 3}};
  for (const Case& c : cases) {
    test::TestWorld fresh;
    ASSERT_TRUE(fresh.Load(kCookingLevel));
    fresh.Step();
    auto* m = game::GameManager::Instance->cookingManager.Get();
    for (int i = 0; i < c.before; ++i) m->CutCounterInc();
    engine::Log::ClearCaptured();
    for (int i = 0; i < c.pieces; ++i) m->CutCounterInc();
    EXPECT_EQ(m->cutCounter, c.before + c.pieces);
    EXPECT_EQ(m->_cookBtn->activeSelf(), c.button) << c.before << "+" << c.pieces;
    EXPECT_EQ(m->isDone, c.before + c.pieces > 10);
    fresh.StepSeconds(0.45);
    EXPECT_EQ(test::TestWorld::CountLog("Entering new cooking state COOKING"), 0);
    fresh.StepSeconds(0.1);
    EXPECT_EQ(test::TestWorld::CountLog("Entering new cooking state COOKING"), c.cookingStarts)
        << c.before << "+" << c.pieces;
  }
}

// Two bottles by the pan: touching one and then the other hands the pour over.
TEST_F(Kitchen, TouchingASecondBottleReleasesTheFirst) {
  ToCutting({"Tomato", "Carrot", "Cheese"});
  Chop([&] { return cm->_cookBtn->activeSelf(); }, 20);
  Tap(ScreenOf(*cm->_cookBtn));
  w.StepSeconds(1);
  auto bottles = w->FindObjectsOfType<game::Condiments>();
  ASSERT_EQ(bottles.size(), 2u);
  game::Condiments& a = *bottles[0];
  game::Condiments& b = *bottles[1];
  Vec3 home = a.transform().position();
  Pointer(true, true, false, ScreenOf(a.transform().position()));
  EXPECT_TRUE(a.isDragged);
  EXPECT_EQ(cm->Draggin.Get(), &a);
  // Dragged over the pan, it follows the finger along its line and pours.
  Vec2 overPan = ScreenOf(cm->_cookingPan->transform().position());
  Pointer(false, true, false, overPan);
  EXPECT_TRUE(a.effects->activeSelf());
  EXPECT_NEAR(a.transform().position().y, a.restrainer->transform().position().y, 1e-4f);
  Pointer(false, false, true, overPan);
  EXPECT_FALSE(a.isDragged);
  EXPECT_LT(glm::length(a.transform().position() - home), 1e-4f);
  EXPECT_FALSE(a.effects->activeSelf());

  Pointer(true, true, false, ScreenOf(a.transform().position()));
  Pointer(false, true, false, ScreenOf(a.transform().position()));
  Pointer(true, true, false, ScreenOf(b.transform().position()));
  EXPECT_FALSE(a.isDragged);
  EXPECT_TRUE(b.isDragged);
  EXPECT_EQ(cm->Draggin.Get(), &b);
  EXPECT_NEAR(b.transform().eulerAngles().z, 180, 0.01f) << "upside down";
}

// Choosing spoiled foods turns a third of the meatballs bad for each; with
// no good meatball the meal is lost at once.
struct Choice {
  std::vector<std::string> foods;
  int good;
};

class Choices : public Kitchen, public ::testing::WithParamInterface<Choice> {};

TEST_P(Choices, BadIngredientsTurnMeatballsBadAndThreeLoseTheMeal) {
  const Choice& c = GetParam();
  ToCutting(c.foods);
  EXPECT_EQ(cm->badFood, (12 - c.good) / 4);
  Chop([&] { return cm->_cookBtn->activeSelf(); }, 20);
  Tap(ScreenOf(*cm->_cookBtn));
  w.StepSeconds(0.6);
  Stir(5.5);
  w.StepSeconds(0.5);
  // The good ones come out first.
  auto balls = ContainerChildren();
  ASSERT_EQ(balls.size(), 12u);
  for (size_t i = 0; i < balls.size(); ++i)
    EXPECT_EQ(balls[i]->GetComponent<game::TargetFood>()->happyFood, int(i) < c.good) << i;
  EXPECT_EQ(game::PlayerControllerV2::Instance->foodCount, c.good);

  Tap(ScreenOf(*cm->_transferToEatBtn));
  w.StepSeconds(2.5);
  auto* gm = game::GameManager::Instance.Get();
  auto* streamer = game::PlayerControllerV2::Instance.Get();
  EXPECT_EQ(streamer->foodCount, c.good) << "the plate's meatballs count again";
  if (c.good == 0) {
    EXPECT_TRUE(gm->isFailed) << "a meal with nothing good to eat is lost";
    EXPECT_TRUE(gm->GetUIController()->failedUI->gameObject().activeInHierarchy());
    EXPECT_EQ(streamer->anim->CurrentStateName(), "Lose");
  } else {
    EXPECT_FALSE(gm->isFailed);
    EXPECT_FALSE(gm->isCompleted);
  }
}

INSTANTIATE_TEST_SUITE_P(Cooking1, Choices,
                         ::testing::Values(Choice{{"Tomato", "Carrot", "Cheese"}, 12},
                                           Choice{{"Tomato", "Carrot", "Old Fish"}, 8},
                                           Choice{{"Rotten Tomato", "Carrot", "Old Fish"}, 4},
                                           Choice{{"Rotten Tomato", "Moldy Cheese", "Old Fish"}, 0}));

// A cut, as the fracture kit reports it to the food: the cut effect, bits
// thrown for each piece, the pieces gathered and made cuttable in turn, the
// spoiled look copied down, the chop and the count.
TEST_F(Kitchen, ACutGathersItsPiecesAndCarriesTheSpoiledLookDown) {
  GameObject* food = Shelved("Rotten Tomato");
  ASSERT_NE(food, nullptr);
  auto* fracture = food->GetComponent<Fracture>();
  auto* cut = food->GetComponent<game::Cuttable>();
  ASSERT_TRUE(cut->badFood);
  auto& audio = dynamic_cast<HeadlessAudioDevice&>(w->Service<engine::AudioDevice>());
  size_t soundsBefore = audio.played().size();
  engine::Log::ClearCaptured();
  Vec3 centre = food->transform().position();
  ASSERT_TRUE(fracture->Demolish(centre, Vec3(1, 0, 0)));
  EXPECT_EQ(test::TestWorld::CountLog("Local demolition: Rotten Tomato was just demolished and created 2 fragments"), 1);
  EXPECT_EQ(test::TestWorld::CountLog("Contact point: ("), 1);
  EXPECT_EQ(test::TestWorld::CountLog("COUNTER: 2"), 1);
  EXPECT_EQ(test::TestWorld::CountLog("BAD FX"), 2);
  EXPECT_EQ(cm->cutCounter, 2);
  ASSERT_GT(audio.played().size(), soundsBefore);
  EXPECT_EQ(audio.played().back().clip, "knife_chop");

  auto named = [&](const std::string& name) {
    int n = 0;
    for (Component* c : w->components())
      if (c && !c->IsDestroying() && c->gameObject().name == name && dynamic_cast<Transform*>(c)) ++n;
    return n;
  };
  EXPECT_EQ(named("VegBit"), 2) << "one bit for each piece";
  EXPECT_EQ(named("CutEffect"), 1);
  auto pieces = ContainerChildren();
  ASSERT_EQ(pieces.size(), 2u) << "the pieces gather under the food's home";
  for (GameObject* piece : pieces) {
    auto* next = piece->GetComponent<game::Cuttable>();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->homeTransform.Get(), cm->_foodContainer.Get());
    EXPECT_EQ(next->extraVegetables.size(), cut->extraVegetables.size());
    EXPECT_TRUE(next->badFood);
    ASSERT_TRUE(next->badFxInstance);
    EXPECT_EQ(next->badFxInstance->transform().parent(), &piece->transform());
    auto* f = piece->GetComponent<Fracture>();
    EXPECT_EQ(f->initializationMode, 0);
    EXPECT_EQ(f->demolitionType, 1);
    EXPECT_EQ(f->depthLimit, 7);
  }
  w.StepSeconds(0.55);
  EXPECT_EQ(named("VegBit"), 0) << "bits live half a second";
  EXPECT_EQ(named("CutEffect"), 1);
  w.StepSeconds(4.5);
  EXPECT_EQ(named("CutEffect"), 0) << "the effect lives 5 s";

  // A piece cut again: its own pieces carry their own copies of the look.
  GameObject* piece = pieces[0];
  ASSERT_TRUE(piece->GetComponent<Fracture>()->Demolish(piece->transform().position(), Vec3(0, 0, 1)));
  w.Step();
  int withLook = 0;
  for (GameObject* p : ContainerChildren()) withLook += bool(p->GetComponent<game::Cuttable>()->badFxInstance);
  EXPECT_EQ(cm->cutCounter, 4);
  EXPECT_EQ(withLook, 3);
}

// A long session of cutting stays within the fracture kit's bound.
TEST_F(Kitchen, TwoMinutesOfCuttingKeepThePiecesBounded) {
  ToCutting({"Tomato", "Carrot", "Cheese"});
  Chop([] { return false; }, 120);
  int pieces = int(w->FindObjectsOfType<Fracture>().size());
  EXPECT_LE(pieces, 3 * (1 << 7));
  EXPECT_GT(cm->cutCounter, 10);
}

// Whatever the finger does, anywhere on the screen and at any speed, the
// knife keeps its blade over the block: random presses, drags and jumps.
TEST_F(Kitchen, TheBladeStaysOverTheBlockWhateverTheFingerDoes) {
  ToCutting({"Tomato", "Carrot", "Cheese"});
  auto* knife = game::KnifeNewMovement::Instance.Get();
  ASSERT_NE(knife, nullptr);
  Transform* blade = knife->transform().Find("Soket/Blade");
  ASSERT_NE(blade, nullptr);
  Shape block = w->ActiveScene()->Find("Kitchen/ChoppingBlock")->GetComponent<BoxCollider>()->WorldShape();
  const Shape edge = blade->gameObject().GetComponent<BoxCollider>()->WorldShape();
  float halfLength = std::max({edge.half.x, edge.half.y, edge.half.z});
  std::mt19937 rng(11);
  auto range = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  float worst = 1e9f;  // the least room left between the blade and the block's edge
  for (int path = 0; path < 120; ++path) {
    Vec2 at(range(0, 540), range(0, 960));
    int frames = 2 + int(range(0, 38));
    bool jumps = path % 3 == 0;
    for (int f = 0; f < frames; ++f) {
      Pointer(f == 0, true, false, at);
      at = jumps ? Vec2(range(0, 540), range(0, 960))
                 : glm::clamp(at + Vec2(range(-60, 60), range(-60, 60)), Vec2(0), Vec2(540, 960));
      // The blade's cutting edge: its lower side, from the heel to the tip.
      Shape now = blade->gameObject().GetComponent<BoxCollider>()->WorldShape();
      int along = now.half.x >= now.half.y && now.half.x >= now.half.z ? 0 : now.half.y >= now.half.z ? 1 : 2;
      int up = 0;
      for (int a = 1; a < 3; ++a)
        if (std::fabs(now.axes[a].y) > std::fabs(now.axes[up].y)) up = a;
      Vec3 down = now.axes[up] * (now.axes[up].y > 0 ? -now.half[up] : now.half[up]);
      for (float end : {-1.0f, 0.0f, 1.0f}) {
        Vec3 p = now.center + down + now.axes[along] * (end * halfLength);
        float room = std::min(block.half.x - std::fabs(p.x - block.center.x), block.half.z - std::fabs(p.z - block.center.z));
        worst = std::min(worst, room);
        ASSERT_GE(room, 0) << "path " << path << " frame " << f << ": the blade's " << end << " end leaves the block";
      }
    }
    Pointer(false, false, true, at);
    w.Step(int(range(0, 8)));
  }
  std::printf("least room %.3f\n", worst);
}

// A finger pressed on a food where it shows brings the knife's blade onto
// it, under the finger, and a drag across it cuts it.
TEST_F(Kitchen, AFingerOnAFoodBringsTheKnifeOntoItAndCuts) {
  ToCutting({"Tomato", "Carrot", "Cheese"});
  auto* knife = game::KnifeNewMovement::Instance.Get();
  const Collider* blade = knife->transform().Find("Soket/Blade")->gameObject().GetComponent<Collider>();
  for (const char* name : {"Tomato", "Carrot", "Cheese"}) {
    SCOPED_TRACE(name);
    GameObject* food = nullptr;  // the food, or a piece of it if an earlier stroke caught it too
    for (GameObject* g : ContainerChildren())
      if (!food && g->name.rfind(name, 0) == 0) food = g;
    ASSERT_NE(food, nullptr);
    const int before = cm->cutCounter;
    Vec2 at = ScreenOf(food->GetComponent<Collider>()->WorldCenter());
    for (int f = 0; f < 20; ++f) Pointer(f == 0, true, false, at + Vec2(-40 + 4.0f * float(f), 0));
    // Under the finger: the blade's length on screen spans the finger, at
    // its height (a food at the block's end takes the blade's end).
    const Vec2 finger = at + Vec2(36, 0);
    const Shape edge = blade->WorldShape();
    const Vec2 heel = ScreenOf(edge.center - edge.axes[0] * edge.half[0]);
    const Vec2 tip = ScreenOf(edge.center + edge.axes[0] * edge.half[0]);
    EXPECT_LE(std::min(heel.x, tip.x), finger.x) << "the blade shows right of the finger";
    EXPECT_GE(std::max(heel.x, tip.x), finger.x) << "the blade shows left of the finger";
    EXPECT_LT(std::fabs(ScreenOf(edge.center).y - finger.y), 40) << "the blade shows above or below the finger";
    Pointer(false, false, true, at);
    w.Step(10);
    EXPECT_GT(cm->cutCounter, before) << "the drag across the food cut it";
  }
}

// On every cooking level, one finger-wide swipe across the block, left to
// right as a person slices, cuts every food lying on it, the one at the
// block's end too: the knife's blade keeps under the finger as it goes.
class EveryKitchen : public Kitchen, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.Load(GetParam()));
    w.Step();
    cm = game::GameManager::Instance->cookingManager.Get();
    ASSERT_NE(cm, nullptr);
  }
};

TEST_P(EveryKitchen, OneSwipeAcrossTheBlockCutsEveryFoodOnIt) {
  std::vector<std::string> liked;
  for (auto* s : w->FindObjectsOfType<game::ShelvedFood>())
    if (auto* food = s->GetComponent<game::TargetFood>(); food && food->happyFood && liked.size() < 3)
      liked.push_back(s->gameObject().name);
  ASSERT_EQ(liked.size(), 3u);
  ToCutting(liked);
  ASSERT_EQ(cm->currentCookingState(), CookingState::CUTTING);
  std::vector<Ref<GameObject>> foods;
  float row = 0;
  for (GameObject* g : ContainerChildren()) {
    foods.emplace_back(g);
    row += ScreenOf(g->GetComponent<Collider>()->WorldCenter()).y / 3;
  }
  ASSERT_EQ(foods.size(), 3u);
  auto* knife = game::KnifeNewMovement::Instance.Get();
  const Collider* blade = knife->transform().Find("Soket/Blade")->gameObject().GetComponent<Collider>();
  const Shape block = w->ActiveScene()->Find("Kitchen/ChoppingBlock")->GetComponent<BoxCollider>()->WorldShape();
  // The blade's span across the screen, and where the board ends there.
  auto span = [&](const Shape& s) {
    Vec2 lo(1e9f), hi(-1e9f);
    for (float a : {-1.0f, 1.0f})
      for (float b : {-1.0f, 1.0f}) {
        Vec2 p = ScreenOf(s.center + s.axes[0] * (a * s.half[0]) + s.axes[2] * (b * s.half[2]));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
      }
    return std::pair(lo.x, hi.x);
  };
  const auto board = span(block);
  const int frames = 48;  // 0.8 s from one side of the screen to the other
  for (int f = 0; f <= frames; ++f) {
    const Vec2 finger(20 + 500.0f * float(f) / float(frames), row);
    Pointer(f == 0, true, false, finger);
    // Give the knife a few frames to catch up with the finger; past the
    // board's ends the blade stays over the board.
    if (f < 6) continue;
    const auto [left, right] = span(blade->WorldShape());
    const float lag = 45;  // a finger's width
    EXPECT_LE(left, std::max(finger.x, board.first) + lag) << "frame " << f << ": the blade is right of the finger";
    EXPECT_GE(right, std::min(finger.x, board.second) - lag) << "frame " << f << ": the blade is left of the finger";
  }
  Pointer(false, false, true, {520, row});
  w.StepSeconds(0.3);
  for (const Ref<GameObject>& food : foods) EXPECT_FALSE(food) << "a food the swipe passed over is whole";
  EXPECT_GE(cm->cutCounter, 6);
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryKitchen, ::testing::ValuesIn(test::CookingLevels()));

// A piece knocked off the block onto the counter, beside it or in front of
// it, still drops into the pan when cooking starts, as do the pieces on the
// block.
TEST_F(Kitchen, APieceKnockedOffTheBlockStillDropsIntoThePan) {
  ToCutting({"Tomato", "Carrot", "Cheese"});
  Chop([&] { return cm->_cookBtn->activeSelf(); }, 20);
  auto pieces = ContainerChildren();
  ASSERT_GE(pieces.size(), 3u);
  const Shape block = w->ActiveScene()->Find("Kitchen/ChoppingBlock")->GetComponent<BoxCollider>()->WorldShape();
  const float below = block.center.y - block.half.y + 0.01f;  // on the counter
  pieces[0]->transform().SetPosition(Vec3(block.center.x + block.half.x * 1.4f, below, block.center.z));
  pieces[1]->transform().SetPosition(Vec3(block.center.x - block.half.x * 1.2f, below, block.center.z - block.half.z * 1.5f));
  Tap(ScreenOf(*cm->_cookBtn));
  w.StepSeconds(2);
  ASSERT_EQ(cm->currentCookingState(), CookingState::COOKING);
  const Vec3 pan = cm->_cookingPan->transform().position();
  for (GameObject* piece : ContainerChildren()) {
    const Vec3 p = piece->transform().position();
    EXPECT_LT(std::max(std::fabs(p.x - pan.x), std::fabs(p.z - pan.z)), PanHalf()) << piece->name << " is not in the pan";
    EXPECT_GT(p.y, pan.y - PanWalls()) << piece->name << " fell through the pan";
  }
}

// Each tool follows the finger only while its own phase runs: the knife
// while cutting, the spoon while cooking; at the meal neither moves.
TEST_F(Kitchen, EachToolAnswersTheFingerOnlyInItsOwnPhase) {
  auto* knife = game::KnifeNewMovement::Instance.Get();
  auto* spoon = game::SpoonNewController::Instance.Get();
  ASSERT_TRUE(knife && spoon);
  auto drag = [&](Vec2 from, Vec2 to) {
    Pointer(true, true, false, from);
    for (int f = 1; f <= 20; ++f) Pointer(false, true, false, from + (to - from) * (float(f) / 20));
    Pointer(false, false, true, to);
  };
  auto stays = [&](Transform& t, const char* when) {
    Vec3 before = t.position();
    drag({100, 300}, {450, 800});
    EXPECT_LT(glm::length(t.position() - before), 1e-4f) << t.gameObject().name << " moved " << when;
  };
  TapStart();
  StepUntil([&] { return cm->currentCookingState() == CookingState::INGREDIENTS; }, 3);
  EXPECT_FALSE(knife->ready);
  EXPECT_FALSE(spoon->ready);
  ToCutting({});
  for (const char* f : {"Tomato", "Carrot", "Cheese"}) {
    Choose(f);
    w.StepSeconds(0.2);
  }
  StepUntil([&] { return cm->currentCookingState() == CookingState::CUTTING; }, 3);
  EXPECT_TRUE(knife->ready);
  stays(spoon->transform(), "while cutting");
  Chop([&] { return cm->_cookBtn->activeSelf(); }, 20);
  Tap(ScreenOf(*cm->_cookBtn));
  w.StepSeconds(0.6);
  EXPECT_EQ(cm->currentCookingState(), CookingState::COOKING);
  EXPECT_FALSE(knife->ready) << "the knife's work is done";
  EXPECT_FALSE(knife->transform().GetChild(0)->gameObject().activeSelf()) << "its blade is put away";
  stays(knife->transform(), "while cooking");
  Stir(5.5);
  Tap(ScreenOf(*cm->_transferToEatBtn));
  w.StepSeconds(1);
  EXPECT_TRUE(cm->isEating());
  EXPECT_FALSE(spoon->ready);
  stays(knife->transform(), "at the meal");
  stays(spoon->transform(), "at the meal");
}

// The world box around a piece's collider.
struct Box3 {
  Vec3 lo, hi;
};
Box3 WorldBox(GameObject& piece) {
  Shape s = piece.GetComponent<Collider>()->WorldShape();
  Vec3 extent(s.radius);
  if (s.kind == Shape::Kind::Box) {
    extent = Vec3(0);
    for (int j = 0; j < 3; ++j) extent += glm::abs(s.axes[j]) * s.half[j];
  } else if (s.kind == Shape::Kind::Capsule) {
    extent += glm::abs(s.axes[1]) * s.halfSegment;
  }
  return {s.center - extent, s.center + extent};
}
bool Overlap(const Box3& a, const Box3& b) {
  return glm::all(glm::lessThan(a.lo, b.hi)) && glm::all(glm::lessThan(b.lo, a.hi));
}
// Of every two pieces, the share whose boxes overlap.
float OverlappingShare(const std::vector<GameObject*>& pieces) {
  int pairs = 0, overlapping = 0;
  for (size_t i = 0; i < pieces.size(); ++i)
    for (size_t j = i + 1; j < pieces.size(); ++j, ++pairs)
      overlapping += Overlap(WorldBox(*pieces[i]), WorldBox(*pieces[j]));
  return pairs ? float(overlapping) / float(pairs) : 0;
}

// Cut food falls apart: after the chopping the pieces lie apart on the block
// (few of them still overlap another), and stirring moves them about the pan.
TEST_F(Kitchen, CutPiecesLieApartAndStirringMovesThem) {
  ToCutting({"Tomato", "Carrot", "Cheese"});
  Chop([&] { return cm->cutCounter >= 20; }, 30);
  w.StepSeconds(1);
  auto pieces = ContainerChildren();
  ASSERT_GE(pieces.size(), 10u);
  float share = OverlappingShare(pieces);
  std::printf("pieces %zu, overlapping pairs %.2f\n", pieces.size(), share);
  EXPECT_LT(share, 0.25f) << "the pieces lie apart";

  Tap(ScreenOf(*cm->_cookBtn));
  w.StepSeconds(1.5);
  ASSERT_EQ(cm->currentCookingState(), CookingState::COOKING);
  pieces = ContainerChildren();
  std::vector<Vec3> before;
  for (GameObject* p : pieces) before.push_back(p->transform().position());
  Stir(1.5);  // less than half the stirring time: the pieces are still there
  const float width = 0.05f * cm->_foodContainer->lossyScale().x;  // about half a food's width
  int moved = 0;
  for (size_t i = 0; i < pieces.size(); ++i)
    moved += glm::length(pieces[i]->transform().position() - before[i]) > width;
  std::printf("moved %d of %zu\n", moved, pieces.size());
  EXPECT_GE(moved * 3, int(pieces.size())) << "stirring moves the pieces (a third of them by half a food)";
}

// A quick tap on a food is a chop: the blade still comes down and cuts,
// however soon the finger lifts.
TEST_F(Kitchen, AQuickTapOnAFoodChops) {
  ToCutting({"Tomato", "Carrot", "Cheese"});
  GameObject* food = ContainerChildren().front();
  Vec2 at = ScreenOf(food->GetComponent<Collider>()->WorldCenter());
  for (int tap = 0; tap < 3; ++tap) {
    const int before = cm->cutCounter;
    Pointer(true, true, false, at);
    Pointer(false, false, true, at);
    w.StepSeconds(0.3);
    EXPECT_GT(cm->cutCounter, before) << "tap " << tap;
  }
}

}  // namespace
