/*
 * Bakes fonts into one distance-field texture with metrics and kerning, and stores the result in a
 * file that can be loaded without the fonts. Build checks and loads the faces, bakes one bitmap
 * per distinct glyph, packs them, and then fills in quads and kerning pairs. A glyph's index ties
 * the glyph list, the bitmaps, the code point map and the kerning keys together, and index 0 is
 * the replacement box. Save and Load must read and write the same fields in the same order, and a
 * change to that layout needs a new format version.
 */
#include "engine/render/FontAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <type_traits>
#include <iterator>
#include <map>

#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include "engine/core/Log.h"
#include "engine/render/TextLayout.h"

namespace engine {

namespace {

// From this code point on, the emoji faces are tried before the text faces.
constexpr char32_t kFirstPictograph = 0x1F000;

// Reads until fread gives nothing, then asks ferror whether that was the end or a failure. After a
// failure bytes may hold part of the file.
bool ReadFile(const std::string& path, std::vector<unsigned char>& bytes) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return false;
  bytes.clear();
  unsigned char chunk[65536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  bool failed = std::ferror(in) != 0;
  std::fclose(in);
  return !failed;
}

// Font files are big-endian: the bytes 1 and 2 give 258. Nothing is bounds-checked here, so
// callers must test the range first.
uint32_t ReadU16(const std::vector<unsigned char>& b, size_t at) { return uint32_t(b[at]) << 8 | b[at + 1]; }
uint32_t ReadU32(const std::vector<unsigned char>& b, size_t at) { return ReadU16(b, at) << 16 | ReadU16(b, at + 2); }

// stb_truetype trusts the file it is given and reads out of bounds on a
// damaged one, so the table directory and the tables it indexes through are
// checked first. Returns what is wrong, or an empty string.
std::string CheckFontTables(const std::vector<unsigned char>& b) {
  if (b.size() < 12) return "too short to be a font";
  // For a font collection this is where its first font starts; a negative value means that the
  // format isn't recognised.
  int start = stbtt_GetFontOffsetForIndex(b.data(), 0);
  if (start < 0 || size_t(start) + 12 > b.size()) return "not a TrueType/OpenType font";
  uint32_t version = ReadU32(b, start);
  if (version != 0x00010000 && version != 0x74727565 /*true*/ && version != 0x4F54544F /*OTTO*/)
    return "not a TrueType/OpenType font";
  size_t numTables = ReadU16(b, start + 4);
  // The directory is 12 bytes plus 16 per table, so 10 tables need 172. This must hold before the
  // loop reads the records.
  if (start + 12 + numTables * 16 > b.size()) return "table directory runs past the end of the file";
  struct Table { size_t offset = 0, length = 0; bool found = false; };
  Table head, hhea, hmtx, maxp, cmap, loca, glyf, cff;
  for (size_t i = 0; i < numTables; ++i) {
    size_t rec = start + 12 + i * 16;
    std::string tag(reinterpret_cast<const char*>(&b[rec]), 4);
    Table t{ReadU32(b, rec + 8), ReadU32(b, rec + 12), true};
    // Testing the offset first keeps the subtraction from wrapping, and no sum of two values from
    // the file is needed.
    if (t.offset > b.size() || t.length > b.size() - t.offset) return "table '" + tag + "' runs past the end of the file";
    if (tag == "head") head = t;
    if (tag == "hhea") hhea = t;
    if (tag == "hmtx") hmtx = t;
    if (tag == "maxp") maxp = t;
    if (tag == "cmap") cmap = t;
    if (tag == "loca") loca = t;
    if (tag == "glyf") glyf = t;
    if (tag == "CFF ") cff = t;
  }
  if (!head.found || !hhea.found || !hmtx.found || !maxp.found || !cmap.found) return "a required table is missing";
  // These lengths cover the fields read below, such as the location format at byte 50 of 'head'
  // and the metric count at byte 34 of 'hhea'.
  if (head.length < 54 || hhea.length < 36 || maxp.length < 6 || cmap.length < 4) return "a required table is truncated";
  size_t numGlyphs = ReadU16(b, maxp.offset + 4);
  size_t numHMetrics = ReadU16(b, hhea.offset + 34);
  if (numHMetrics == 0 || numHMetrics > numGlyphs || hmtx.length < numHMetrics * 4) return "table 'hmtx' is truncated";
  if (cff.found && !glyf.found) return "";  // CFF outlines: stb_truetype walks them with its own bounds checks
  if (!loca.found || !glyf.found) return "glyph outlines are missing";
  uint32_t locaFormat = ReadU16(b, head.offset + 50);
  size_t entry = locaFormat == 0 ? 2 : locaFormat == 1 ? 4 : 0;
  if (entry == 0) return "table 'head' has an unknown glyph location format";
  // There is one entry more than there are glyphs, because the last one marks where the final
  // glyph ends. The loop below checks that one too.
  if (loca.length < (numGlyphs + 1) * entry) return "table 'loca' is truncated";
  for (size_t g = 0; g <= numGlyphs; ++g) {
    size_t at = loca.offset + g * entry;
    // The short format stores half the offset, so an entry of 300 means byte 600.
    size_t glyphOffset = entry == 2 ? ReadU16(b, at) * 2 : ReadU32(b, at);
    if (glyphOffset > glyf.length) return "glyph " + std::to_string(g) + " lies outside table 'glyf'";
  }
  return "";
}

// One baked bitmap before packing.
struct Bitmap {
  int width = 0, height = 0;
  std::vector<unsigned char> values;
};

// Signed distance to a rectangle, negative inside. For a box from (0,0) to (4,2), the point (7,6)
// is 3 and 4 beyond the sides and gives 5, while the centre (2,1) gives -1.
float BoxDistance(float px, float py, float x0, float y0, float x1, float y1) {
  float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  float qx = std::abs(px - cx) - (x1 - x0) / 2, qy = std::abs(py - cy) - (y1 - y0) / 2;
  float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f);
}

// The replacement box: a hollow rectangle on the baseline, drawn as a
// distance field in the same encoding stb_truetype uses for glyphs.
void BakeBox(float em, int padding, int edge, float slope, Glyph& glyph, Bitmap& bitmap) {
  // y grows downwards from the baseline at 0, so the top of the box is negative.
  float x0 = 0.08f * em, x1 = 0.52f * em, y0 = -0.7f * em, y1 = 0, stroke = 0.06f * em;
  int left = int(std::floor(x0)) - padding, top = int(std::floor(y0)) - padding;
  bitmap.width = int(std::ceil(x1)) + padding - left;
  bitmap.height = int(std::ceil(y1)) + padding - top;
  bitmap.values.resize(size_t(bitmap.width) * bitmap.height);
  for (int y = 0; y < bitmap.height; ++y)
    for (int x = 0; x < bitmap.width; ++x) {
      float px = left + x + 0.5f, py = top + y + 0.5f;
      // The larger of the outer distance and the negated inner distance is negative only within
      // the stroke, which makes the box hollow.
      float ring = std::max(BoxDistance(px, py, x0, y0, x1, y1),
                            -BoxDistance(px, py, x0 + stroke, y0 + stroke, x1 - stroke, y1 - stroke));
      // The outline gets the value edge, and the ink side gets more. With edge 128 and slope 16, a
      // texel 2 outside gets 96.
      float value = edge - ring * slope;
      bitmap.values[size_t(y) * bitmap.width + x] = uint8_t(std::clamp(value, 0.0f, 255.0f));
    }
  glyph.advance = 0.6f * em;
  glyph.offset = {float(left), float(top)};
  glyph.missing = true;
}

void BakeGlyph(const stbtt_fontinfo& font, float scale, int fontGlyph, int padding, int edge, float slope,
               Glyph& glyph, Bitmap& bitmap) {
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&font, fontGlyph, &advance, &bearing);
  glyph.advance = advance * scale;
  int xoff = 0, yoff = 0;
  unsigned char* sdf = stbtt_GetGlyphSDF(&font, scale, fontGlyph, padding, static_cast<unsigned char>(edge), slope,
                                         &bitmap.width, &bitmap.height, &xoff, &yoff);
  if (!sdf) {
    // The empty bitmap becomes a zero-sized rectangle in Pack, and Build then gives the glyph no
    // quad.
    bitmap = {};  // a blank glyph (space): advance only
    return;
  }
  bitmap.values.assign(sdf, sdf + size_t(bitmap.width) * bitmap.height);
  // The buffer belongs to stb_truetype and is handed back once its values are copied.
  stbtt_FreeSDF(sdf, nullptr);
  glyph.offset = {float(xoff), float(yoff)};
}

