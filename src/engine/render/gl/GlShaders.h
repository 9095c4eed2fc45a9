// The renderer's GLSL ES 3.00 programs (the same sources run on WebGL2).
#pragma once
#include <string>

namespace engine::shaders {

// Shapes of the scene: soft two-tone key light with shadows, sky/ground
// ambient, a small highlight and a rim. uInflate pushes the surface out
// along its normal, for the outline of a chosen object.
extern const char* const kSceneVertex;
extern const char* const kSceneFragment;
// Flat colour (the outline of a chosen object).
extern const char* const kFlatFragment;
// Depth from the key light, for shadows.
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
// Camera-facing particle sprites drawn procedurally by kind.
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
// The on-screen layer: shapes with rounded corners, the built-in sprites
// and distance-field text, all in one vertex stream.
extern const char* const kHudVertex;
extern const char* const kHudFragmentBody;  // without its #version line

// Shape numbers of the HUD batch (the vertex's params.x).
enum HudShape {
  kHudRect = 0,
  kHudCircle = 1,
  kHudStar = 2,
  kHudHeart = 3,
  kHudHand = 4,
  kHudAvatar = 5,
  kHudBar = 6,
  kHudSound = 7,
  kHudSoundOff = 8,
  kHudHaptics = 9,
  kHudHapticsOff = 10,
  kHudGradient = 11,  // a rounded rect shading from its colour at the top to params.w of it at the bottom
  kHudEye = 12,
  kHudFace = 13,  // params.w: the mood
  kHudSparkle = 14,
  kHudPuff = 15,
  kHudDrop = 16,
  kHudGlyph = 100,
};

// A software GL runs every branch of a shader for every pixel, so the HUD's
// fragment shader is cut three ways from its one source: distance-field
// letters, the plain shapes (most of the layer's pixels) and the pictures.
enum class HudCut { kGlyphs, kPlain, kPictures };
constexpr int kHudCuts = 3;
// Each cut is a program the GL makes ready at its first draw. In a browser
// that is the GL process's longest work before the first tap (a pipeline for
// each program and, on a software GL, a compiled routine: some 30 ms for the
// letters' cut), and a phone's graphics chip does not run the branches a
// pixel does not take; so there the letters share the plain shapes' cut.
// On the desktop the cut of their own stays: there the GL is often Mesa's
// llvmpipe, whose frame the letters' branch would cost some 3%.
#ifdef __EMSCRIPTEN__
constexpr bool kLettersApart = false;
#else
constexpr bool kLettersApart = true;
#endif
std::string HudFragment(HudCut cut);
HudCut HudCutOf(int shape);  // the cut that draws a shape number

// Particle sprite numbers (the vertex's kind).
enum ParticleSprite { kSpriteBlob = 0, kSpriteDrop = 1, kSpritePuff = 2, kSpriteHeart = 3, kSpriteSparkle = 4 };

}  // namespace engine::shaders
