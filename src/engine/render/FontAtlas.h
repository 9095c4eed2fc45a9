// The glyph atlas every on-screen text is drawn from: chat cards, the
// viewer counter, captions. Baked from font files and a set of code points
// at one pixel size as signed distance fields into a single-channel bitmap,
// so one atlas stays crisp from half to twice the baked size. The build bakes
// it once from the content's texts (feast-font-atlas) into a file that the
// desktop and the web game load at start-up, so neither ships or rasterises
// fonts. No GL here: the renderer uploads pixels() and draws the quads that
// TextLayout makes.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class FontStyle { Regular, Bold };

struct FontAtlasSettings {
  // Text faces; kerning and line metrics come from the regular one. The
  // defaults are the Debian system fonts; the web build points them at the
  // subsets under content/fonts.
  std::string regularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::string boldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";  // empty: bold draws regular
  // Emoji faces, in priority order. They are tried first for pictographs
  // (U+1F000 and above, so food and faces all share one look) and after the
  // text faces for everything else. A missing one is a warning, not an error:
  // its emoji become boxes.
  std::vector<std::string> emojiFonts = {"/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf"};
  std::vector<char32_t> codepoints;  // baked in both styles; empty: DefaultCodepoints()
  float pixelSize = 48;              // pixels per em of the baked glyphs
  int sdfPadding = 6;                // distance field reach around each glyph, atlas pixels
  int atlasWidth = 1024;             // the height grows (powers of two) until every glyph fits
};

// Where one glyph sits in the atlas and how it moves the pen. Lengths are in
// atlas pixels (multiply by fontSize / pixelSize()); y grows downwards.
struct Glyph {
  float advance = 0;
  Vec2 offset{0, 0};   // quad top-left relative to the pen on the baseline
  Vec2 size{0, 0};     // quad size; zero for blank glyphs such as the space
  Vec4 uv{0, 0, 0, 0};  // u0, v0, u1, v1; v = 0 is the first row of pixels()
  bool emoji = false;   // drawn from an emoji face (monochrome outlines)
  bool missing = false; // no face has it: the replacement box
  int face = -1;        // which loaded face, for kerning
  int fontGlyph = 0;    // glyph index inside that face
};

class FontAtlas {
 public:
  // Loads the faces and bakes the atlas. nullptr and an error naming the file
  // when a text face is missing or damaged, or when the glyphs cannot fit.
  static std::unique_ptr<FontAtlas> Build(const FontAtlasSettings& settings, std::string& error);
  // A baked atlas written by Save. nullptr and an error naming the file when
  // it is missing, damaged or from another version of the format.
  static std::unique_ptr<FontAtlas> Load(const std::string& path, std::string& error);
  bool Save(const std::string& path, std::string& error) const;
  ~FontAtlas();

  // The glyph of a code point in a style; the replacement box when no face
  // has it or it was not baked. Never fails.
  const Glyph& Find(char32_t codepoint, FontStyle style) const;
  // Whether a face has the code point (false when it falls back to the box).
  bool Has(char32_t codepoint, FontStyle style) const { return !Find(codepoint, style).missing; }
  // Pen adjustment between two glyphs drawn one after the other, atlas
  // pixels; only text faces carry kerning.
  float Kerning(const Glyph& left, const Glyph& right) const;

  float pixelSize() const { return _pixelSize; }
  // Line metrics of the regular face, atlas pixels: ascent above the
  // baseline, descent below it (positive), gap between lines.
  float ascent() const { return _ascent; }
  float descent() const { return _descent; }
  float lineGap() const { return _lineGap; }

  int width() const { return _width; }
  int height() const { return _height; }
  const std::vector<uint8_t>& pixels() const { return _pixels; }  // one byte per texel, rows top first
  // Distance field encoding: a texel of sdfEdge() (0..1) lies on the outline;
  // the value rises by sdfSlope() per atlas pixel inside it and falls outside.
  static constexpr float sdfEdge() { return kSdfEdge / 255.0f; }
  float sdfSlope() const { return _sdfSlope; }

  // Requested code points that no face has (they draw as boxes).
  const std::vector<char32_t>& missingCodepoints() const { return _missing; }
  // Problems that did not stop the build, such as an emoji face that failed to load.
  const std::vector<std::string>& warnings() const { return _warnings; }

 private:
  struct Face;
  static constexpr int kSdfEdge = 128;
  FontAtlas() = default;
  static uint64_t Key(char32_t codepoint, FontStyle style) { return uint64_t(codepoint) << 1 | uint64_t(style); }
  static uint64_t PairKey(size_t left, size_t right) { return uint64_t(left) << 32 | uint64_t(right); }

  std::vector<Glyph> _glyphs;  // _glyphs[0] is the replacement box
  std::unordered_map<uint64_t, int> _byCodepoint;
  // Kerning of glyph pairs (indices into _glyphs) that have any, taken from
  // the faces when baking, so a loaded atlas needs no font.
  std::unordered_map<uint64_t, float> _kerning;
  std::vector<char32_t> _missing;
  std::vector<std::string> _warnings;
  std::vector<uint8_t> _pixels;
  int _width = 0, _height = 0;
  float _pixelSize = 0, _ascent = 0, _descent = 0, _lineGap = 0, _sdfSlope = 0;
};

// Printable ASCII, Latin-1, common punctuation and the symbols captions use
// (♥ ★ ☺ ✓ ✗ …), plus U+FFFD for broken text.
std::vector<char32_t> DefaultCodepoints();
// Every visible code point of some UTF-8 texts (chat lines, captions), sorted
// and unique, so the game bakes exactly what its content needs; add it to
// DefaultCodepoints().
std::vector<char32_t> CollectCodepoints(const std::vector<std::string>& utf8Texts);

}  // namespace engine