constexpr int kMaxAtlasHeight = 8192;

// Packs the bitmaps one texel apart into the shortest power-of-two height
// that holds them all; 0 when even the tallest atlas is too small.
int Pack(const std::vector<Bitmap>& bitmaps, int width, std::vector<stbrp_rect>& rects) {
  rects.assign(bitmaps.size(), stbrp_rect{});
  for (size_t i = 0; i < bitmaps.size(); ++i) {
    // The id is the glyph's index, by which Build finds the bitmap and the glyph for a rectangle.
    rects[i].id = int(i);
    // The extra texel to the right and below keeps neighbours out of each other's bilinear
    // samples. Blank glyphs take no room.
    rects[i].w = bitmaps[i].width ? bitmaps[i].width + 1 : 0;
    rects[i].h = bitmaps[i].height ? bitmaps[i].height + 1 : 0;
  }
  // With as many nodes as the atlas is wide, stb_rect_pack needn't round widths up to save nodes.
  std::vector<stbrp_node> nodes(width);
  for (int height = 64; height <= kMaxAtlasHeight; height *= 2) {
    stbrp_context context;
    // A failed attempt has used up the context and nodes, so each height starts afresh.
    stbrp_init_target(&context, width, height, nodes.data(), int(nodes.size()));
    if (stbrp_pack_rects(&context, rects.data(), int(rects.size()))) return height;
  }
  return 0;
}

}  // namespace

