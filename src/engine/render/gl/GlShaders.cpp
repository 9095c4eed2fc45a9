/*
 * Supplies the GLSL sources the renderer compiles and assembles the HUD's fragment shader from one
 * shared body. Vertex and fragment sources pair up through matching in and out names, while
 * attribute locations and uniform names are the contract with the C++ side. HudFragment puts
 * preprocessor defines in front of the body to choose which branches are compiled, and HudCutOf
 * tells which of the resulting programs can draw a shape number. The shader text repeats the shape
 * and sprite numbers as plain literals, so a change to the header's enums has to be made in the
 * strings too.
 */
#include "engine/render/gl/GlShaders.h"

#include <string>

namespace engine::shaders {

// The normal is made unit length before it is used as a direction, so uInflate and uShadowOffset
// are distances in world units whatever the model's scale. The shadow offset is added after the
// inflation and reaches vShadow alone, so it never moves the drawn surface. With a world x of 2, a
// normal of (1, 0, 0), an inflation of 0.05 and an offset of 0.1, the vertex is drawn at 2.05 and
// looks up its shadow at 2.15.
const char* const kSceneVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform float uInflate;
uniform float uShadowOffset;  // looks the shadow up a little off the surface, against self-shadowing speckles
out vec3 vWorld;
out vec3 vNormal;
out vec4 vShadow;
void main() {
  vec3 n = normalize(uNormalMatrix * aNormal);
  vec4 world = uModel * vec4(aPosition, 1.0);
  world.xyz += n * uInflate;
  vWorld = world.xyz;
  vNormal = n;
  vShadow = uLightViewProjection * vec4(world.xyz + n * uShadowOffset, 1.0);
  gl_Position = uViewProjection * world;
}
)";

// Lit maps the light's clip space from -1..1 to 0..1 and answers 1 outside the map, so ground
// beyond the shadow map is lit, not dark. Shadow never removes the key light fully: at Lit() = 0
// the inner mix gives 0.35 and the outer one 0.35 + 0.65 * 0.35, about 0.58 of the light. The
// interpolated normal is normalized again because blending shortens it, and turned round on back
// faces so both sides shade. uToLight goes into dot as it comes, so it has to be unit length
// already.
const char* const kSceneFragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 vWorld;
in vec3 vNormal;
in vec4 vShadow;
uniform vec4 uColor;
uniform float uGlow;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uCameraPosition;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
out vec4 fragColor;

float Lit() {
  vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  // One filtered look (it blends four texels), a little off the texel grid.
  return texture(uShadowMap, vec3(p.xy + vec2(uShadowTexel * 0.7, -uShadowTexel * 0.7), p.z));
}

void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 toEye = normalize(uCameraPosition - vWorld);
  float facing = dot(n, uToLight);
  // Two soft tones instead of a smooth falloff: the cartoon look.
  float light = smoothstep(-0.05, 0.3, facing) * mix(0.35, 1.0, mix(0.35, 1.0, Lit()));
  vec3 albedo = uColor.rgb;
  vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
  vec3 color = albedo * (ambient + uLightColor * light * 0.62);
  // A small painted highlight and a bright rim round the outline.
  float highlight = smoothstep(0.985, 0.995, dot(n, normalize(uToLight + toEye)));
  color += uLightColor * highlight * 0.2 * light;
  float edge = 1.0 - max(dot(n, toEye), 0.0);
  float rim = edge * edge * edge;
  color += rim * 0.22 * mix(vec3(1.0), albedo, 0.4) * uLightColor;
  color += albedo * uGlow * (0.3 + 1.2 * rim);
  fragColor = vec4(color, uColor.a);
}
)";

// Reads no varyings, which lets it link with a vertex shader that writes more outputs than it
// needs, such as kSceneVertex. The colour is written as given, with no light or shadow applied.
const char* const kFlatFragment = R"(#version 300 es
precision mediump float;
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

// Takes the position alone and ignores inflation, so an inflated outline would cast the shadow of
// its original surface. uLightViewProjection has to be the same matrix the scene pass gets, or the
// scene's lookups land on the wrong texels of the map.
const char* const kShadowVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * uModel * vec4(aPosition, 1.0); }
)";

