// The glyph atlas: which face each code point comes from, the replacement
// box, damaged or missing font files, and that the baked distance fields stay
// sharp when text is drawn larger or smaller than the bake.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "TextTestAtlas.h"
#include "engine/core/Log.h"
#include "engine/render/TextLayout.h"

using namespace engine;

namespace {

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Whether the glyph's atlas rectangle holds any texel inside an outline.
bool HasInk(const FontAtlas& atlas, const Glyph& glyph) {
  int x0 = int(glyph.uv.x * atlas.width()), x1 = int(glyph.uv.z * atlas.width());
  int y0 = int(glyph.uv.y * atlas.height()), y1 = int(glyph.uv.w * atlas.height());
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (atlas.pixels()[size_t(y) * atlas.width() + x] > FontAtlas::sdfEdge() * 255) return true;
  return false;
}

class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/tmp/feast-font-XXXXXX";
    path = ::mkdtemp(pattern);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::string file = path + "/" + name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
  std::string path;
};

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FontAtlas, EmojiComeFromTheEmojiFaceAndTextFromTheTextFace) {
  const FontAtlas& atlas = test::TextAtlas();
  struct Row {
    char32_t codepoint;
    bool emoji;
  };
  // 😍 and 😂 are in DejaVu too; pictographs still come from the emoji face
  // so one chat line never mixes two drawing styles.
  for (Row row : {Row{U'🍔', true}, {U'🍕', true}, {U'😍', true}, {U'😂', true}, {U'🔥', true}, {U'👍', true},
                  {U'A', false}, {U'é', false}, {U'♥', false}, {U'★', false}, {U'✓', false}}) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << uint32_t(row.codepoint));
    for (FontStyle style : {FontStyle::Regular, FontStyle::Bold}) {
      const Glyph& glyph = atlas.Find(row.codepoint, style);
      EXPECT_FALSE(glyph.missing);
      EXPECT_EQ(glyph.emoji, row.emoji);
      EXPECT_GT(glyph.advance, 0);
      EXPECT_GT(glyph.size.x, 0);
      EXPECT_TRUE(HasInk(atlas, glyph));
    }
  }
  // Bold text shares the emoji of regular text; letters have their own bold glyphs.
  EXPECT_EQ(atlas.Find(U'🍔', FontStyle::Bold).uv, atlas.Find(U'🍔', FontStyle::Regular).uv);
  EXPECT_NE(atlas.Find(U'A', FontStyle::Bold).uv, atlas.Find(U'A', FontStyle::Regular).uv);
}

TEST(FontAtlas, CodepointsNoFaceHasOrThatWereNotBakedDrawAsAVisibleBox) {
  FontAtlasSettings settings;
  settings.codepoints = {U'A', 0xE000 /* private use */, 0x10FFFD, U'🍔'};
  std::string error;
  auto atlas = FontAtlas::Build(settings, error);
  ASSERT_TRUE(atlas) << error;
  EXPECT_EQ(atlas->missingCodepoints(), (std::vector<char32_t>{0xE000, 0x10FFFD}));
  for (char32_t c : {char32_t(0xE000), char32_t(0x10FFFD), char32_t(U'Ж') /* in DejaVu, not baked */}) {
    const Glyph& glyph = atlas->Find(c, FontStyle::Regular);
    EXPECT_TRUE(glyph.missing);
    EXPECT_GT(glyph.advance, 0);
    EXPECT_TRUE(HasInk(*atlas, glyph));
  }
  EXPECT_FALSE(atlas->Find(U'A', FontStyle::Regular).missing);
  EXPECT_FALSE(atlas->Find(U'🍔', FontStyle::Bold).missing);
}

