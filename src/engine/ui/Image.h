// A picture on a canvas: a coloured rectangle, optionally a named sprite
// (drawn by the renderer from its shape library), optionally filled part way.
#pragma once
#include <string>

#include "engine/core/ClassInfo.h"

namespace engine {

class Image : public Component {
 public:
  static constexpr const char* kClassName = "Image";
  static void Describe(ClassInfo<Image>& c) {
    c.Field("color", &Image::color).Field("sprite", &Image::sprite).Field("size", &Image::size)
        .Field("fillAmount", &Image::fillAmount).Field("cornerRadius", &Image::cornerRadius);
  }
  Color color{1, 1, 1, 1};
  std::string sprite;  // empty: a plain rectangle
  Vec2 size{100, 100};  // pixels, centred on the object's position
  float fillAmount = 1;  // 0..1, filled from the left
  float cornerRadius = 0;
};

class Text : public Component {
 public:
  static constexpr const char* kClassName = "Text";
  static void Describe(ClassInfo<Text>& c) {
    c.Field("text", &Text::text).Field("color", &Text::color).Field("fontSize", &Text::fontSize)
        .Field("size", &Text::size).Field("alignment", &Text::alignment).Field("bold", &Text::bold)
        .Field("wrap", &Text::wrap);
  }
  std::string text;
  Color color{1, 1, 1, 1};
  float fontSize = 32;
  Vec2 size{200, 50};
  std::string alignment = "center";  // "left", "center" or "right"
  bool bold = false;
  bool wrap = false;
};

}  // namespace engine
