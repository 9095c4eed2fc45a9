/*
 * Draws its numbers from one xoshiro128** state, which Seed fills and NextBits steps. Value and
 * both Range forms go through NextBits, so the order of calls decides who gets which number. State
 * copies the four words without moving the generator on.
 */
#include "engine/core/Random.h"

namespace engine {

namespace {
// xoshiro128** seeded through splitmix64.
struct Generator {
  uint32_t s[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x12345678u};
};
Generator& Gen() {
  static Generator g;
  return g;
}
uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

void Random::Seed(uint64_t seed) {
  uint64_t x = seed;
  uint64_t a = SplitMix(x), b = SplitMix(x);
  Generator& g = Gen();
  g.s[0] = uint32_t(a);
  g.s[1] = uint32_t(a >> 32);
  g.s[2] = uint32_t(b);
  g.s[3] = uint32_t(b >> 32);
  // From an all-zero state every step gives zero again, so one bit is set.
  if ((g.s[0] | g.s[1] | g.s[2] | g.s[3]) == 0) g.s[0] = 1;
}

uint32_t Random::NextBits() {
  uint32_t* s = Gen().s;
  uint32_t result = Rotl(s[1] * 5, 7) * 9;
  uint32_t t = s[1] << 9;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 11);
  return result;
}

int Random::Range(int min, int max) {
  // An empty range returns before drawing, so it uses up no number.
  if (max <= min) return min;
  // Worked out in 64 bits because max - min can overflow int. With a span of 10, a draw of
  // 0x80000000 gives 5.
  uint64_t span = uint64_t(int64_t(max) - int64_t(min));
  // Multiply-shift keeps it unbiased enough for a game and free of modulo.
  uint64_t r = (uint64_t(NextBits()) * span) >> 32;
  return int(int64_t(min) + int64_t(r));
}

float Random::Value() {
  // 24 random bits over 2^24 - 1 so that both 0 and 1 can come out.
  return float(NextBits() >> 8) / float((1u << 24) - 1);
}

std::array<uint32_t, 4> Random::State() {
  const uint32_t* s = Gen().s;
  return {s[0], s[1], s[2], s[3]};
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

}  // namespace engine