// The body is empty because the depth is written by the fixed part of the pipeline. Nothing is
// discarded, so a see-through object casts as full a shadow as a solid one.
const char* const kShadowFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// Positions arrive in world space with no model matrix, so the caller must already have turned the
// corners to the camera. The sprite number travels as a float attribute; adding 0.5 before the cut
// to int makes 2.9999 come out as 3 and not 2. GLSL requires flat for an integer varying.
const char* const kParticleVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aSprite;
uniform mat4 uViewProjection;
out vec2 vCorner;
out vec4 vColor;
flat out int vSprite;
void main() {
  vCorner = aCorner;
  vColor = aColor;
  vSprite = int(aSprite + 0.5);
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* const kParticleFragment = R"(#version 300 es
precision highp float;
in vec2 vCorner;  // -1..1 across the sprite, y up
in vec4 vColor;
flat in int vSprite;
out vec4 fragColor;

float dot2(vec2 v) { return dot(v, v); }
float Heart(vec2 p) {
  p.x = abs(p.x);
  if (p.y + p.x > 1.0) return sqrt(dot2(p - vec2(0.25, 0.75))) - sqrt(2.0) / 4.0;
  return sqrt(min(dot2(p - vec2(0.0, 1.0)), dot2(p - 0.5 * max(p.x + p.y, 0.0)))) * sign(p.x - p.y);
}

void main() {
  vec2 p = vCorner;
  float alpha;
  vec3 color = vColor.rgb;
  if (vSprite == 1) {  // a drop, round at the bottom, pointed at the top
    vec2 q = vec2(p.x, p.y + 0.3);
    float r = length(q) - 0.55;
    float tip = abs(p.x) - (0.75 - p.y) * 0.4;
    float d = p.y > -0.3 ? max(tip, -(p.y + 0.3)) : r;
    d = min(d, r);
    alpha = 1.0 - smoothstep(-0.05, 0.05, d);
    color = mix(color, vec3(1.0), smoothstep(0.25, 0.0, length(p - vec2(-0.2, -0.2))) * 0.7);
  } else if (vSprite == 2) {  // a soft puff
    alpha = smoothstep(1.0, 0.0, length(p)) * 0.55;
  } else if (vSprite == 3) {  // a heart
    float d = Heart(vec2(p.x * 0.6, p.y * 0.6 + 0.5)) / 0.6;
    alpha = 1.0 - smoothstep(-0.06, 0.06, d);
    color = mix(color, vec3(1.0), smoothstep(0.3, 0.0, length(p - vec2(-0.35, 0.35))) * 0.6);
  } else if (vSprite == 4) {  // a four-pointed sparkle
    vec2 a = abs(p);
    float d = pow(a.x, 0.5) + pow(a.y, 0.5) - 0.95;
    alpha = (1.0 - smoothstep(-0.05, 0.05, d)) + smoothstep(0.5, 0.0, length(p)) * 0.5;
    color = mix(color, vec3(1.0), 0.4);
  } else {  // a glossy blob
    float d = length(p) - 0.85;
    alpha = 1.0 - smoothstep(-0.08, 0.08, d);
    color = color * (0.8 + 0.2 * p.y) + vec3(1.0) * smoothstep(0.3, 0.0, length(p - vec2(-0.3, 0.35))) * 0.45;
  }
  alpha *= vColor.a;
  if (alpha < 0.003) discard;
  fragColor = vec4(color, alpha);
}
)";