struct FontAtlas::Face {
  std::string path;
  std::vector<unsigned char> bytes;  // stbtt_fontinfo points into these
  stbtt_fontinfo info{};
  float scale = 0;  // font units to atlas pixels
  bool emoji = false;

  // Reads and checks the file; false and an error naming it when it is missing or damaged.
  bool Load(const std::string& fontPath, bool isEmoji, std::string& error);
};

bool FontAtlas::Face::Load(const std::string& fontPath, bool isEmoji, std::string& error) {
  path = fontPath;
  emoji = isEmoji;
  if (!ReadFile(path, bytes)) {
    error = "font file '" + path + "' cannot be opened";
    return false;
  }
  std::string problem = CheckFontTables(bytes);
  // stb_truetype gets to parse the tables only after the checks have passed, since a non-empty
  // problem ends the condition early.
  if (problem.empty() && !stbtt_InitFont(&info, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0)))
    problem = "it has no usable character map";
  if (!problem.empty()) {
    error = "font file '" + path + "' is damaged: " + problem;
    return false;
  }
  return true;
}

FontAtlas::~FontAtlas() = default;

// Returns null and sets error when the settings, the regular font, a named bold font or the
// packing fails. An emoji font that fails adds a warning, and baking goes on.
std::unique_ptr<FontAtlas> FontAtlas::Build(const FontAtlasSettings& settings, std::string& error) {
  // Written as a negated range so that a NaN pixel size is refused as well.
  if (!(settings.pixelSize >= 4 && settings.pixelSize <= 256) || settings.sdfPadding < 1 ||
      settings.sdfPadding > 32 || settings.atlasWidth < 64 || settings.atlasWidth > 8192) {
    error = "font atlas settings out of range (pixel size 4..256, padding 1..32, width 64..8192)";
    return nullptr;
  }
  std::unique_ptr<FontAtlas> atlas(new FontAtlas());
  atlas->_pixelSize = settings.pixelSize;
  const int padding = settings.sdfPadding;
  atlas->_sdfSlope = float(kSdfEdge) / padding;  // full contrast one padding away from the outline

  // Faces: regular first, then bold, then the emoji faces that load. They
  // are needed only while baking.
  std::vector<std::unique_ptr<Face>> faces;
  // Returns the face's index, which the glyphs keep as their face number, or -1 when loading
  // fails.
  auto addFace = [&](const std::string& path, bool emoji, std::string& problem) {
    auto face = std::make_unique<Face>();
    if (!face->Load(path, emoji, problem)) return -1;
    face->scale = stbtt_ScaleForMappingEmToPixels(&face->info, settings.pixelSize);
    faces.push_back(std::move(face));
    return int(faces.size()) - 1;
  };
  int regular = addFace(settings.regularFont, false, error);
  if (regular < 0) return nullptr;
  // Without a bold font both styles use the regular face and so share its glyphs.
  int bold = regular;
  if (!settings.boldFont.empty() && (bold = addFace(settings.boldFont, false, error)) < 0) return nullptr;
  std::vector<int> emojiFaces;
  for (const std::string& path : settings.emojiFonts) {
    std::string problem;
    int face = addFace(path, true, problem);
    if (face < 0) {
      atlas->_warnings.push_back(problem + ": its emoji will be drawn as boxes");
      Log::Warning(atlas->_warnings.back());
    } else {
      emojiFaces.push_back(face);
    }
  }

  const Face& main = *faces[regular];
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&main.info, &ascent, &descent, &lineGap);
  atlas->_ascent = ascent * main.scale;
  // Fonts give the descent as a negative number; it is kept here as a positive distance below the
  // baseline.
  atlas->_descent = -descent * main.scale;
  atlas->_lineGap = lineGap * main.scale;

  // Bake: the box first, then one bitmap per distinct face glyph (bold text
  // and regular text share their emoji).
  std::vector<Bitmap> bitmaps(1);
  // Index 0 is taken by the box before any real glyph, because Find() falls back to it.
  atlas->_glyphs.resize(1);
  BakeBox(settings.pixelSize, padding, kSdfEdge, atlas->_sdfSlope, atlas->_glyphs[0], bitmaps[0]);
  std::map<std::pair<int, int>, int> byFontGlyph;

  std::vector<char32_t> codepoints = settings.codepoints.empty() ? DefaultCodepoints() : settings.codepoints;
  // Sorting and removing duplicates makes the glyph order independent of the caller's order and
  // lists each missing code point once.
  std::sort(codepoints.begin(), codepoints.end());
  codepoints.erase(std::unique(codepoints.begin(), codepoints.end()), codepoints.end());
  for (char32_t cp : codepoints) {
    if (IsZeroWidth(cp)) continue;
    bool anyFace = false;
    for (FontStyle style : {FontStyle::Regular, FontStyle::Bold}) {
      std::vector<int> order = {regular};
      if (style == FontStyle::Bold && bold != regular) order.insert(order.begin(), bold);
      // Bold text tries bold, regular, then emoji; from the first pictograph on it tries emoji,
      // bold, then regular. The first face that has the glyph wins.
      order.insert(cp >= kFirstPictograph ? order.begin() : order.end(), emojiFaces.begin(), emojiFaces.end());
      int faceIndex = -1, fontGlyph = 0;
      for (int f : order)
        if ((fontGlyph = stbtt_FindGlyphIndex(&faces[f]->info, int(cp))) != 0) {
          faceIndex = f;
          break;
        }
      if (faceIndex < 0) continue;  // Find() falls back to the box
      anyFace = true;
      // The index offered is the one the new glyph will get below, so glyph and bitmap must be
      // appended together. When the glyph is known already, the old index comes back: an emoji
      // used by both styles gets two map entries and one bitmap.
      auto [it, isNew] = byFontGlyph.try_emplace({faceIndex, fontGlyph}, int(atlas->_glyphs.size()));
      atlas->_byCodepoint[Key(cp, style)] = it->second;
      if (!isNew) continue;
      const Face& face = *faces[faceIndex];
      Glyph glyph;
      glyph.face = faceIndex;
      glyph.fontGlyph = fontGlyph;
      glyph.emoji = face.emoji;
      Bitmap bitmap;
      BakeGlyph(face.info, face.scale, fontGlyph, padding, kSdfEdge, atlas->_sdfSlope, glyph, bitmap);
      atlas->_glyphs.push_back(glyph);
      bitmaps.push_back(std::move(bitmap));
    }
    // Reported as missing only when neither style found a face for it.
    if (!anyFace) atlas->_missing.push_back(cp);
  }

  const int width = settings.atlasWidth;
  std::vector<stbrp_rect> rects;
  int height = Pack(bitmaps, width, rects);
  if (height == 0) {
    error = "font atlas: " + std::to_string(bitmaps.size()) + " glyphs at " +
            std::to_string(int(settings.pixelSize)) + " px do not fit in " + std::to_string(width) + "x" +
            std::to_string(kMaxAtlasHeight) + "; bake fewer code points or a smaller size";
    return nullptr;
  }
  // The packer tries power-of-two heights; the texture needs only the rows
  // the glyphs reach.
  int used = 1;
  // The rectangle's height includes the spare texel, so the lowest glyph keeps its gap.
  for (const stbrp_rect& r : rects) used = std::max(used, r.y + r.h);
  height = std::min(height, used);
  atlas->_width = width;
  atlas->_height = height;
  atlas->_pixels.assign(size_t(width) * height, 0);

  // Quads cover the ink plus one texel of the distance field, enough for the
  // edge's smoothing down to half size; the rest of the padding stays in the
  // atlas so bilinear sampling near the quad edge reads true distances.
  const int trim = padding - 1;
  for (const stbrp_rect& r : rects) {
    const Bitmap& bitmap = bitmaps[r.id];
    if (bitmap.width == 0) continue;
    for (int y = 0; y < bitmap.height; ++y)
      std::copy_n(&bitmap.values[size_t(y) * bitmap.width], bitmap.width,
                  &atlas->_pixels[size_t(r.y + y) * width + r.x]);
    Glyph& glyph = atlas->_glyphs[r.id];
    // With padding 8, trim is 7: a bitmap 30 wide holds 14 texels of ink and gets a quad 16 wide,
    // starting 7 texels in.
    int quadWidth = std::max(bitmap.width - 2 * trim, 1), quadHeight = std::max(bitmap.height - 2 * trim, 1);
    int x = r.x + (bitmap.width - quadWidth) / 2, y = r.y + (bitmap.height - quadHeight) / 2;
    // The offset moves by as much as the quad was cut, so the ink stays in place relative to the
    // pen.
    glyph.offset += Vec2(float(x - r.x), float(y - r.y));
    glyph.size = {float(quadWidth), float(quadHeight)};
    glyph.uv = {float(x) / width, float(y) / height, float(x + quadWidth) / width, float(y + quadHeight) / height};
  }

  // Kerning between every two glyphs of one text face.
  for (size_t a = 1; a < atlas->_glyphs.size(); ++a) {
    // The box at index 0 has no font glyph, so both loops start at 1. Pairs without kerning aren't
    // stored, and Kerning() answers 0 for them.
    const Glyph& left = atlas->_glyphs[a];
    if (left.face < 0 || faces[left.face]->emoji) continue;
    const Face& face = *faces[left.face];
    for (size_t b = 1; b < atlas->_glyphs.size(); ++b) {
      const Glyph& right = atlas->_glyphs[b];
      if (right.face != left.face) continue;
      int kern = stbtt_GetGlyphKernAdvance(&face.info, left.fontGlyph, right.fontGlyph);
      if (kern != 0) atlas->_kerning[PairKey(a, b)] = kern * face.scale;
    }
  }
  return atlas;
}

