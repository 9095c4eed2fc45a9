// Chat cards and their pool: strict rotation, the card's appearance and
// its paint, the like badge.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "ChatScene.h"
#include "game/ui/ScrollDetect.h"

using namespace engine;
using game::CommentMovement;
using test::ChatLevel;

namespace {

const Color kWhite{1, 1, 1, 1};
const Color kBlack{0, 0, 0, 1};

// A chat whose feed stays silent (the food panel is up), so the test hands
// out the cards itself.
class Cards : public ::testing::Test {
 protected:
  // Must come first in each test. The panel flag is set before the first step, because the feed
  // would otherwise start handing out cards of its own and upset the order the tests rely on.
  void Make(int poolSize) {
    level = std::make_unique<ChatLevel>(test::ChatOptions{.poolSize = poolSize, .foodPanel = true});
    ASSERT_TRUE(level->loaded) << level->errors;
    game::ScrollDetect::Instance->isScrollBarEnable = true;
    level->w->Step();
    pool = level->feed->objectPool.Get();
  }
  CommentMovement* HandOut() { return pool->GetPooledObject(0)->GetComponent<CommentMovement>(); }

  std::unique_ptr<ChatLevel> level;
  game::ObjectPooling* pool = nullptr;
};

TEST_F(Cards, ThePoolMakesEveryCardAtTheStartAndHandsThemOutInTurn) {
  Make(3);
  // A copy of the order before any card is handed out; the pool's own list changes as cards
  // rotate.
  const auto cards = level->Cards();
  ASSERT_EQ(cards.size(), 3u);
  for (CommentMovement* c : cards) {
    EXPECT_FALSE(c->gameObject().activeSelf());
    EXPECT_EQ(c->transform().parent()->gameObject().name, "Chat");
  }
  std::vector<CommentMovement*> out;
  for (int i = 0; i < 4; ++i) out.push_back(HandOut());
  EXPECT_EQ(out[0], cards[0]);
  EXPECT_EQ(out[1], cards[1]);
  EXPECT_EQ(out[2], cards[2]);
  EXPECT_EQ(out[3], cards[0]);  // again, though it is still showing
  EXPECT_TRUE(out[3]->gameObject().activeSelf());
  // The scene has a single pool, so 0 is the only valid index and others give null.
  EXPECT_EQ(pool->GetPooledObject(1), nullptr);
  EXPECT_EQ(pool->GetPooledObject(-1), nullptr);
}

TEST_F(Cards, ACardFadesInRisesAndHidesAfterTwoPointThreeSeconds) {
  Make(4);
  CommentMovement* card = HandOut();
  // The feed normally places a card at the spawn point; here the test has to do it.
  card->transform().localPosition = Vec3(150, 880, 0);
  const double out = level->w->world->time();
  EXPECT_FLOAT_EQ(card->canvasGroup->alpha, 0);
  level->w->StepUntil(out + 0.22);
  EXPECT_FLOAT_EQ(card->canvasGroup->alpha, 1);
  level->w->StepUntil(out + 2.08);
  EXPECT_FLOAT_EQ(card->canvasGroup->alpha, 1);
  EXPECT_TRUE(card->gameObject().activeSelf());
  // A steady rise towards the local height 200 over 8.3 s.
  const float y = card->transform().localPosition.y;
  // 680 units in 8.3 s is about 82 a second, so y is near 710 after 2.08 s. The tolerance of 2
  // allows for about 0.024 s of frame timing.
  EXPECT_NEAR(y, 880 - 680 * (2.08f / 8.3f), 2);
  level->w->StepUntil(out + 2.28);
  EXPECT_TRUE(card->gameObject().activeSelf());
  level->w->StepUntil(out + 2.33);
  EXPECT_FALSE(card->gameObject().activeSelf());
}

TEST_F(Cards, ACardHandedOutAgainTooSoonIsHiddenByItsEarlierFadeOut) {
  Make(2);
  CommentMovement* first = HandOut();
  const double out = level->w->world->time();
  level->w->StepUntil(out + 0.74);
  HandOut();
  level->w->StepUntil(out + 1.48);
  EXPECT_EQ(HandOut(), first);
  level->w->StepUntil(out + 2.33);
  EXPECT_FALSE(first->gameObject().activeSelf());  // 0.85 s into its second appearance
}

TEST_F(Cards, ChatLinesArePaintedWhiteOnTheirColourAndRequestsBlackOnWhite) {
  Make(4);
  auto* feed = level->feed;
  struct Case {
    const std::vector<std::string>* source;
    bool request;
  };
  const std::vector<std::string> requestLine{"Burger"};
  for (const Case& c : {Case{&feed->goodComments, false}, Case{&feed->badComments, false}, Case{&requestLine, true}}) {
    // A card counts as a request when this pointer is neither the good nor the bad list, so the
    // address matters and not the text. It must be set before the card is handed out, and the list
    // must outlive its use.
    feed->selectComments = c.source;
    // Reset for each case, so only the request brings the count to 1 and the log line checked at
    // the end appears once.
    feed->foodCommentSpawnedCount = 0;
    CommentMovement* card = HandOut();
    level->w->StepSeconds(0.15);
    EXPECT_TRUE(test::SameColor(card->text->color, c.request ? kBlack : kWhite));
    EXPECT_TRUE(test::SameColor(card->background->color, c.request ? kWhite : card->targetColor));
    EXPECT_EQ(feed->foodCommentSpawnedCount, c.request ? 1 : 0);
  }
  EXPECT_EQ(test::TestWorld::CountLog("Food Comment Spawned Count: 1"), 1);
}

TEST_F(Cards, TheLatestColourRequestWins) {
  Make(4);
  level->feed->selectComments = &level->feed->goodComments;
  CommentMovement* card = HandOut();  // paints white on its colour
  card->SetCommentColor(kBlack);
  card->SetCommmentBackgroundColor(kWhite);
  // Longer than the 0.15 s in which a card's paint settles, so an earlier paint still running
  // would show here.
  level->w->StepSeconds(0.3);
  EXPECT_TRUE(test::SameColor(card->text->color, kBlack));
  EXPECT_TRUE(test::SameColor(card->background->color, kWhite));
}

TEST_F(Cards, TheLikeBadgeShowsOnSomeRequestsAndTheAmountIsAlwaysSet) {
  Make(4);
  auto* feed = level->feed;
  CommentMovement* card = level->Cards()[0];
  const std::regex amount(R"(\+([1-9]|[1-9][0-9]))");
  std::set<std::string> amounts;
  // Holds for request cards only: there the badge is visible exactly when the card's flag is set.
  // The pattern admits +1 to +99, and the checks below narrow that to multiples of 5 up to 95.
  auto check = [&] {
    ASSERT_TRUE(std::regex_match(card->likesPuan->text, amount)) << card->likesPuan->text;
    const int n = std::stoi(card->likesPuan->text.substr(1));
    EXPECT_EQ(n % 5, 0);
    EXPECT_LE(n, 95);
    amounts.insert(card->likesPuan->text);
    EXPECT_EQ(card->like->gameObject().activeSelf(), card->whish);
  };

  // A friendly card uses the wish it is handed and keeps its last request's flag.
  feed->selectComments = &feed->goodComments;
  // Set against the false passed next, to show that the badge follows the argument while the flag
  // stays as it was.
  card->whish = true;
  card->SetContent("avatar_fox", "yum", false);
  EXPECT_EQ(card->icon->sprite, "avatar_fox");
  EXPECT_EQ(card->currentComment(), "yum");
  EXPECT_FALSE(card->like->gameObject().activeSelf());
  EXPECT_TRUE(card->whish);

  // A request card draws its own: two in ten.
  const std::vector<std::string> requestLine{"Burger"};
  feed->selectComments = &requestLine;
  int liked = 0;
  for (int i = 0; i < 500; ++i) {
    card->SetContent("avatar_cat", "Burger ", false);
    check();
    liked += card->whish;
  }
  // Two in ten of 500 draws is about 100, with a standard deviation near 9, so bounds 40 away
  // leave a chance failure very unlikely.
  EXPECT_GT(liked, 60);
  EXPECT_LT(liked, 140);
  EXPECT_EQ(amounts.size(), 19u);  // +5 ... +95
}

}  // namespace
