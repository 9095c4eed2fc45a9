// The one shared random generator of the game. Seedable, and the same
// numbers on every platform (no standard-library distributions).
#pragma once
#include <array>
#include <cstdint>

namespace engine {

class Random {
 public:
  static void Seed(uint64_t seed);
  // An integer in [min, max): the upper end is excluded; min when max <= min.
  static int Range(int min, int max);
  // A float in [min, max]: both ends included.
  static float Range(float min, float max);
  // A float in [0, 1].
  static float Value();
  static uint32_t NextBits();
  // Where the generator stands (the fingerprint of a run includes it).
  static std::array<uint32_t, 4> State();
};

}  // namespace engine
