// The stb_truetype implementation, compiled once here (it is large and slow
// to build). It uses stb_rect_pack, compiled in StbImplRectPack.cpp.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop
