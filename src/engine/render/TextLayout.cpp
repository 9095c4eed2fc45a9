/*
 * Turns UTF-8 text into placed glyph quads, and quads into a picture without a GPU. Layout decodes
 * the bytes, has ParseRichText take out the tags, breaks the styled characters into lines, and
 * makes quads last, because alignment needs the finished widths and height. LayoutText and
 * MeasureText share that path, so a measured size agrees with the drawn one. DrawText works from
 * the quads alone and reads the atlas as a distance field.
 */
#include "engine/render/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Needs pos < text.size(), and moves pos on by at least one byte even on bad input, so a loop over
// it ends. Bytes E2 82 AC give 2, then 2 << 6 | 2 = 0x82, then 0x82 << 6 | 0x2C = 0x20AC.
char32_t DecodeUtf8At(std::string_view text, size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos++]);
  if (lead < 0x80) return lead;
  int more = 0;
  char32_t cp = 0;
  // The allowed range of the second byte shuts out overlong forms,
  // surrogates and code points beyond U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2, cp = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3, cp = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return kReplacementCharacter;  // stray continuation byte or a byte UTF-8 never uses
  }
  // The narrowed range holds for the second byte only; the loop step puts the full continuation
  // range back for the rest.
  for (int i = 0; i < more; ++i, low = 0x80, high = 0xBF) {
    if (pos >= text.size()) return kReplacementCharacter;
    const auto next = static_cast<unsigned char>(text[pos]);
    if (next < low || next > high) return kReplacementCharacter;  // left in place: it may start a character
    cp = cp << 6 | (next & 0x3F);
    ++pos;
  }
  return cp;
}

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) out.push_back(DecodeUtf8At(text, pos));
  return out;
}

// Newline and tab fall under the control characters here, so a caller that gives them meaning must
// look for them itself, as Layout does.
bool IsZeroWidth(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xAD || (c >= 0x200B && c <= 0x200F) || c == 0x2060 ||
         (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF;
}

namespace {

struct StyledChar {
  char32_t cp;
  Color color;
  bool bold;
};

int HexDigit(char32_t c) {
  if (c >= '0' && c <= '9') return int(c - '0');
  if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
  return -1;
}

// "color=#RRGGBB" or "color=#RRGGBBAA" (the text between the brackets).
std::optional<Color> ParseColorTag(std::u32string_view tag) {
  constexpr std::u32string_view prefix = U"color=#";
  if (tag.substr(0, prefix.size()) != prefix) return std::nullopt;
  std::u32string_view hex = tag.substr(prefix.size());
  if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
  Color color{0, 0, 0, 1};
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // Pairs fill red, green, blue and alpha in turn; with six digits alpha keeps its 1. "80" gives
    // 8 * 16 + 0 = 128, about 0.5.
    color[int(i / 2)] = float(hi * 16 + lo) / 255.0f;
  }
  return color;
}

// Splits the text into characters with their colour and weight. A tag that
// is not one of ours, or a closing tag with nothing open, stays as text.
std::vector<StyledChar> ParseRichText(const std::u32string& text, const TextSettings& settings) {
  // Compared with the distance from '<' to '>', which is 16 for this 17-character tag.
  constexpr size_t kLongestTag = 16;  // "<color=#RRGGBBAA>"
  std::vector<StyledChar> out;
  out.reserve(text.size());
  // The first entry is the base colour; "/color" pops only while more than one is left, so back()
  // is always there.
  std::vector<Color> colors{settings.color};
  int boldDepth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (settings.richText && text[i] == '<') {
      size_t close = text.find('>', i);
      if (close != std::u32string::npos && close - i <= kLongestTag) {
        std::u32string_view tag(text.data() + i + 1, close - i - 1);
        bool used = true;
        if (tag == U"b") {
          ++boldDepth;
        } else if (tag == U"/b" && boldDepth > 0) {
          --boldDepth;
        } else if (tag == U"/color" && colors.size() > 1) {
          colors.pop_back();
        } else if (auto color = ParseColorTag(tag)) {
          colors.push_back(*color);
        } else {
          used = false;
        }
        if (used) {
          i = close;
          continue;
        }
      }
    }
    out.push_back({text[i], colors.back(), settings.bold || boldDepth > 0});
  }
  return out;
}

struct Item {
  const Glyph* glyph = nullptr;  // nullptr: a line break
  char32_t cp = 0;
  Color color;
  bool space = false;  // a place to wrap
  float x = 0;         // pen position in its line, pixels
};

// Items [begin, end) of one line; spaces dropped at a wrap and the newline itself belong to no
// line.
struct Line {
  size_t begin, end;
  float width;
};