// Returns a reference into _glyphs, falling back to the box for an unknown code point. Kerning()
// works out the index from that address, so callers should pass the reference on and not a copy.
const Glyph& FontAtlas::Find(char32_t codepoint, FontStyle style) const {
  auto it = _byCodepoint.find(Key(codepoint, style));
  return _glyphs[it == _byCodepoint.end() ? 0 : it->second];
}

float FontAtlas::Kerning(const Glyph& left, const Glyph& right) const {
  if (_kerning.empty() || left.face < 0 || left.face != right.face) return 0;
  // Glyphs come from Find(), so they are elements of _glyphs.
  auto index = [&](const Glyph& g) { return size_t(&g - _glyphs.data()); };
  // A copied Glyph lies outside the array and has no index here, so it gets no kerning.
  if (&left < _glyphs.data() || index(left) >= _glyphs.size() || &right < _glyphs.data() ||
      index(right) >= _glyphs.size())
    return 0;
  auto it = _kerning.find(PairKey(index(left), index(right)));
  return it == _kerning.end() ? 0 : it->second;
}

// ---------------------------------------------------------------- the baked file
//
// "FEASTFNT", a format version, the metrics, the glyphs, the code point map,
// the missing code points, the kerning pairs and the pixels; numbers are
// little-endian 32-bit (the key of a map entry 64-bit).

namespace {

constexpr char kMagic[8] = {'F', 'E', 'A', 'S', 'T', 'F', 'N', 'T'};
// 2: each row of pixels is kept as its difference from the row above (a
// distance field changes slowly, so the differences compress to two thirds).
constexpr uint32_t kFormatVersion = 2;

// Appends each value's bytes as they lie in memory, which matches the file's byte order on
// little-endian machines. Fields are put one by one, because a whole struct could bring its
// padding along.
class Writer {
 public:
  template <typename T>
  void Put(T value) {
    static_assert(std::is_trivially_copyable_v<T>);
    const auto* p = reinterpret_cast<const unsigned char*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof value);
  }
  std::vector<unsigned char> bytes;
};

// Reads values in the order Writer put them. A Get that finds too few bytes fails without moving
// on. The vector is held by reference and must outlive the reader.
class Reader {
 public:
  explicit Reader(const std::vector<unsigned char>& b) : _bytes(b) {}
  template <typename T>
  bool Get(T& value) {
    // _at never passes the end, so this subtraction can't wrap.
    if (_bytes.size() - _at < sizeof value) return false;
    std::memcpy(&value, &_bytes[_at], sizeof value);
    _at += sizeof value;
    return true;
  }
  size_t left() const { return _bytes.size() - _at; }
  const unsigned char* here() const { return _bytes.data() + _at; }

