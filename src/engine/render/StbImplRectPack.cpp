// The stb_rect_pack implementation, compiled once here.
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
