// Text layout: UTF-8 in, glyph quads out. A string is laid out at a font
// size inside a box (aligned, optionally wrapped to the box width) with the
// small rich-text subset chat cards use:
//   <color=#RRGGBB> or <color=#RRGGBBAA> ... </color>, <b> ... </b>
// Anything else between angle brackets is drawn as it is written.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/FontAtlas.h"

namespace engine {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The code point starting at text[pos]; pos moves past it. A byte sequence
// that is not UTF-8 (stray continuation, overlong form, surrogate, beyond
// U+10FFFF, cut short) becomes one U+FFFD per broken sequence and never reads
// past the end. pos must be < text.size().
char32_t DecodeUtf8At(std::string_view text, size_t& pos);
std::u32string DecodeUtf8(std::string_view text);

// Control characters, soft hyphens, joiners and emoji variation selectors:
// they take no room and never draw, not even as a box.
bool IsZeroWidth(char32_t codepoint);

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

struct TextSettings {
  float fontSize = 32;  // pixels per em
  Vec2 box{200, 50};    // width and height in pixels; the box's top-left corner is (0, 0), y down
  HorizontalAlign horizontal = HorizontalAlign::Left;
  VerticalAlign vertical = VerticalAlign::Top;
  bool wrap = false;      // break lines (between words, inside a word too long alone) to the box width
  float lineSpacing = 1;  // multiple of the font's line height
  Color color = Colors::white;
  bool bold = false;      // the style outside <b> tags
  bool richText = true;   // false: tags are drawn as written
  // Emoji are monochrome outlines and take the text colour unless this is set.
  std::optional<Color> emojiColor;
};

// One glyph to draw: a rectangle of the box and the atlas rectangle mapped on it.
struct GlyphQuad {
  Vec2 position{0, 0};  // top-left corner, pixels in the box
  Vec2 size{0, 0};
  Vec4 uv{0, 0, 0, 0};  // u0, v0, u1, v1 in the atlas
  Color color{1, 1, 1, 1};
  bool emoji = false;   // from an emoji face: the renderer may tint it on its own
  char32_t codepoint = 0;
};

struct TextLayout {
  std::vector<GlyphQuad> quads;
  Vec2 size{0, 0};    // extent of the text: widest line, first ascent to last descent
  Vec2 origin{0, 0};  // top-left of that extent in the box (after alignment)
  int lineCount = 0;
};

TextLayout LayoutText(const FontAtlas& atlas, std::string_view utf8, const TextSettings& settings);
// The size LayoutText would give (wrapping to the box width when wrap is set).
Vec2 MeasureText(const FontAtlas& atlas, std::string_view utf8, const TextSettings& settings);

// A CPU picture of laid-out text, as the renderer's distance field shader
// would draw it: for looking at layouts and the atlas in tools and tests.
struct TextPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows top first
};
TextPicture DrawText(const FontAtlas& atlas, const std::vector<GlyphQuad>& quads, int width, int height,
                     Color background, Vec2 offset = {0, 0});

}  // namespace engine
