// The stb_image_write implementation, compiled once here.
//
// On the desktop its deflate is handed to zlib at its fastest level: a
// screenshot is written while the player (or a script) waits for the game to
// end, and stb's own deflate took 35-45 ms of it for a 540x960 picture,
// zlib 5-10 ms, for a file of about the same size. The pixels are the same.
#ifdef FEAST_PNG_ZLIB
#include <zlib.h>

#include <cstdlib>

namespace {

unsigned char* ZlibCompress(unsigned char* data, int length, int* outLength, int /*quality*/) {
  uLongf size = compressBound(static_cast<uLong>(length));
  auto* out = static_cast<unsigned char*>(std::malloc(size));  // stb frees it with free()
  if (!out || compress2(out, &size, data, static_cast<uLong>(length), Z_BEST_SPEED) != Z_OK) {
    std::free(out);
    return nullptr;  // stb reports the picture as not written
  }
  *outLength = static_cast<int>(size);
  return out;
}

}  // namespace

#define STBIW_ZLIB_COMPRESS ZlibCompress
#endif

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop
