// One atlas for all text tests, built like the game builds it (system fonts,
// default code points plus the chat's emoji), once per test run because
// baking distance fields takes a moment.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/FontAtlas.h"

namespace test {

// Chat lines with the emoji the tests look for.
inline const std::vector<std::string>& SampleChatLines() {
  static const std::vector<std::string> lines = {
      "I want 🍔 and 🍕! ♥ Level 3 %71",
      "so hungry 😍😂🔥👍 🍟🌭🍗",
      "<b>chef_mehmet:</b> that <color=#FF4040>burger</color> looks sooo good",
  };
  return lines;
}

inline const engine::FontAtlas& TextAtlas() {
  static const std::unique_ptr<engine::FontAtlas> atlas = [] {
    engine::FontAtlasSettings settings;
    settings.codepoints = engine::DefaultCodepoints();
    for (char32_t c : engine::CollectCodepoints(SampleChatLines())) settings.codepoints.push_back(c);
    std::string error;
    auto built = engine::FontAtlas::Build(settings, error);
    if (!built) ADD_FAILURE() << "system fonts did not load: " << error;
    return built;
  }();
  if (!atlas) throw std::runtime_error("no text atlas");
  return *atlas;
}

}  // namespace test