TextLayout Layout(const FontAtlas& atlas, std::string_view utf8, const TextSettings& settings, bool makeQuads) {
  TextLayout out;
  // Written as a negation so that a NaN font size is turned away too.
  if (!(settings.fontSize > 0) || utf8.empty()) return out;
  const float scale = settings.fontSize / atlas.pixelSize();

  std::vector<Item> items;
  for (const StyledChar& c : ParseRichText(DecodeUtf8(utf8), settings)) {
    if (c.cp == '\n') {
      items.push_back({nullptr, c.cp, c.color});
      continue;
    }
    bool space = c.cp == ' ' || c.cp == '\t';
    // A tab counts as zero width, so without the second test it would vanish instead of taking a
    // space's advance.
    if (IsZeroWidth(c.cp) && !space) continue;
    const Glyph& glyph = atlas.Find(space ? U' ' : c.cp, c.bold ? FontStyle::Bold : FontStyle::Regular);
    // The item keeps the glyph's address until the quads are made, so glyphs already found must
    // stay where they are while others are looked up.
    items.push_back({&glyph, c.cp, c.color, space});
  }

  // Greedy line breaking: a line ends at a newline, or when wrapping and a
  // glyph would cross the box's right edge, at the last run of spaces (or
  // before that glyph when one word fills the line). Spaces at the end of a
  // line take no width, those at a wrap are dropped.
  std::vector<Line> lines;
  size_t lineStart = 0, breakAt = std::string::npos;
  bool lineHasInk = false;
  float pen = 0;
  // Moves the pen, so items must be placed in order. The first item of a line takes no kerning:
  // the one before it may be a newline, which has no glyph.
  auto place = [&](size_t i) {
    Item& item = items[i];
    float kern = i > lineStart ? atlas.Kerning(*items[i - 1].glyph, *item.glyph) * scale : 0;
    item.x = pen + kern;
    pen = item.x + item.glyph->advance * scale;
  };
  // Ink can reach beyond the advance, so the larger of the two decides whether the glyph fits.
  auto right = [&](const Item& item) {
    return item.x + std::max(item.glyph->advance, item.glyph->offset.x + item.glyph->size.x) * scale;
  };
  auto endLine = [&](size_t end) {
    float width = 0;
    for (size_t k = lineStart; k < end; ++k)
      if (!items[k].space) width = std::max(width, right(items[k]));
    lines.push_back({lineStart, end, width});
  };
  auto startLine = [&](size_t begin) {
    lineStart = begin, breakAt = std::string::npos, lineHasInk = false, pen = 0;
  };
  // The small slack keeps a line exactly as wide as the box from wrapping through rounding.
  const float limit = settings.box.x + 0.01f;
  for (size_t i = 0; i < items.size(); ++i) {
    Item& item = items[i];
    if (!item.glyph) {
      endLine(i);
      startLine(i + 1);
      continue;
    }
    place(i);
    // With advances of 10, no kerning or overhang and a box of 35, "ab cd" puts c at 30..40. The
    // line ends at the space (width 20), and c starts the next line at 0.
    if (settings.wrap && !item.space && lineHasInk && right(item) > limit) {
      if (breakAt != std::string::npos) {
        endLine(breakAt);
        // The skip stops at item i at the latest, since that one is not a space.
        size_t next = breakAt;
        while (items[next].space) ++next;
        startLine(next);
        for (size_t k = next; k <= i; ++k) place(k);
        // False when item i itself opens the new line; it then stays there even if it is wider
        // than the box, so a line is never left empty by the split below.
        lineHasInk = next < i;
      }
      if (lineHasInk && right(item) > limit) {
        endLine(i);
        startLine(i);
        place(i);
      }
    }
    // Ink on the line means item i - 1 is on it too. Only the first space of a run is kept, so a
    // wrap drops the whole run, and leading spaces are no place to break.
    if (item.space && lineHasInk && !items[i - 1].space) breakAt = i;
    if (!item.space) lineHasInk = true;
  }
  // Runs even after a final newline, which thus adds an empty line; lines is never empty below.
  endLine(items.size());

  const float lineHeight = (atlas.ascent() + atlas.descent()) * scale;
  const float lineAdvance = (atlas.ascent() + atlas.descent() + atlas.lineGap()) * scale * settings.lineSpacing;
  out.lineCount = int(lines.size());
  for (const Line& line : lines) out.size.x = std::max(out.size.x, line.width);
  // The line gap and spacing count only between lines: with a line height of 10 and an advance of
  // 11, two lines are 21 high.
  out.size.y = lineHeight + float(lines.size() - 1) * lineAdvance;
  auto alignX = [&](float width) {
    switch (settings.horizontal) {
      case HorizontalAlign::Left: return 0.0f;
      case HorizontalAlign::Center: return (settings.box.x - width) / 2;
      case HorizontalAlign::Right: return settings.box.x - width;
    }
    return 0.0f;
  };
  // A block taller than its box gets a negative top when not aligned to the top: 30 in a box of 20
  // starts at -5 in the middle, at -10 at the bottom.
  float top = 0;
  if (settings.vertical == VerticalAlign::Middle) top = (settings.box.y - out.size.y) / 2;
  if (settings.vertical == VerticalAlign::Bottom) top = settings.box.y - out.size.y;
  out.origin = {alignX(out.size.x), top};
  if (!makeQuads) return out;

  for (size_t l = 0; l < lines.size(); ++l) {
    // Each line is aligned by its own width, while origin above is that of the widest.
    float left = alignX(lines[l].width);
    float baseline = top + atlas.ascent() * scale + float(l) * lineAdvance;
    for (size_t k = lines[l].begin; k < lines[l].end; ++k) {
      const Item& item = items[k];
      const Glyph& glyph = *item.glyph;
      if (glyph.size.x <= 0) continue;
      GlyphQuad quad;
      quad.position = {left + item.x + glyph.offset.x * scale, baseline + glyph.offset.y * scale};
      quad.size = glyph.size * scale;
      quad.uv = glyph.uv;
      quad.color = glyph.emoji && settings.emojiColor ? *settings.emojiColor : item.color;
      quad.emoji = glyph.emoji;
      quad.codepoint = item.cp;
      out.quads.push_back(quad);
    }
  }
  return out;
}

