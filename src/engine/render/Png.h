// Pictures written as PNG files: the window's screenshots and strips of
// frames.
#pragma once
#include <cstdint>
#include <string>

namespace engine {

// Writes 8-bit pixels (1 channel: grey, 4: RGBA; rows top first) as a PNG;
// false and an error naming the file when it cannot be written.
bool WritePng(const std::string& path, int width, int height, int channels, const uint8_t* pixels,
              std::string& error);

}  // namespace engine