// Turns pixels with y down into clip space with y up: on a 540x960 screen the point (270, 240)
// becomes (0, 0.5). Depth is constant, so what lies on top is decided by draw order alone. vHalf
// and vParams are flat and come from one vertex of each triangle, so all the vertices of an
// element must carry the same values.
const char* const kHudVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;  // pixels of the 540x960 screen, y down
layout(location = 1) in vec2 aLocal;     // pixels from the element's centre, or atlas uv for glyphs
layout(location = 2) in vec2 aHalf;      // half the element's size in pixels
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aParams;    // shape, corner radius (or glyph edge shift), fill amount, extra
uniform vec2 uScreen;
out vec2 vLocal;
out vec4 vColor;
flat out vec2 vHalf;
flat out vec4 vParams;
void main() {
  vLocal = aLocal;
  vColor = aColor;
  vHalf = aHalf;
  vParams = aParams;
  gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Each shape yields d, a signed distance in pixels, negative inside, and Coverage makes it a
// one-pixel edge. Pictures are measured in q, where the smaller half size is 1, so their distances
// are multiplied by s to be pixels again; any inner scale, such as the speaker's 1.15, is divided
// out likewise. Since y points down here, Star and Heart get it negated. Box limits its radius to
// the smaller half, so passing s makes a pill. Fill cuts along x: with a half width of 50 and a
// fill of 0.25 the edge is at -50 + 25 = -25.
const char* const kHudFragmentBody = R"(
precision highp float;
in vec2 vLocal;
in vec4 vColor;
flat in vec2 vHalf;
flat in vec4 vParams;
uniform sampler2D uAtlas;
out vec4 fragColor;

float dot2(vec2 v) { return dot(v, v); }
float Box(vec2 p, vec2 b, float r) {
  r = min(r, min(b.x, b.y));
  vec2 q = abs(p) - b + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
float Segment(vec2 p, vec2 a, vec2 b, float r) {
  vec2 pa = p - a, ba = b - a;
  float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
  return length(pa - ba * h) - r;
}
float Star(vec2 p, float r, float rf) {
  const vec2 k1 = vec2(0.809016994375, -0.587785252292);
  const vec2 k2 = vec2(-k1.x, k1.y);
  p.x = abs(p.x);
  p -= 2.0 * max(dot(k1, p), 0.0) * k1;
  p -= 2.0 * max(dot(k2, p), 0.0) * k2;
  p.x = abs(p.x);
  p.y -= r;
  vec2 ba = rf * vec2(-k1.y, k1.x) - vec2(0, 1);
  float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, r);
  return length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
}
float Heart(vec2 p) {
  p.x = abs(p.x);
  if (p.y + p.x > 1.0) return sqrt(dot2(p - vec2(0.25, 0.75))) - sqrt(2.0) / 4.0;
  return sqrt(min(dot2(p - vec2(0.0, 1.0)), dot2(p - 0.5 * max(p.x + p.y, 0.0)))) * sign(p.x - p.y);
}
float Smooth(float a, float b, float k) {
  float h = clamp(0.5 + 0.5 * (b - a) / k, 0.0, 1.0);
  return mix(b, a, h) - k * h * (1.0 - h);
}
// A pointing hand, finger up, in units of the half size (y down).
float Hand(vec2 q) {
  float palm = Box(q - vec2(0.08, 0.38), vec2(0.4, 0.36), 0.22);
  float finger = Segment(q, vec2(-0.17, 0.1), vec2(-0.17, -0.78), 0.15);
  float f1 = Segment(q, vec2(0.05, 0.0), vec2(0.05, 0.12), 0.13);
  float f2 = Segment(q, vec2(0.29, 0.04), vec2(0.29, 0.14), 0.13);
  float f3 = Segment(q, vec2(0.5, 0.1), vec2(0.5, 0.2), 0.11);
  float thumb = Segment(q, vec2(-0.28, 0.45), vec2(-0.55, 0.18), 0.13);
  float d = Smooth(palm, finger, 0.06);
  d = Smooth(d, min(min(f1, f2), f3), 0.05);
  return Smooth(d, thumb, 0.05);
}
// A loudspeaker with two waves.
float Speaker(vec2 q) {
  float body = Box(q - vec2(-0.5, 0.0), vec2(0.14, 0.2), 0.04);
  vec2 c = q - vec2(-0.3, 0.0);
  float cone = max(abs(c.y) - (0.2 + c.x * 1.1), abs(c.x - 0.15) - 0.15);
  float d = min(body, cone);
  for (int i = 1; i <= 2; ++i) {
    float radius = 0.25 * float(i) + 0.05;
    vec2 w = q - vec2(-0.05, 0.0);
    float ring = abs(length(w) - radius) - 0.06;
    ring = max(ring, abs(w.y) - w.x * 1.2);
    d = min(d, ring);
  }
  return d;
}
// A phone that shakes.
float Phone(vec2 q) {
  float frame = abs(Box(q, vec2(0.27, 0.5), 0.1)) - 0.07;
  float button = length(q - vec2(0.0, 0.38)) - 0.05;
  float d = min(frame, button);
  for (int i = 0; i < 2; ++i) {
    float x = 0.48 + 0.2 * float(i);
    float len = 0.22 - 0.08 * float(i);
    d = min(d, Segment(vec2(abs(q.x), q.y), vec2(x, -len), vec2(x, len), 0.055));
  }
  return d;
}
float Slash(vec2 q) { return Segment(q, vec2(-0.75, -0.75), vec2(0.75, 0.75), 0.08); }
// An upright isosceles triangle, tip at the origin, base q.y below it, half as wide as q.x.
float Triangle(vec2 p, vec2 q) {
  p.x = abs(p.x);
  vec2 a = p - q * clamp(dot(p, q) / dot(q, q), 0.0, 1.0);
  vec2 b = p - q * vec2(clamp(p.x / q.x, 0.0, 1.0), 1.0);
  float s = -sign(q.y);
  vec2 d = min(vec2(dot(a, a), s * (p.x * q.y - p.y * q.x)), vec2(dot(b, b), s * (p.y - q.y)));
  return -sqrt(d.x) * sign(d.y);
}
vec2 Turn(vec2 p, float a) { return mat2(cos(a), -sin(a), sin(a), cos(a)) * p; }
float Ellipse(vec2 p, vec2 r) { return (length(p / r) - 1.0) * min(r.x, r.y); }
const vec3 kInk = vec3(0.2, 0.1, 0.08);
// A round face with a mood: 0 happy, 1 sad, 2 angry, 3 sick, 4 neutral, 5 in love.
vec3 Face(vec2 q, int mood, vec3 skin) {
  vec2 e = vec2(abs(q.x) - 0.33, q.y + 0.18);
  float eyes = Ellipse(e, vec2(0.11, 0.15));
  if (mood == 5) eyes = Heart(vec2(e.x, -e.y + 0.12) * 3.2) / 3.2;
  float mouth;
  if (mood == 1) mouth = max(abs(length(q - vec2(0.0, 0.9)) - 0.45) - 0.07, q.y - 0.55);
  else if (mood == 2) mouth = min(max(abs(length(q - vec2(0.0, 0.9)) - 0.42) - 0.07, q.y - 0.55),
                                  Segment(vec2(abs(q.x), q.y), vec2(0.52, -0.5), vec2(0.16, -0.36), 0.06));
  else if (mood == 3) mouth = max(abs(q.y - 0.42 - 0.07 * sin(q.x * 14.0)) - 0.06, abs(q.x) - 0.42);
  else if (mood == 4) mouth = Segment(q, vec2(-0.32, 0.42), vec2(0.32, 0.42), 0.07);
  else mouth = max(abs(length(q - vec2(0.0, -0.02)) - 0.5) - 0.08, -(q.y - 0.15));
  float ink = 1.0 - smoothstep(-0.025, 0.025, min(eyes, mouth));
  vec3 color = mood == 3 ? mix(skin, vec3(0.55, 0.8, 0.3), 0.55) : skin;
  vec3 featureColor = mood == 5 && eyes < mouth ? vec3(0.9, 0.15, 0.3) : kInk;
  return mix(color, featureColor, ink);
}
float Coverage(float d) {  // d in pixels; one pixel of soft edge at any zoom
  float w = max(fwidth(d), 1e-4);
  return clamp(0.5 - d / w, 0.0, 1.0);
}

void main() {
  vec4 color = vColor;
  int shape = int(vParams.x + 0.5);
#if defined(HUD_GLYPHS)
#if defined(HUD_PLAIN)
  if (shape == 100)  // the letters drawn with the plain shapes
#endif
  {  // a distance-field glyph
    float d = texture(uAtlas, vLocal).r;
    float edge = 0.5 - vParams.y;
    float w = max(fwidth(d) * 0.75, 1e-4) * (1.0 + vParams.z);
    color.a *= smoothstep(edge - w, edge + w, d);
    if (color.a < 0.003) discard;
    fragColor = color;
    return;
  }
#endif
#if !defined(HUD_GLYPHS) || defined(HUD_PLAIN)
  vec2 p = vLocal;
  vec2 h = max(vHalf, vec2(1e-3));
  float s = min(h.x, h.y);
  float d;           // signed distance in pixels
#if defined(HUD_PLAIN)
  // Rounded rectangles, pills and circles: most of the layer's pixels.
  if (shape == 1) {
    d = (length(p / h) - 1.0) * s;
  } else if (shape == 6) {
    d = Box(p, h, s);
  } else {
    d = Box(p, h, vParams.y);
    if (shape == 11) color.rgb *= mix(1.0, vParams.w, clamp(p.y / h.y * 0.5 + 0.5, 0.0, 1.0));
  }
#else
  vec2 q = p / s;  // square units for the pictures
  if (shape == 1) {
    d = (length(p / h) - 1.0) * s;
  } else if (shape == 2) {
    d = (Star(vec2(q.x, -q.y + 0.08), 0.95, 0.45) - 0.04) * s;
    color.rgb *= 0.85 + 0.3 * smoothstep(0.6, -0.6, q.y);
  } else if (shape == 3) {
    d = Heart(vec2(q.x * 0.6, -q.y * 0.6 + 0.5)) / 0.6 * s;
    color.rgb = mix(color.rgb, vec3(1.0), smoothstep(0.35, 0.0, length(q - vec2(-0.38, -0.35))) * 0.5);
  } else if (shape == 4) {
    float hand = Hand(q);
    d = hand * s;
    float outline = smoothstep(-0.02, -0.07, hand);
    color.rgb = mix(vec3(0.12, 0.1, 0.25), color.rgb * (0.92 + 0.08 * q.y), outline);
  } else if (shape == 5) {  // an animal's head: params.w picks the ears
    int animal = int(vParams.w + 0.5);
    vec2 c = (q - vec2(0.0, 0.14)) / 0.84;  // the head, lowered to leave room for the ears
    float head = (length(c) - 1.0) * 0.84;
    vec2 m = vec2(abs(q.x), q.y);  // ears come in pairs
    float ears = 9.0;
    if (animal == 1) ears = Triangle(Turn(m - vec2(0.56, -0.9), 0.3), vec2(0.3, 0.62)) - 0.05;
    else if (animal == 2 || animal == 6) ears = length(m - vec2(0.6, -0.6)) - 0.28;
    else if (animal == 3) ears = Segment(m, vec2(0.28, -0.3), vec2(0.38, -0.92), 0.14);
    else if (animal == 4) ears = length(m - vec2(0.45, -0.5)) - 0.3;
    else if (animal == 5) ears = Triangle(Turn(m - vec2(0.6, -0.9), 0.5), vec2(0.2, 0.45)) - 0.03;
    d = min(head, ears) * s;
    vec3 skin = color.rgb;
    vec3 earColor = animal == 6 ? vec3(0.15, 0.13, 0.18) : skin * 0.78;
    color.rgb = ears < head ? earColor : skin;
    if (head <= 0.02) {
      vec2 f = c;
      if (animal == 6) color.rgb = mix(color.rgb, vec3(0.15, 0.13, 0.18),
                                       1.0 - smoothstep(-0.02, 0.02, Ellipse(Turn(vec2(abs(f.x) - 0.34, f.y + 0.12), 0.5), vec2(0.22, 0.16))));
      if (animal == 1 || animal == 2 || animal == 6)  // a muzzle and a nose
        color.rgb = mix(color.rgb, mix(skin, vec3(1.0), 0.6), 1.0 - smoothstep(-0.02, 0.02, Ellipse(f - vec2(0.0, 0.32), vec2(0.36, 0.26))));
      vec3 face = Face(f, 0, color.rgb);
      color.rgb = face;
      color.rgb = mix(color.rgb, kInk, 1.0 - smoothstep(-0.02, 0.02, Ellipse(f - vec2(0.0, 0.16), vec2(0.09, 0.06))));
    }
    color.rgb = mix(color.rgb, vec3(1.0), smoothstep(0.5, 0.0, length(q - vec2(-0.4, -0.3))) * 0.22);
  } else if (shape == 12) {  // an eye
    float white = max(length(q - vec2(0.0, 0.72)) - 1.62, length(q + vec2(0.0, 0.72)) - 1.62);
    d = white * s;
    float iris = length(q) - 0.58;
    color.rgb = mix(color.rgb, vec3(0.12, 0.1, 0.3), 1.0 - smoothstep(-0.03, 0.03, iris));
    color.rgb = mix(color.rgb, vec3(1.0), 1.0 - smoothstep(-0.03, 0.03, length(q - vec2(0.18, -0.18)) - 0.15));
  } else if (shape == 13) {  // an emoji-like face, params.w its mood
    d = (length(q) - 1.0) * s;
    color.rgb = Face(q, int(vParams.w + 0.5), color.rgb);
    color.rgb = mix(color.rgb, vec3(1.0), smoothstep(0.5, 0.0, length(q - vec2(-0.45, -0.5))) * 0.3);
  } else if (shape == 14) {  // a four-pointed sparkle
    vec2 a = abs(q);
    d = (sqrt(a.x) + sqrt(a.y) - 0.95) * s * 0.5;
    color.rgb = mix(color.rgb, vec3(1.0), 0.4);
  } else if (shape == 15) {  // a soft puff: no edge at all
    d = -s;
    color.a *= smoothstep(1.0, 0.0, length(q)) * 0.55;
  } else if (shape == 16) {  // a drop, pointed at the top
    float round = length(q - vec2(0.0, 0.3)) - 0.55;
    float tip = max(abs(q.x) - (q.y + 0.75) * 0.4, q.y - 0.3);
    d = min(round, max(tip, -(q.y + 0.75))) * s;
    color.rgb = mix(color.rgb, vec3(1.0), smoothstep(0.25, 0.0, length(q - vec2(-0.2, 0.2))) * 0.7);
  } else if (shape == 6) {
    d = Box(p, h, s);
  } else if (shape == 7 || shape == 8) {
    d = Speaker(q * 1.15) * s / 1.15;
    if (shape == 8) d = min(d, Slash(q) * s);
  } else if (shape == 9 || shape == 10) {
    d = Phone(q * 1.1) * s / 1.1;
    if (shape == 10) d = min(d, Slash(q) * s);
  } else {  // rounded rectangle, plain or shaded top to bottom
    d = Box(p, h, vParams.y);
    if (shape == 11) color.rgb *= mix(1.0, vParams.w, clamp(p.y / h.y * 0.5 + 0.5, 0.0, 1.0));
  }
#endif
  float cover = Coverage(d);
  // Filled from the left up to the fill amount.
  float fill = clamp(vParams.z, 0.0, 1.0);
  if (fill < 1.0) cover *= Coverage(p.x - (-h.x + 2.0 * h.x * fill));
  color.a *= cover;
  if (color.a < 0.003) discard;
  fragColor = color;
#endif
}
)";

