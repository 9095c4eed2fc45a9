// feast-font-atlas: bakes the font atlas of the game from the letters of
// every text the content can show (and the renderer's own captions), once,
// at build time. The desktop and the web game load the file at start-up.
//   feast-font-atlas --content DIR --out FILE
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "engine/render/ContentTexts.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/gl/GlRenderer.h"

int main(int argc, char** argv) {
  std::string contentDir, out;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--content" || a == "--out") && i + 1 < argc) {
      (a == "--content" ? contentDir : out) = argv[++i];
    } else {
      std::cerr << "feast-font-atlas: unknown argument \"" << a << "\"\nusage: feast-font-atlas --content DIR --out FILE\n";
      return 2;
    }
  }
  if (contentDir.empty() || out.empty()) {
    std::cerr << "usage: feast-font-atlas --content DIR --out FILE\n";
    return 2;
  }
  std::vector<std::string> texts = engine::CollectContentTexts(contentDir);
  for (const std::string& t : engine::GlRenderer::BuiltInTexts()) texts.push_back(t);
  engine::FontAtlasSettings settings;
  // Only what can be shown: printable ASCII (numbers and captions the code
  // writes), the box for a missing letter, and every letter of the texts.
  for (char32_t c = 0x20; c <= 0x7E; ++c) settings.codepoints.push_back(c);
  settings.codepoints.push_back(0xFFFD);
  for (char32_t c : engine::CollectCodepoints(texts)) settings.codepoints.push_back(c);
  // Distance fields scale up well: 32 pixels an em draws the 72-pixel
  // captions as sharp as 48 did, in half the download.
  settings.pixelSize = 32;
  std::string error;
  auto atlas = engine::FontAtlas::Build(settings, error);
  if (!atlas || !atlas->Save(out, error)) {
    std::cerr << "feast-font-atlas: " << error << "\n";
    return 1;
  }
  for (const std::string& w : atlas->warnings()) std::cerr << "feast-font-atlas: warning: " << w << "\n";
  if (!atlas->missingCodepoints().empty()) {
    std::cerr << "feast-font-atlas: warning: no font has these characters of the content; they show as boxes:";
    for (char32_t c : atlas->missingCodepoints()) std::fprintf(stderr, " U+%04X", unsigned(c));
    std::cerr << "\n";
  }
  return 0;
}