 private:
  const std::vector<unsigned char>& _bytes;
  size_t _at = 0;
};

}  // namespace

bool FontAtlas::Save(const std::string& path, std::string& error) const {
  Writer w;
  for (char c : kMagic) w.Put(c);
  w.Put(kFormatVersion);
  for (float f : {_pixelSize, _ascent, _descent, _lineGap, _sdfSlope}) w.Put(f);
  w.Put(int32_t(_width));
  w.Put(int32_t(_height));
  w.Put(uint32_t(_glyphs.size()));
  for (const Glyph& g : _glyphs) {
    // Each glyph takes 46 bytes: nine floats, two flag bytes and two integers. Load bounds its
    // glyph count with the same size.
    for (float f : {g.advance, g.offset.x, g.offset.y, g.size.x, g.size.y, g.uv.x, g.uv.y, g.uv.z, g.uv.w}) w.Put(f);
    w.Put(uint8_t(g.emoji));
    w.Put(uint8_t(g.missing));
    w.Put(int32_t(g.face));
    w.Put(int32_t(g.fontGlyph));
  }
  // Sorted, so the same atlas always gives the same file.
  std::vector<std::pair<uint64_t, int>> map(_byCodepoint.begin(), _byCodepoint.end());
  std::sort(map.begin(), map.end());
  w.Put(uint32_t(map.size()));
  for (const auto& [key, glyph] : map) {
    w.Put(key);
    w.Put(int32_t(glyph));
  }
  w.Put(uint32_t(_missing.size()));
  for (char32_t c : _missing) w.Put(uint32_t(c));
  std::vector<std::pair<uint64_t, float>> kerning(_kerning.begin(), _kerning.end());
  std::sort(kerning.begin(), kerning.end());
  w.Put(uint32_t(kerning.size()));
  for (const auto& [pair, kern] : kerning) {
    w.Put(pair);
    w.Put(kern);
  }
  const size_t start = w.bytes.size();
  w.bytes.insert(w.bytes.end(), _pixels.begin(), _pixels.end());
  // Differences are taken from _pixels, not from the bytes already changed, and wrap at 256: 4
  // below 250 is stored as 10. The first row has nothing above it and stays as it is.
  for (size_t i = size_t(_width); i < _pixels.size(); ++i)
    w.bytes[start + i] = uint8_t(_pixels[i] - _pixels[i - size_t(_width)]);

  // Written beside the target and renamed at the end, so a write that fails halfway leaves an
  // existing atlas untouched. The inner block closes the stream before the rename.
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(w.bytes.data()), std::streamsize(w.bytes.size()));
    // A failed open or write leaves the stream in a failed state, so this one test catches those
    // as well.
    if (!out.flush()) {
      error = "font atlas '" + path + "' cannot be written";
      std::remove(tmp.c_str());
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    error = "font atlas '" + path + "' cannot be written";
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

// Returns null and sets error on the first thing that doesn't fit. Each count is checked against
// the bytes left before its entries are read, so a damaged count can't cause a huge allocation or
// a long loop.
std::unique_ptr<FontAtlas> FontAtlas::Load(const std::string& path, std::string& error) {
  std::vector<unsigned char> bytes;
  if (!ReadFile(path, bytes)) {
    error = "font atlas '" + path + "' cannot be opened";
    return nullptr;
  }
  auto damaged = [&](const std::string& what) {
    error = "font atlas '" + path + "' is damaged: " + what;
    return nullptr;
  };
  Reader r(bytes);
  char magic[8];
  for (char& c : magic)
    if (!r.Get(c)) return damaged("too short");
  if (!std::equal(std::begin(magic), std::end(magic), std::begin(kMagic))) return damaged("not a baked font atlas");
  uint32_t version = 0;
  if (!r.Get(version) || version != kFormatVersion) {
    error = "font atlas '" + path + "' has format version " + std::to_string(version) + ", not " +
            std::to_string(kFormatVersion) + "; bake it again";
    return nullptr;
  }
  std::unique_ptr<FontAtlas> atlas(new FontAtlas());
  int32_t width = 0, height = 0;
  uint32_t glyphs = 0;
  if (!r.Get(atlas->_pixelSize) || !r.Get(atlas->_ascent) || !r.Get(atlas->_descent) || !r.Get(atlas->_lineGap) ||
      !r.Get(atlas->_sdfSlope) || !r.Get(width) || !r.Get(height) || !r.Get(glyphs))
    return damaged("the header is cut short");
  if (width < 1 || height < 1 || width > 8192 || height > kMaxAtlasHeight || !(atlas->_pixelSize > 0))
    return damaged("the atlas size is out of range");
  constexpr size_t kGlyphBytes = 9 * 4 + 2 + 2 * 4;
  // At least one glyph is needed, because Find() falls back to index 0. With 460 bytes left, at
  // most 10 glyphs are accepted.
  if (glyphs < 1 || glyphs > r.left() / kGlyphBytes) return damaged("the glyph count does not match the file");
  atlas->_glyphs.resize(glyphs);
  for (Glyph& g : atlas->_glyphs) {
    uint8_t emoji = 0, missing = 0;
    int32_t face = 0, fontGlyph = 0;
    // The count check has made sure that these bytes exist, so the single reads needn't be tested.
    for (float* f : {&g.advance, &g.offset.x, &g.offset.y, &g.size.x, &g.size.y, &g.uv.x, &g.uv.y, &g.uv.z, &g.uv.w})
      r.Get(*f);
    r.Get(emoji);
    r.Get(missing);
    r.Get(face);
    if (!r.Get(fontGlyph)) return damaged("a glyph is cut short");
    g.emoji = emoji != 0;
    g.missing = missing != 0;
    g.face = face;
    g.fontGlyph = fontGlyph;
  }
  uint32_t count = 0;
  // An entry is 12 bytes: a 64-bit key and a 32-bit glyph index.
  if (!r.Get(count) || count > r.left() / 12) return damaged("the code point map is cut short");
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t key = 0;
    int32_t glyph = 0;
    r.Get(key);
    r.Get(glyph);
    // Find() uses the index without checking it, so a bad one must be refused here.
    if (glyph < 0 || uint32_t(glyph) >= glyphs) return damaged("a code point names a glyph that is not there");
    atlas->_byCodepoint[key] = glyph;
  }
  if (!r.Get(count) || count > r.left() / 4) return damaged("the missing code points are cut short");
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t c = 0;
    r.Get(c);
    atlas->_missing.push_back(char32_t(c));
  }
  if (!r.Get(count) || count > r.left() / 12) return damaged("the kerning pairs are cut short");
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t pair = 0;
    float kern = 0;
    r.Get(pair);
    r.Get(kern);
    // The key packs two glyph indexes into its upper and lower 32 bits, and both must exist.
    if ((pair >> 32) >= glyphs || (pair & 0xFFFFFFFFu) >= glyphs) return damaged("a kerning pair names a glyph that is not there");
    atlas->_kerning[pair] = kern;
  }
  size_t pixels = size_t(width) * size_t(height);
  // The pixels are the last section, so the sizes must match exactly; extra bytes at the end are
  // refused too.
  if (r.left() != pixels) return damaged("the pixels do not match the atlas size");
  atlas->_pixels.assign(r.here(), r.here() + pixels);
  // Must run from the top down, because each row adds the already restored row above it. Sums wrap
  // as in Save: 250 + 10 gives back 4.
  for (size_t i = size_t(width); i < pixels; ++i)
    atlas->_pixels[i] = uint8_t(atlas->_pixels[i] + atlas->_pixels[i - size_t(width)]);
  atlas->_width = width;
  atlas->_height = height;
  return atlas;
}