// Returns a complete source for one cut. On a target where letters stand apart, kGlyphs compiles
// the glyph block alone, with no test of the shape number, and kPlain leaves that block out. Where
// they do not, kPlain gets both defines and the glyph block sits behind a test for 100. kPictures
// has neither define.
std::string HudFragment(HudCut cut) {
  std::string defines;
  // Both defines together switch on the shape test in front of the glyph block; without HUD_PLAIN
  // that block would swallow every pixel.
  if (cut == HudCut::kGlyphs || (cut == HudCut::kPlain && !kLettersApart)) defines += "#define HUD_GLYPHS\n";
  if (cut == HudCut::kPlain) defines += "#define HUD_PLAIN\n";
  // GLSL wants #version before anything else and the defines before the code that tests them, so
  // this order is fixed.
  return "#version 300 es\n" + defines + kHudFragmentBody;
}

// Must agree with the branches HudFragment leaves in each cut: a shape sent to a cut that lacks
// its branch is still drawn, but as something else.
HudCut HudCutOf(int shape) {
  switch (shape) {
    // Where the letters share the plain cut, a label on a button needs no change of program
    // between the two.
    case kHudGlyph: return kLettersApart ? HudCut::kGlyphs : HudCut::kPlain;
    // These four are the shapes the HUD_PLAIN branch can tell apart. Moving another one here, say
    // the star, needs its distance added there too, or it comes out as a rounded rectangle.
    case kHudRect:
    case kHudCircle:
    case kHudBar:
    case kHudGradient: return HudCut::kPlain;
    // Numbers without a case land here as well, and the pictures' last branch draws them as
    // rounded rectangles.
    default: return HudCut::kPictures;
  }
}

}  // namespace engine::shaders