TEST(FontAtlas, EveryGlyphHasItsOwnAtlasRectangle) {
  const FontAtlas& atlas = test::TextAtlas();
  std::vector<Vec4> rects;
  for (char32_t c : DefaultCodepoints())
    for (FontStyle style : {FontStyle::Regular, FontStyle::Bold}) {
      const Glyph& glyph = atlas.Find(c, style);
      if (glyph.size.x > 0) rects.push_back(glyph.uv);
    }
  rects.push_back(atlas.Find(U'🍕', FontStyle::Regular).uv);
  std::sort(rects.begin(), rects.end(), [](const Vec4& a, const Vec4& b) {
    return std::tie(a.x, a.y, a.z, a.w) < std::tie(b.x, b.y, b.z, b.w);
  });
  rects.erase(std::unique(rects.begin(), rects.end()), rects.end());
  for (size_t i = 0; i < rects.size(); ++i) {
    const Vec4& a = rects[i];
    ASSERT_TRUE(a.x >= 0 && a.y >= 0 && a.z <= 1 && a.w <= 1 && a.x < a.z && a.y < a.w) << i;
    for (size_t j = i + 1; j < rects.size(); ++j) {
      const Vec4& b = rects[j];
      bool apart = a.z <= b.x || b.z <= a.x || a.w <= b.y || b.w <= a.y;
      ASSERT_TRUE(apart) << "glyph rectangles " << i << " and " << j << " overlap";
    }
  }
}

