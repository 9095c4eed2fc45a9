#include "engine/render/Png.h"

#include <stb/stb_image_write.h>

namespace engine {

bool WritePng(const std::string& path, int width, int height, int channels, const uint8_t* pixels,
              std::string& error) {
  if (width <= 0 || height <= 0 || (channels != 1 && channels != 4) || !pixels) {
    error = "PNG '" + path + "': nothing to write (" + std::to_string(width) + "x" + std::to_string(height) + ", " +
            std::to_string(channels) + " channels)";
    return false;
  }
  // No per-row filter: the game's flat colours pack smaller unfiltered, and
  // trying every filter on every row took a third of the writing time.
  stbi_write_force_png_filter = 0;
  if (!stbi_write_png(path.c_str(), width, height, channels, pixels, width * channels)) {
    error = "PNG '" + path + "' cannot be written";
    return false;
  }
  return true;
}

}  // namespace engine
