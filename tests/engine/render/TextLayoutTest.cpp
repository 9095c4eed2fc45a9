// Text layout as a player sees it: broken UTF-8 drawn as U+FFFD, emoji in
// chat lines, alignment in the box, chat lines wrapped between words and never
// outside the box, and the colour and bold tags of chat cards.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

#include "TextTestAtlas.h"
#include "engine/render/TextLayout.h"

using namespace engine;

namespace {

// Feeds short texts to the UTF-8 decoder and the text layout and checks the glyph quads that come
// back. Most cases follow one path: fill a TextSettings, call LayoutText with the fixture's atlas,
// then reduce the quads to something easy to compare, such as their outer bounds, their characters
// in order or their characters split by line. Expected strings hold no spaces, because a space
// yields no quad. Limits on position scale with the font size and allow for the slight overhang of
// a quad past its ink, so they don't depend on exact glyph shapes.
struct Bounds {
  // The edges start inside out so that the first quad replaces all four. With no quads they stay
  // that way, and a check such as "right is not past the box" then passes without testing
  // anything.
  float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
};

// Takes the union of the quads' rectangles. Y grows downwards, so the top is the smallest y and
// the bottom is the largest y plus height.
Bounds QuadBounds(const std::vector<GlyphQuad>& quads) {
  Bounds b;
  for (const GlyphQuad& q : quads) {
    b.left = std::min(b.left, q.position.x);
    b.top = std::min(b.top, q.position.y);
    b.right = std::max(b.right, q.position.x + q.size.x);
    b.bottom = std::max(b.bottom, q.position.y + q.size.y);
  }
  return b;
}

// Quads reach one atlas texel past the ink, so they may cross the box edge by that much.
float EdgeAllowance(const FontAtlas& atlas, float fontSize) { return fontSize / atlas.pixelSize() + 0.5f; }

// Follows the order of the quads, so comparing the result with a literal checks the order of the
// characters as well as their presence.
std::u32string Drawn(const std::vector<GlyphQuad>& quads) {
  std::u32string s;
  for (const GlyphQuad& q : quads) s += q.codepoint;
  return s;
}

// Failure messages stay readable for characters a terminal can't show. Each code point ends in a
// space, so two descriptions are equal only when the strings are. The longest entry is 12 bytes
// with its terminator (eight hex digits), which fits the buffer.
std::string Describe(const std::u32string& s) {
  std::string out;
  char buf[16];
  for (char32_t c : s) {
    std::snprintf(buf, sizeof buf, "U+%04X ", unsigned(c));
    out += buf;
  }
  return out;
}

// The number of replacements depends on how far a sequence was still valid. F0 9F 8D is a good
// start of a 4-byte character, so cut short it becomes one U+FFFD. In E0 80 AF the 80 may not
// follow E0, so the lead is replaced alone and the two leftover continuation bytes get one each,
// three in all.
TEST(Utf8, DecodesWellFormedTextAndTurnsEachBrokenSequenceIntoOneReplacement) {
  const char32_t R = kReplacementCharacter;
  struct Row {
    const char* name;
    std::string bytes;
    std::u32string expected;
  };
  const Row rows[] = {
      {"ascii", "Level 3 %71", U"Level 3 %71"},
      {"2-byte", "\xC3\xA9", U"é"},
      {"3-byte", "\xE2\x82\xAC", U"€"},
      {"4-byte", "\xF0\x9F\x8D\x94", U"🍔"},
      {"range ends", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
       {0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0x10000, 0x10FFFF}},
      {"stray continuation", "a\x80z", {U'a', R, U'z'}},
      {"two stray continuations", "\xBF\xBF", {R, R}},
      {"byte never used", "\xFF\xFE", {R, R}},
      {"lead beyond U+10FFFF", "\xF5\x80", {R, R}},
      {"overlong 2-byte", "\xC0\xAF", {R, R}},
      {"overlong 3-byte", "\xE0\x80\xAF", {R, R, R}},
      {"surrogate", "\xED\xA0\x80", {R, R, R}},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
      {"cut short at the end", "a\xF0\x9F\x8D", {U'a', R}},
      {"cut short by ascii", "\xF0\x9F\x8D" "A", {R, U'A'}},
      {"cut short by a new lead", "\xE2\x82\xC3\xA9", {R, U'é'}},
      {"2-byte cut short", "\xC3(", {R, U'('}},
  };
  for (const Row& row : rows) EXPECT_EQ(Describe(DecodeUtf8(row.bytes)), Describe(row.expected)) << row.name;

  // A sequence cut by the end of the view is not completed from the bytes after it.
  std::string burger = "x\xF0\x9F\x8D\x94";
  // The view holds x, F0, 9F and 8D, while the 94 that would finish the burger lies just past its
  // end in the same buffer. A decoder that ignored the view's length would return the burger here.
  EXPECT_EQ(DecodeUtf8(std::string_view(burger).substr(0, 4)), (std::u32string{U'x', R}));
}

class TextLayoutTest : public testing::Test {
 protected:
  const FontAtlas& atlas = test::TextAtlas();
  // The atlas metrics are in pixels at the atlas's own size, so they are scaled by fontSize /
  // pixelSize. The result is the distance between lines at a line spacing of 1; Lines relies on it
  // and so can't split text laid out with another spacing.
  float LineAdvance(float fontSize) const {
    return (atlas.ascent() + atlas.descent() + atlas.lineGap()) * fontSize / atlas.pixelSize();
  }
  // The drawn characters of each line, told apart by the height of the glyph's centre.
  std::vector<std::u32string> Lines(const TextLayout& layout, float fontSize) const {
    // There is one entry for each laid-out line, so a blank line shows up as an empty string
    // instead of vanishing.
    std::vector<std::u32string> lines(layout.lineCount);
    for (const GlyphQuad& q : layout.quads) {
      int line = int(std::floor((q.position.y + q.size.y / 2 - layout.origin.y) / LineAdvance(fontSize)));
      EXPECT_TRUE(line >= 0 && line < layout.lineCount) << line;
      // EXPECT records a failure and carries on, so the range is tested again here to keep a bad
      // line number from indexing outside the vector.
      if (line >= 0 && line < layout.lineCount) lines[line] += q.codepoint;
    }
    return lines;
  }
};

TEST_F(TextLayoutTest, EmojiInAChatLineAreFlaggedAndTakeTheTextColourUnlessTold) {
  TextSettings settings;
  settings.box = {900, 100};
  settings.color = {0.2f, 0.4f, 0.6f, 1};
  TextLayout layout = LayoutText(atlas, "I want 🍔 and 🍕! ♥", settings);
  EXPECT_EQ(Drawn(layout.quads), U"Iwant🍔and🍕!♥");
  for (const GlyphQuad& q : layout.quads) {
    // The heart is a symbol drawn as text, so it must not carry the emoji flag although it sits
    // among the emoji.
    EXPECT_EQ(q.emoji, q.codepoint == U'🍔' || q.codepoint == U'🍕') << Describe({q.codepoint});
    EXPECT_EQ(q.color, settings.color);
  }
  // Once an emoji colour is set, only flagged quads take it; the letters and the heart keep the
  // text colour.
  settings.emojiColor = Colors::white;
  for (const GlyphQuad& q : LayoutText(atlas, "I want 🍔 and 🍕! ♥", settings).quads)
    EXPECT_EQ(q.color, q.emoji ? Colors::white : settings.color);
}

TEST_F(TextLayoutTest, EveryQuadOfTheSampleLineIsDrawnWithInk) {
  TextSettings settings;
  settings.box = {900, 80};
  settings.fontSize = 40;
  TextLayout layout = LayoutText(atlas, "I want 🍔 and 🍕! ♥ Level 3 %71 \U0001FAD3", settings);
  EXPECT_EQ(Drawn(layout.quads), U"Iwant🍔and🍕!♥Level3%71\U0001FAD3");
  // The picture has the size of the box, so quad positions are pixel positions, and it starts
  // clear, so any alpha found comes from drawn glyphs.
  TextPicture picture = DrawText(atlas, layout.quads, 900, 80, Colors::clear);
  for (const GlyphQuad& q : layout.quads) {
    int strongest = 0;
    for (int y = int(q.position.y); y < int(q.position.y + q.size.y); ++y)
      for (int x = int(q.position.x); x < int(q.position.x + q.size.x); ++x)
        if (x >= 0 && y >= 0 && x < picture.width && y < picture.height)
          strongest = std::max<int>(strongest, picture.rgba[(size_t(y) * picture.width + x) * 4 + 3]);
    // The strongest alpha under the quad must be nearly solid, out of 255. A quad that points at a
    // blank part of the atlas would leave it at 0.
    EXPECT_GT(strongest, 200) << Describe({q.codepoint});
  }
}

TEST_F(TextLayoutTest, AlignsTheTextToTheBoxSidesAndMiddle) {
  const float fontSize = 32, width = 400, height = 200;
  using H = HorizontalAlign;
  using V = VerticalAlign;
  for (H h : {H::Left, H::Center, H::Right})
    for (V v : {V::Top, V::Middle, V::Bottom}) {
      SCOPED_TRACE(testing::Message() << "horizontal " << int(h) << " vertical " << int(v));
      TextSettings settings;
      settings.fontSize = fontSize;
      settings.box = {width, height};
      settings.horizontal = h;
      settings.vertical = v;
      Bounds b = QuadBounds(LayoutText(atlas, "Level 3 %71", settings).quads);
      // Each gap is the distance from a box side to the nearest quad edge, negative when the text
      // sticks out.
      float leftGap = b.left, rightGap = width - b.right, topGap = b.top, bottomGap = height - b.bottom;
      float allowance = EdgeAllowance(atlas, fontSize);
      EXPECT_GE(std::min({leftGap, rightGap, topGap, bottomGap}), -allowance);
      switch (h) {
        case H::Left: EXPECT_LT(leftGap, 0.1f * fontSize); break;
        case H::Right: EXPECT_LT(rightGap, 0.1f * fontSize); break;
        // Centred text is judged by equal gaps, not by a position, so the text's width needn't be
        // known. At size 32 the two may differ by 3.2 pixels.
        case H::Center: EXPECT_NEAR(leftGap, rightGap, 0.1f * fontSize); break;
      }
      // Above the capitals is the font's ascent, below the baseline its descent.
      switch (v) {
        case V::Top: EXPECT_LT(topGap, 0.3f * fontSize); break;
        case V::Bottom: EXPECT_LT(bottomGap, 0.3f * fontSize); break;
        // The tolerance is wider than for horizontal centring because the line is centred by its
        // font metrics, and the space above the capitals differs from the space below the
        // baseline.
        case V::Middle: EXPECT_NEAR(topGap, bottomGap, 0.15f * fontSize); break;
      }
    }
}

TEST_F(TextLayoutTest, ALongChatLineWrapsBetweenWordsInsideTheBox) {
  // Each word has to fit the narrowest box, 180 wide, by itself. A longer one would be broken
  // inside, and the whole-word check below would fail.
  const std::vector<std::string> words = {"chef_mehmet:", "this", "burger", "looks", "sooo", "good", "🍔🍔", "I",
                                          "could", "eat", "that", "all", "day", "long!!!", "♥"};
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
  const float fontSize = 24;
  for (float width : {180.0f, 240.0f, 320.0f})
    for (HorizontalAlign h : {HorizontalAlign::Left, HorizontalAlign::Center, HorizontalAlign::Right}) {
      SCOPED_TRACE(testing::Message() << "width " << width << " align " << int(h));
      TextSettings settings;
      settings.fontSize = fontSize;
      settings.box = {width, 400};
      settings.wrap = true;
      settings.horizontal = h;
      TextLayout layout = LayoutText(atlas, text, settings);
      // With a single line the wrapping checks below would have nothing to prove.
      ASSERT_GT(layout.lineCount, 1);
      Bounds b = QuadBounds(layout.quads);
      float allowance = EdgeAllowance(atlas, fontSize);
      EXPECT_GE(b.left, -allowance);
      EXPECT_LE(b.right, width + allowance);
      EXPECT_GE(b.top, -allowance);
      EXPECT_LE(b.bottom, 400 + allowance);
      EXPECT_LE(layout.size.x, width + allowance);

      // Each line holds whole words, in order, and the first word of the next
      // line would not have fitted at the end of it.
      size_t word = 0;
      // The next expected word is carried from line to line, and each line is used up by stripping
      // words from its front. Spaces aren't drawn, so the words stand directly against each other.
      for (const std::u32string& line : Lines(layout, fontSize)) {
        std::u32string rest = line;
        size_t first = word;
        while (!rest.empty()) {
          ASSERT_LT(word, words.size()) << Describe(line);
          std::u32string expected = DecodeUtf8(words[word]);
          // This must stop the test: after a mismatch the rest may be shorter than the expected
          // word, and the substr below would throw.
          ASSERT_EQ(Describe(rest.substr(0, expected.size())), Describe(expected)) << "in line " << Describe(line);
          rest = rest.substr(expected.size());
          ++word;
        }
        if (word < words.size()) {
          std::string tried;
          // Rebuilds the line with the following word added. If a line held "this burger" and
          // "looks" came next, it measures "this burger looks", which has to be wider than the
          // box; otherwise the line was broken too early.
          for (size_t w = first; w <= word; ++w) tried += (w == first ? "" : " ") + words[w];
          TextSettings unwrapped = settings;
          unwrapped.wrap = false;
          EXPECT_GT(MeasureText(atlas, tried, unwrapped).x, width) << tried;
        }
      }
      // Catches words lost at the end, which the line-by-line matching alone wouldn't notice.
      EXPECT_EQ(word, words.size());
    }
}

TEST_F(TextLayoutTest, AWordWiderThanTheBoxBreaksInsideItAndEveryLetterStays) {
  TextSettings settings;
  settings.fontSize = 24;
  settings.box = {100, 400};
  settings.wrap = true;
  TextLayout layout = LayoutText(atlas, "so supercalifragilisticexpialidocious", settings);
  EXPECT_EQ(Drawn(layout.quads), U"sosupercalifragilisticexpialidocious");
  EXPECT_GE(layout.lineCount, 4);
  EXPECT_LE(QuadBounds(layout.quads).right, 100 + EdgeAllowance(atlas, 24));
  // The long word starts on a line of its own instead of filling the space left after "so".
  EXPECT_EQ(Lines(layout, 24)[0], U"so");

  // A box too narrow for any glyph still ends: one glyph a line.
  settings.box = {0, 0};
  // The four letters take a line each and the space between the words adds none.
  EXPECT_EQ(LayoutText(atlas, "ab cd", settings).lineCount, 4);
}

TEST_F(TextLayoutTest, WithoutWrapOnlyNewlinesBreakLines) {
  TextSettings settings;
  settings.box = {100, 400};
  TextLayout oneLine = LayoutText(atlas, "this line is far too long for the box", settings);
  EXPECT_EQ(oneLine.lineCount, 1);
  EXPECT_GT(QuadBounds(oneLine.quads).right, 300);
  TextLayout lines = LayoutText(atlas, "Level 3\n\nLIVE", settings);
  EXPECT_EQ(lines.lineCount, 3);
  // The two newlines in a row leave an empty middle line, which still counts and takes up height.
  EXPECT_EQ(Lines(lines, settings.fontSize), (std::vector<std::u32string>{U"Level3", U"", U"LIVE"}));
}

TEST_F(TextLayoutTest, MeasureFollowsKerningAndLineSpacing) {
  TextSettings settings;
  settings.fontSize = 64;
  float a = MeasureText(atlas, "A", settings).x, v = MeasureText(atlas, "V", settings).x;
  // Kerning pulls A and V together, so the pair must be narrower than the two measured apart by
  // more than 0.03 of the font size, 1.92 pixels at 64.
  EXPECT_LT(MeasureText(atlas, "AV", settings).x, a + v - 0.03f * settings.fontSize);
  EXPECT_EQ(MeasureText(atlas, "AV", settings), LayoutText(atlas, "AV", settings).size);

  float one = MeasureText(atlas, "A", settings).y, two = MeasureText(atlas, "A\nA", settings).y;
  // Comparing the difference leaves out the height of a single line and shows just what a second
  // line adds.
  EXPECT_NEAR(two - one, LineAdvance(settings.fontSize), 0.01f);
  settings.lineSpacing = 2;
  EXPECT_NEAR(MeasureText(atlas, "A\nA", settings).y - one, 2 * LineAdvance(settings.fontSize), 0.01f);
  EXPECT_EQ(MeasureText(atlas, "", settings), Vec2(0, 0));
}

TEST_F(TextLayoutTest, ColourAndBoldTagsStyleTheTextAndOthersStayLiteral) {
  // Stands in for full colours so a row can spell one letter per character. White is the expected
  // colour of untagged text, and h has the alpha 0x80, that is 128 / 255, from an eight-digit tag.
  const std::map<char, Color> palette = {{'w', Colors::white},
                                         {'r', {1, 0, 0, 1}},
                                         {'b', {0, 0, 1, 1}},
                                         {'h', {0, 1, 0, 128 / 255.0f}}};
  struct Row {
    std::string text;
    std::u32string drawn;  // spaces are not drawn
    std::string colours;   // one palette letter per drawn character
    std::string weights;   // 'B' bold, '.' regular
  };
  // Colours nest: closing the inner tag brings back the outer colour, so the abcd row reads r, b,
  // r, w. A tag left open runs to the end of the text. A tag with the wrong number of digits, a
  // colour name, an unknown name or nothing to close is drawn as written.
  const Row rows[] = {
      {"<color=#FF0000>red</color> plain", U"redplain", "rrrwwwww", "........"},
      {"<color=#00ff0080>h</color>", U"h", "h", "."},
      {"<color=#FF0000>a<color=#0000FF>b</color>c</color>d", U"abcd", "rbrw", "...."},
      {"<color=#FF0000>open to the end", U"opentotheend", "rrrrrrrrrrrr", "............"},
      {"<b>chef</b>: hi", U"chef:hi", "wwwwwww", "BBBB..."},
      {"<b><color=#0000FF>x</color></b>y", U"xy", "bw", "B."},
      {"<color=#FF00>x", U"<color=#FF00>x", "wwwwwwwwwwwwww", ".............."},
      {"<color=red>x", U"<color=red>x", "wwwwwwwwwwww", "............"},
      {"<colour=#FF0000>x", U"<colour=#FF0000>x", "wwwwwwwwwwwwwwwww", "................."},
      {"</color>x</b>", U"</color>x</b>", "wwwwwwwwwwwww", "............."},
      {"a < b > c", U"a<b>c", "wwwww", "....."},
      {"<i>x</i>", U"<i>x</i>", "wwwwwwww", "........"},
      {"x<b", U"x<b", "www", "..."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    TextSettings settings;
    settings.box = {2000, 100};
    TextLayout layout = LayoutText(atlas, row.text, settings);
    // A wrong number of quads must end the test here, since the loop uses the quad index to read
    // the row's colours and weights. In a new row those two strings need one letter per drawn
    // character.
    ASSERT_EQ(Describe(Drawn(layout.quads)), Describe(row.drawn));
    for (size_t i = 0; i < layout.quads.size(); ++i) {
      const GlyphQuad& q = layout.quads[i];
      EXPECT_EQ(q.color, palette.at(row.colours[i])) << i;
      FontStyle style = row.weights[i] == 'B' ? FontStyle::Bold : FontStyle::Regular;
      // A quad doesn't say its weight, so the weight is told by which atlas picture it uses, the
      // bold or the regular one.
      EXPECT_EQ(q.uv, atlas.Find(q.codepoint, style).uv) << i;
    }
  }
  TextSettings plain;
  plain.richText = false;
  plain.box = {2000, 100};
  EXPECT_EQ(Drawn(LayoutText(atlas, "<b>x</b>", plain).quads), U"<b>x</b>");
}

TEST_F(TextLayoutTest, AnyBytesLayOutWithoutCrashingOrLeavingTheBox) {
  // The pieces are fragments that can join into something valid: "<", "b" and ">" make a bold tag,
  // and C3 followed by 80 makes one 2-byte character. Random order therefore gives whole, broken
  // and half-finished tags and sequences.
  const std::string pieces[] = {"<", ">", "/", "b", "color=#", "FF", "0", " ", "\n", "\x80", "\xC3", "\xE2\x82",
                                "\xF0\x9F", "\xF0\x9F\x8D\x94", "\xFF", "\xED\xA0", "\xEF\xB8\x8F", "W", "é"};
  // The fixed seed gives the same texts on each run, so the number printed with a failure
  // identifies the text that caused it.
  std::mt19937 random(71);
  TextSettings settings;
  settings.box = {120, 2000};
  settings.wrap = true;
  for (int n = 0; n < 500; ++n) {
    std::string text;
    // Takes 0 to 29 pieces, so the empty text is among the possible inputs.
    for (int k = int(random() % 30); k > 0; --k) text += pieces[random() % std::size(pieces)];
    TextLayout layout = LayoutText(atlas, text, settings);
    // Each character, replacements included, uses up at least one byte, so there can't be more
    // quads than bytes.
    EXPECT_LE(layout.quads.size(), text.size()) << n;
    for (const GlyphQuad& q : layout.quads) {
      ASSERT_TRUE(std::isfinite(q.position.x) && std::isfinite(q.position.y)) << n;
      ASSERT_GE(q.position.x, -EdgeAllowance(atlas, settings.fontSize)) << n;
      ASSERT_LE(q.position.x + q.size.x, 120 + EdgeAllowance(atlas, settings.fontSize)) << n;
    }
  }
}

}  // namespace
