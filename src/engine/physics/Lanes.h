// Four floats side by side, for working out four contacts or four axes at
// once. Each helper takes the same steps in the same order as glm does for
// one, so every lane's result is the same to the last bit as the one done
// alone.
#pragma once
#include <cmath>
#include <cstdint>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace engine::lanes {

using Lanes = float __attribute__((vector_size(16)));
using LaneMask = int32_t __attribute__((vector_size(16)));

inline Lanes Splat(float x) { return Lanes{x, x, x, x}; }
inline Lanes Select(LaneMask m, Lanes yes, Lanes no) { return Lanes(((LaneMask)yes & m) | ((LaneMask)no & ~m)); }
inline Lanes Only(LaneMask m, Lanes x) { return Lanes((LaneMask)x & m); }
inline Lanes Abs(Lanes x) { return Lanes((LaneMask)x & LaneMask{0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff}); }
// The square root is correctly rounded both ways, so one instruction for
// four lanes gives the same bits as four alone.
inline Lanes Sqrt(Lanes x) {
#if defined(__SSE__)
  return Lanes(_mm_sqrt_ps(__m128(x)));
#else
  return Lanes{std::sqrt(x[0]), std::sqrt(x[1]), std::sqrt(x[2]), std::sqrt(x[3])};
#endif
}

// Four rows of four floats turned into four columns; turned again, they
// are rows once more.
inline void Transpose(Lanes& r0, Lanes& r1, Lanes& r2, Lanes& r3) {
#if defined(__clang__)
  Lanes t0 = __builtin_shufflevector(r0, r1, 0, 4, 1, 5), t1 = __builtin_shufflevector(r2, r3, 0, 4, 1, 5);
  Lanes t2 = __builtin_shufflevector(r0, r1, 2, 6, 3, 7), t3 = __builtin_shufflevector(r2, r3, 2, 6, 3, 7);
  r0 = __builtin_shufflevector(t0, t1, 0, 1, 4, 5);
  r1 = __builtin_shufflevector(t0, t1, 2, 3, 6, 7);
  r2 = __builtin_shufflevector(t2, t3, 0, 1, 4, 5);
  r3 = __builtin_shufflevector(t2, t3, 2, 3, 6, 7);
#else
  Lanes t0 = __builtin_shuffle(r0, r1, LaneMask{0, 4, 1, 5}), t1 = __builtin_shuffle(r2, r3, LaneMask{0, 4, 1, 5});
  Lanes t2 = __builtin_shuffle(r0, r1, LaneMask{2, 6, 3, 7}), t3 = __builtin_shuffle(r2, r3, LaneMask{2, 6, 3, 7});
  r0 = __builtin_shuffle(t0, t1, LaneMask{0, 1, 4, 5});
  r1 = __builtin_shuffle(t0, t1, LaneMask{2, 3, 6, 7});
  r2 = __builtin_shuffle(t2, t3, LaneMask{0, 1, 4, 5});
  r3 = __builtin_shuffle(t2, t3, LaneMask{2, 3, 6, 7});
#endif
}

struct LaneVec {
  Lanes x, y, z;
};
// v + cross(w, r).
inline LaneVec VelocityAt(const LaneVec& v, const LaneVec& w, const LaneVec& r) {
  return {v.x + (w.y * r.z - r.y * w.z), v.y + (w.z * r.x - r.z * w.x), v.z + (w.x * r.y - r.x * w.y)};
}
inline Lanes Dot(const LaneVec& a, const LaneVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline LaneVec Cross(const LaneVec& a, const LaneVec& b) {
  return {a.y * b.z - b.y * a.z, a.z * b.x - b.z * a.x, a.x * b.y - b.x * a.y};
}
// A matrix (glm's columns, flattened) times a vector.
inline LaneVec Times(const Lanes* m, const LaneVec& c) {
  return {m[0] * c.x + m[3] * c.y + m[6] * c.z, m[1] * c.x + m[4] * c.y + m[7] * c.z, m[2] * c.x + m[5] * c.y + m[8] * c.z};
}

}  // namespace engine::lanes