TEST(FontAtlas, AMissingOrDamagedTextFontIsAnErrorNamingTheFile) {
  ScratchFolder folder;
  std::string dejaVu = ReadBytes(kDejaVu);
  ASSERT_GT(dejaVu.size(), 100000u);
  std::string wrongTable = dejaVu;
  wrongTable[12 + 8] = char(0x7F);  // first table record's offset now points far past the end
  struct Row {
    const char* name;
    std::string path;
    bool bold;
  };
  const Row rows[] = {
      {"missing regular", folder.path + "/NoSuchFont.ttf", false},
      {"missing bold", folder.path + "/NoSuchFont-Bold.ttf", true},
      {"empty", folder.Write("Empty.ttf", ""), false},
      {"not a font", folder.Write("Notes.ttf", std::string(4096, 'x')), false},
      {"cut short", folder.Write("Cut.ttf", dejaVu.substr(0, 40000)), false},
      {"table past the end", folder.Write("BadTable.ttf", wrongTable), true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FontAtlasSettings settings;
    settings.codepoints = {U'A'};
    (row.bold ? settings.boldFont : settings.regularFont) = row.path;
    std::string error;
    EXPECT_EQ(FontAtlas::Build(settings, error), nullptr);
    EXPECT_NE(error.find(row.path), std::string::npos) << error;
  }
}

TEST(FontAtlas, AMissingEmojiFontIsOneWarningAndEmojiBecomeBoxes) {
  Log::ClearCaptured();
  FontAtlasSettings settings;
  settings.emojiFonts = {"/no/such/folder/Symbola_hint.ttf"};
  settings.codepoints = {U'A', U'♥', U'🍔', U'🍕'};
  std::string error;
  auto atlas = FontAtlas::Build(settings, error);
  ASSERT_TRUE(atlas) << error;
  ASSERT_EQ(atlas->warnings().size(), 1u);
  EXPECT_NE(atlas->warnings()[0].find("/no/such/folder/Symbola_hint.ttf"), std::string::npos);
  EXPECT_EQ(Log::CountWarnings(), 1);
  EXPECT_TRUE(atlas->Find(U'🍔', FontStyle::Regular).missing);
  EXPECT_TRUE(atlas->Find(U'🍕', FontStyle::Bold).missing);
  EXPECT_FALSE(atlas->Find(U'A', FontStyle::Regular).missing);
  EXPECT_FALSE(atlas->Find(U'♥', FontStyle::Regular).missing);  // DejaVu has it
}

TEST(FontAtlas, CollectCodepointsGivesEachVisibleCharacterOnce) {
  // Newlines, tabs and the emoji variation selector after ❤ need no glyph.
  std::vector<char32_t> got = CollectCodepoints({"baa\n", "\t❤\xEF\xB8\x8F 🍔", "a🍔\xFF"});
  EXPECT_EQ(got, (std::vector<char32_t>{U' ', U'a', U'b', U'❤', 0xFFFD, U'🍔'}));
}

// Scaled text keeps a hard edge: across a vertical stem of 'I' at most one
// pixel per side is part-covered, at half and at twice the baked size, where
// a coverage atlas drawn at twice its size blurs each edge over two pixels.
TEST(FontAtlas, EdgesStaySharpFromHalfToTwiceTheBakedSize) {
  const FontAtlas& atlas = test::TextAtlas();
  for (float scale : {0.5f, 1.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    TextSettings settings;
    settings.fontSize = atlas.pixelSize() * scale;
    settings.box = {200, 200};
    TextLayout layout = LayoutText(atlas, "I", settings);
    ASSERT_EQ(layout.quads.size(), 1u);
    TextPicture picture = DrawText(atlas, layout.quads, 200, 200, Colors::clear);
    const GlyphQuad& quad = layout.quads[0];
    int row = int(quad.position.y + quad.size.y / 2);
    int covered = 0, partial = 0;
    for (int x = 0; x < picture.width; ++x) {
      int alpha = picture.rgba[(size_t(row) * picture.width + x) * 4 + 3];
      covered += alpha > 230;
      partial += alpha > 25 && alpha <= 230;
    }
    EXPECT_GE(covered, int(2 * scale));  // the stem is there
    EXPECT_LE(partial, 2);               // and each of its edges is one pixel wide
  }
}

TEST(FontAtlas, ABakedFileLoadsBackToTheSameLayoutsAndPixels) {
  const FontAtlas& built = test::TextAtlas();
  ScratchFolder folder;
  std::string error, file = folder.path + "/font-atlas.bin";
  ASSERT_TRUE(built.Save(file, error)) << error;
  auto loaded = FontAtlas::Load(file, error);
  ASSERT_NE(loaded, nullptr) << error;
  EXPECT_EQ(loaded->pixels(), built.pixels());
  EXPECT_EQ(loaded->missingCodepoints(), built.missingCodepoints());
  // "AV" and "To" kern in DejaVu Sans: a loaded atlas keeps the kerning
  // without the font.
  TextSettings settings;
  settings.box = {900, 200};
  settings.wrap = true;
  for (const std::string& line : {std::string("AVATAR To Wa \u2665 missing:\u4E2D"), test::SampleChatLines()[0],
                                  test::SampleChatLines()[2]}) {
    TextLayout a = LayoutText(built, line, settings), b = LayoutText(*loaded, line, settings);
    ASSERT_EQ(a.quads.size(), b.quads.size()) << line;
    for (size_t i = 0; i < a.quads.size(); ++i) {
      EXPECT_EQ(a.quads[i].position, b.quads[i].position) << line << " glyph " << i;
      EXPECT_EQ(a.quads[i].uv, b.quads[i].uv) << line << " glyph " << i;
    }
    EXPECT_EQ(a.size, b.size) << line;
  }
  EXPECT_NE(built.Kerning(built.Find(U'A', FontStyle::Regular), built.Find(U'V', FontStyle::Regular)), 0);
}

TEST(FontAtlas, ADamagedBakedFileIsAnErrorNamingTheFile) {
  const FontAtlas& built = test::TextAtlas();
  ScratchFolder folder;
  std::string error, good = folder.path + "/good.bin";
  ASSERT_TRUE(built.Save(good, error)) << error;
  std::string bytes = ReadBytes(good);
  std::string version = bytes;
  version[8] = 99;
  std::string wrongCount = bytes;
  wrongCount[8 + 4 + 5 * 4 + 8] = char(0xFF);  // the glyph count's low byte
  wrongCount[8 + 4 + 5 * 4 + 11] = char(0x7F);
  const struct {
    const char* name;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"empty.bin", "", "damaged"},
      {"text.bin", "not an atlas at all, just some words", "not a baked font atlas"},
      {"cut.bin", bytes.substr(0, bytes.size() / 2), "damaged"},
      {"longer.bin", bytes + "x", "damaged"},
      {"version.bin", version, "format version 99"},
      {"count.bin", wrongCount, "damaged"},
  };
  for (const auto& c : cases) {
    std::string file = folder.Write(c.name, c.bytes);
    error.clear();
    EXPECT_EQ(FontAtlas::Load(file, error), nullptr) << c.name;
    EXPECT_NE(error.find(file), std::string::npos) << c.name << ": " << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
  }
  EXPECT_EQ(FontAtlas::Load(folder.path + "/none.bin", error), nullptr);
  EXPECT_NE(error.find("none.bin"), std::string::npos) << error;
}

}  // namespace