// The set that Build uses when its settings name no code points.
std::vector<char32_t> DefaultCodepoints() {
  std::vector<char32_t> set;
  for (char32_t c = 0x20; c <= 0x7E; ++c) set.push_back(c);
  // Starts at 0xA0 because 0x7F to 0x9F are control characters with nothing to draw.
  for (char32_t c = 0xA0; c <= 0xFF; ++c) set.push_back(c);
  // Dashes, quotes, bullet, ellipsis, per mille, angle quotes, euro, trade
  // mark, arrows, then the symbols captions and chat cards use.
  for (char32_t c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E, 0x2022, 0x2026, 0x2030,
                     0x2039, 0x203A, 0x20AC, 0x2122, 0x2190, 0x2191, 0x2192, 0x2193, 0x2605, 0x2606, 0x263A,
                     0x2665, 0x266A, 0x2713, 0x2714, 0x2717, 0xFFFD})
    set.push_back(c);
  return set;
}

// Returns the distinct code points in ascending order, without the zero-width ones. If nothing is
// left the list is empty, and Build then takes the default set.
std::vector<char32_t> CollectCodepoints(const std::vector<std::string>& utf8Texts) {
  std::vector<char32_t> set;
  for (const std::string& text : utf8Texts)
    for (char32_t c : DecodeUtf8(text))
      if (!IsZeroWidth(c)) set.push_back(c);
  std::sort(set.begin(), set.end());
  set.erase(std::unique(set.begin(), set.end()), set.end());
  return set;
}

}  // namespace engine