// Takes texel centres at whole coordinates and gives 0..1. Places outside are held to the border
// texels, which needs an atlas of at least one texel each way.
float SampleBilinear(const FontAtlas& atlas, float x, float y) {
  x = std::clamp(x, 0.0f, float(atlas.width() - 1));
  y = std::clamp(y, 0.0f, float(atlas.height() - 1));
  int x0 = int(x), y0 = int(y);
  int x1 = std::min(x0 + 1, atlas.width() - 1), y1 = std::min(y0 + 1, atlas.height() - 1);
  float fx = x - float(x0), fy = y - float(y0);
  auto at = [&](int px, int py) { return float(atlas.pixels()[size_t(py) * atlas.width() + px]); };
  float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
  float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
  return (top + (bottom - top) * fy) / 255.0f;
}

}  // namespace

TextLayout LayoutText(const FontAtlas& atlas, std::string_view utf8, const TextSettings& settings) {
  return Layout(atlas, utf8, settings, true);
}

Vec2 MeasureText(const FontAtlas& atlas, std::string_view utf8, const TextSettings& settings) {
  return Layout(atlas, utf8, settings, false).size;
}

TextPicture DrawText(const FontAtlas& atlas, const std::vector<GlyphQuad>& quads, int width, int height,
                     Color background, Vec2 offset) {
  TextPicture picture;
  if (width <= 0 || height <= 0) return picture;
  picture.width = width;
  picture.height = height;
  std::vector<Color> canvas(size_t(width) * height, background);
  // Quads are blended in list order, later ones over earlier ones.
  for (const GlyphQuad& quad : quads) {
    if (quad.size.x <= 0 || quad.size.y <= 0) continue;
    Vec2 corner = quad.position + offset;
    // The edge is smoothed over one screen pixel: half a pixel each side,
    // in distance field units at this quad's scale.
    float texelsPerPixel = (quad.uv.z - quad.uv.x) * float(atlas.width()) / quad.size.x;
    // A quad showing 20 texels over 40 pixels has 0.5 texels a pixel; with a slope of 16 the half
    // width is 0.5 * 16 / 255 * 0.5, about 0.016. Larger text thus gets a narrower band in field
    // units.
    float smooth = 0.5f * atlas.sdfSlope() / 255.0f * texelsPerPixel;
    int x0 = std::max(0, int(std::floor(corner.x))), x1 = std::min(width, int(std::ceil(corner.x + quad.size.x)));
    int y0 = std::max(0, int(std::floor(corner.y))), y1 = std::min(height, int(std::ceil(corner.y + quad.size.y)));
    for (int py = y0; py < y1; ++py)
      for (int px = x0; px < x1; ++px) {
        float fx = (float(px) + 0.5f - corner.x) / quad.size.x, fy = (float(py) + 0.5f - corner.y) / quad.size.y;
        // Rounding outward takes in border pixels whose centres lie outside the quad; they would
        // read a neighbouring part of the atlas.
        if (fx < 0 || fx > 1 || fy < 0 || fy > 1) continue;
        // The half texel moves from coordinates counted from the atlas edge to the texel centres
        // SampleBilinear expects.
        float u = (quad.uv.x + (quad.uv.z - quad.uv.x) * fx) * float(atlas.width()) - 0.5f;
        float v = (quad.uv.y + (quad.uv.w - quad.uv.y) * fy) * float(atlas.height()) - 0.5f;
        float coverage = glm::smoothstep(FontAtlas::sdfEdge() - smooth, FontAtlas::sdfEdge() + smooth,
                                         SampleBilinear(atlas, u, v));
        float alpha = coverage * quad.color.a;
        Color& dst = canvas[size_t(py) * width + px];
        dst = Color(Vec3(dst) * (1 - alpha) + Vec3(quad.color) * alpha, alpha + dst.a * (1 - alpha));
      }
  }
  picture.rgba.resize(canvas.size() * 4);
  for (size_t i = 0; i < canvas.size(); ++i)
    for (int c = 0; c < 4; ++c)
      picture.rgba[i * 4 + c] = uint8_t(std::lround(std::clamp(canvas[i][c], 0.0f, 1.0f) * 255));
  return picture;
}

}  // namespace engine
