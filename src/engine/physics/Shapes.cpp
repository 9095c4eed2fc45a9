// Ray casts, nearest points and contact points of the collider shapes.
#include <algorithm>
#include <cmath>

#include "engine/physics/Lanes.h"
#include "engine/physics/Physics.h"

namespace engine {

namespace {

// Compared with squared lengths, so a segment shorter than about 3.2e-5 counts as a point.
constexpr float kTiny = 1e-9f;
// BoxBox compares squared gaps with this, which gives the same answer as taking the root and
// comparing it with 1e-4.
const float kTwinSquare = LeastSquareFor(1e-4f);

// The core runs along the shape's second axis and leaves the radius out. p0 is the end on the
// negative side, and RayCapsule relies on that when it measures from p0 up to 2 * halfSegment.
void CapsuleEnds(const Shape& c, Vec3& p0, Vec3& p1) {
  Vec3 along = c.axes[1] * c.halfSegment;
  p0 = c.center - along;
  p1 = c.center + along;
}

Vec3 ClosestOnSegment(const Vec3& a, const Vec3& b, const Vec3& p) {
  Vec3 ab = b - a;
  float len2 = glm::dot(ab, ab);
  // Both ends coincide, and dividing by len2 would blow up.
  if (len2 < kTiny) return a;
  float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
  return a + ab * t;
}

// The nearest points of two segments p1-q1 and p2-q2.
void ClosestSegmentSegment(const Vec3& p1, const Vec3& q1, const Vec3& p2, const Vec3& q2, Vec3& c1, Vec3& c2) {
  Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
  float s = 0, t = 0;
  // Two points: neither squared length can be divided by, so the starts are the answer.
  if (a <= kTiny && e <= kTiny) {
    c1 = p1;
    c2 = p2;
    return;
  }
  // The first segment is a point, so s stays 0 and the point is projected onto the second segment.
  if (a <= kTiny) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    float c = glm::dot(d1, r);
    if (e <= kTiny) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      float b = glm::dot(d1, d2);
      float denom = a * e - b * b;
      // For parallel segments denom is near zero and many pairs are equally near, so s starts at 0
      // and t is fitted to it.
      s = denom > kTiny ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      // t was the best match for s on the endless line. Once it is clamped to an end, s no longer
      // fits and is solved again for that end. With p1-q1 from (0,0,0) to (2,0,0) and p2-q2 from
      // (5,1,0) to (5,3,0), s is 2.5 clamped to 1, t is -0.5 clamped to 0, and s stays 1: the
      // points are (2,0,0) and (5,1,0).
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  c1 = p1 + d1 * s;
  c2 = p2 + d2 * t;
}

// The axes are orthonormal, so the transpose undoes the rotation without an inverse.
Vec3 ToBoxLocal(const Shape& box, const Vec3& p) { return glm::transpose(box.axes) * (p - box.center); }

// Clamps each local coordinate to the box. A point inside comes back as itself, so its distance is
// 0; CapsuleBox counts on this.
Vec3 ClosestOnBox(const Shape& box, const Vec3& p) {
  Vec3 local = glm::clamp(ToBoxLocal(box, p), -box.half, box.half);
  return box.center + box.axes * local;
}

// Solves the quadratic for a unit direction, whose leading coefficient of 1 is left out; any other
// length would give wrong distances. Starting 5 units before the centre of a unit sphere, b = -5,
// cc = 24 and disc = 1, so t = 4.
bool RaySphere(const Ray& ray, const Vec3& c, float r, float maxDistance, RaycastHit& hit) {
  Vec3 oc = ray.origin - c;
  float b = glm::dot(oc, ray.direction);
  float cc = glm::dot(oc, oc) - r * r;
  float disc = b * b - cc;
  if (disc < 0) return false;
  float s = std::sqrt(disc);
  float t = -b - s;
  // The near crossing lies behind the origin, so try the far one: the ray starts inside, or the
  // whole sphere is behind it and the next test rejects it.
  if (t < 0) t = -b + s;
  if (t < 0 || t > maxDistance) return false;
  hit.distance = t;
  hit.point = ray.origin + ray.direction * t;
  hit.normal = glm::normalize(hit.point - c);
  return true;
}

bool RayBox(const Ray& ray, const Shape& box, float maxDistance, RaycastHit& hit) {
  // Slab test in the box's frame; the frame is a rotation, so distances stay world units.
  Vec3 o = ToBoxLocal(box, ray.origin);
  Vec3 d = glm::transpose(box.axes) * ray.direction;
  float tmin = -1e30f, tmax = 1e30f;
  int axis = 0;
  float sign = 1;
  for (int i = 0; i < 3; ++i) {
    // The ray runs parallel to these two faces, so it can't cross them: it misses if it starts
    // outside the slab, and otherwise the slab sets no limit.
    if (std::fabs(d[i]) < 1e-9f) {
      if (o[i] < -box.half[i] || o[i] > box.half[i]) return false;
      continue;
    }
    float t1 = (-box.half[i] - o[i]) / d[i], t2 = (box.half[i] - o[i]) / d[i];
    // t1 belongs to the negative face until the swap, so the sign tells which face of the pair the
    // ray enters. From -5 towards a half size of 1, t1 = 4 and t2 = 6, and the normal points to
    // the negative side.
    float s = -1;
    if (t1 > t2) {
      std::swap(t1, t2);
      s = 1;
    }
    // The ray is inside the box from its latest entry to its earliest exit, and the latest entry
    // names the face that was hit.
    if (t1 > tmin) {
      tmin = t1;
      axis = i;
      sign = s;
    }
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return false;
  }
  // A negative tmin means the entry is behind the origin, so the exit distance is taken; if that
  // is negative too, the box is behind the ray.
  float t = tmin >= 0 ? tmin : tmax;
  if (t < 0 || t > maxDistance) return false;
  hit.distance = t;
  hit.point = ray.origin + ray.direction * t;
  hit.normal = box.axes[axis] * sign;
  return true;
}

// Tests the two end spheres and then the side. Each accepted hit lowers best.distance, so a later
// test has to come at least as near to replace it, and hit is written once at the end.
bool RayCapsule(const Ray& ray, const Shape& cap, float maxDistance, RaycastHit& hit) {
  Vec3 a, b;
  CapsuleEnds(cap, a, b);
  Vec3 axis = cap.axes[1];
  float r = cap.radius, half = cap.halfSegment;
  bool any = false;
  RaycastHit best;
  best.distance = maxDistance;
  RaycastHit h;
  if (RaySphere(ray, a, r, best.distance, h)) { best = h; any = true; }
  if (RaySphere(ray, b, r, best.distance, h)) { best = h; any = true; }
  // The cylinder around the core, limited to the segment.
  Vec3 d = ray.direction - axis * glm::dot(ray.direction, axis);
  // With the parts along the axis removed, the side becomes a circle of radius r in the plane
  // across the axis.
  Vec3 o = (ray.origin - a) - axis * glm::dot(ray.origin - a, axis);
  float A = glm::dot(d, d), B = 2 * glm::dot(o, d), C = glm::dot(o, o) - r * r;
  float disc = B * B - 4 * A * C;
  // A near zero means that the ray runs along the axis, where the quadratic has no usable root and
  // the end spheres decide.
  if (A > 1e-9f && disc >= 0) {
    float t = (-B - std::sqrt(disc)) / (2 * A);
    if (t >= 0 && t < best.distance) {
      Vec3 p = ray.origin + ray.direction * t;
      float along = glm::dot(p - a, axis);
      // The quadratic describes an endless cylinder; crossings beyond the core belong to the end
      // spheres tested above.
      if (along >= 0 && along <= 2 * half) {
        best.distance = t;
        best.point = p;
        best.normal = glm::normalize((p - a) - axis * along);
        any = true;
      }
    }
  }
  if (any) hit = best;
  return any;
}

// ---- contact points; each routine's normal points from its first shape to its second ----

bool SphereSphere(const Vec3& ca, float ra, const Vec3& cb, float rb, float margin, Manifold& out) {
  Vec3 d = cb - ca;
  float dist = glm::length(d);
  float sep = dist - ra - rb;
  if (sep > margin) return false;
  // Coincident centres have no direction between them, so up is used instead of dividing by zero.
  Vec3 n = dist > 1e-6f ? d / dist : Vec3(0, 1, 0);
  out.normal = n;
  out.count = 1;
  out.points[0].point = (ca + n * ra + cb - n * rb) * 0.5f;
  out.points[0].separation = sep;
  return true;
}

bool SphereBox(const Vec3& c, float r, const Shape& box, float margin, Manifold& out) {
  Vec3 local = ToBoxLocal(box, c);
  Vec3 clamped = glm::clamp(local, -box.half, box.half);
  // Clamping leaves inside values untouched, so an exact comparison is enough to tell outside from
  // inside or on the surface.
  if (local != clamped) {
    Vec3 closest = box.center + box.axes * clamped;
    Vec3 d = closest - c;
    float dist = glm::length(d);
    float sep = dist - r;
    if (sep > margin) return false;
    // The centre is too near the surface for a stable direction, so the normal falls back to
    // straight down.
    Vec3 n = dist > 1e-7f ? d / dist : Vec3(0, -1, 0);
    out.normal = n;
    out.count = 1;
    out.points[0].point = (closest + c + n * r) * 0.5f;
    out.points[0].separation = sep;
    return true;
  }
  // The centre is inside: leave through the nearest face.
  int axis = 0;
  float least = 1e30f;
  for (int i = 0; i < 3; ++i) {
    // Distance from the centre to the nearer face of this axis; the smallest is the shortest way
    // out.
    float depth = box.half[i] - std::fabs(local[i]);
    if (depth < least) {
      least = depth;
      axis = i;
    }
  }
  Vec3 faceNormal = box.axes[axis] * (local[axis] < 0 ? -1.0f : 1.0f);
  // The normal runs from the sphere to the box, which is against the way the sphere has to leave.
  out.normal = -faceNormal;
  out.count = 1;
  out.points[0].point = c + faceNormal * least;
  // The centre has to travel to the face and then a full radius further: 0.2 deep with a radius of
  // 0.5 gives -0.7.
  out.points[0].separation = -least - r;
  return true;
}

// The capsule acts as a sphere placed at the core point nearest the other centre.
bool CapsuleSphere(const Shape& cap, const Vec3& c, float r, float margin, Manifold& out) {
  Vec3 a, b;
  CapsuleEnds(cap, a, b);
  return SphereSphere(ClosestOnSegment(a, b, c), cap.radius, c, r, margin, out);
}

// Starts from the single contact between the nearest core points, whose normal is then shared by
// the whole manifold. Nearly parallel capsules replace that point with up to four, one for each
// core end.
bool CapsuleCapsule(const Shape& ca, const Shape& cb, float margin, Manifold& out) {
  Vec3 a0, a1, b0, b1, c1, c2;
  CapsuleEnds(ca, a0, a1);
  CapsuleEnds(cb, b0, b1);
  ClosestSegmentSegment(a0, a1, b0, b1, c1, c2);
  if (!SphereSphere(c1, ca.radius, c2, cb.radius, margin, out)) return false;
  // Side by side: hold them at both ends so they lie still.
  if (std::fabs(glm::dot(ca.axes[1], cb.axes[1])) > 0.98f && ca.halfSegment > 0 && cb.halfSegment > 0) {
    // The cosine limit of 0.98 allows about 11.5 degrees between the cores. The single point is
    // dropped here, but its normal stays and measures every separation below.
    out.count = 0;
    for (const Vec3& end : {a0, a1}) {
      Vec3 onB = ClosestOnSegment(b0, b1, end);
      float sep = glm::dot(onB - end, out.normal) - ca.radius - cb.radius;
      // Midway between the surfaces along the normal: one radius out from the core end, then half
      // the gap.
      if (sep <= margin) out.points[out.count++] = {end + out.normal * (ca.radius + sep * 0.5f), sep};
    }
    for (const Vec3& end : {b0, b1}) {
      Vec3 onA = ClosestOnSegment(a0, a1, end);
      float sep = glm::dot(end - onA, out.normal) - ca.radius - cb.radius;
      if (sep <= margin) out.points[out.count++] = {end - out.normal * (cb.radius + sep * 0.5f), sep};
    }
    // None of the ends came within margin, so the nearest-point contact is built again.
    if (out.count == 0) return SphereSphere(c1, ca.radius, c2, cb.radius, margin, out);
  }
  return true;
}

// Treats the capsule as spheres at both core ends and at the core point nearest the box, and
// collects up to three points from SphereBox.
bool CapsuleBox(const Shape& cap, const Shape& box, float margin, Manifold& out) {
  Vec3 a, b;
  CapsuleEnds(cap, a, b);
  // The core's point nearest the box: the distance along the core is convex,
  // so a search by thirds finds it.
  auto distance = [&](float t) {
    Vec3 p = a + (b - a) * t;
    return glm::length(ClosestOnBox(box, p) - p);
  };
  float lo = 0, hi = 1;
  // Each round keeps two thirds of the range, so 24 rounds narrow it to about 0.00006 of the
  // core's length.
  for (int i = 0; i < 24; ++i) {
    float m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    // On a convex curve the minimum can't lie beyond the worse probe, so that outer third is
    // dropped.
    if (distance(m1) < distance(m2)) hi = m2;
    else lo = m1;
  }
  float tMid = (lo + hi) * 0.5f;
  Manifold one;
  out.count = 0;
  float deepest = 1e30f;
  for (float t : {0.0f, 1.0f, tMid}) {
    // Near an end the middle point would almost repeat that end's contact. It is still tried when
    // neither end gave one.
    if (out.count > 0 && t == tMid && (tMid < 0.05f || tMid > 0.95f)) continue;
    if (!SphereBox(a + (b - a) * t, cap.radius, box, margin, one)) continue;
    // The manifold has one normal, so the deepest point supplies it while each point keeps its own
    // separation.
    if (one.points[0].separation < deepest) {
      deepest = one.points[0].separation;
      out.normal = one.normal;
    }
    out.points[out.count++] = one.points[0];
  }
  return out.count > 0;
}

// Clips a polygon to the side of a plane where dot(p, n) <= d.
int ClipPolygon(const Vec3* in, int count, const Vec3& n, float d, Vec3* out) {
  // Each clip of a convex polygon adds at most one corner, so out needs room for count + 1 points
  // and must not be the array read from.
  int m = 0;
  for (int i = 0; i < count; ++i) {
    const Vec3& p = in[i];
    const Vec3& q = in[i + 1 == count ? 0 : i + 1];
    float dp = glm::dot(p, n) - d, dq = glm::dot(q, n) - d;
    if (dp <= 0) out[m++] = p;
    // A corner lying on the plane is kept above, and the strict signs here stop it from being
    // added twice. With dp = -1 and dq = 3 the cut is a quarter of the way from p to q.
    if ((dp < 0 && dq > 0) || (dp > 0 && dq < 0)) out[m++] = p + (q - p) * (dp / (dp - dq));
  }
  return m;
}

// Keeps at most four points that span the contact: the deepest, the one
// farthest from it, then the ones that widen the patch most.
void ReduceToFour(const ContactPoint* in, int count, Manifold& out) {
  out.count = 0;
  if (count <= 4) {
    for (int i = 0; i < count; ++i) out.points[out.count++] = in[i];
    return;
  }
  // These arrays limit count to 8, the most that BoxBox passes.
  bool used[8] = {};
  float nearest[8];  // each point's distance to the nearest point kept so far
  std::fill(nearest, nearest + count, 1e30f);
  int first = 0;
  for (int i = 1; i < count; ++i)
    if (in[i].separation < in[first].separation) first = i;
  // Each pass measures against the newest kept point alone; nearest already holds the minimum over
  // the earlier ones. With more than four inputs an unused point remains for each pass, and a
  // bestScore of -1 lets even one at distance 0 be picked.
  for (int kept = first;;) {
    used[kept] = true;
    out.points[out.count++] = in[kept];
    if (out.count == 4) break;
    int best = -1;
    float bestScore = -1;
    for (int i = 0; i < count; ++i) {
      if (used[i]) continue;
      nearest[i] = std::min(nearest[i], glm::length(in[i].point - in[kept].point));
      if (nearest[i] > bestScore) {
        bestScore = nearest[i];
        best = i;
      }
    }
    kept = best;
  }
}

// Box against box by separating axes; faces give up to eight points, edges one.
bool BoxBox(const Shape& A, const Shape& B, float margin, Manifold& out) {
  // On each axis the separation is the centre distance along it minus both boxes' reach. Two
  // aligned boxes of half size 1 with centres 2.5 apart are separated by 0.5. One axis above
  // margin proves that they are apart; otherwise the largest separation marks the direction of
  // least overlap.
  Vec3 T = B.center - A.center;
  float R[3][3], absR[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      R[i][j] = glm::dot(A.axes[i], B.axes[j]);
      // The small addition makes each reach slightly longer, so rounding leans towards overlap.
      absR[i][j] = std::fabs(R[i][j]) + 1e-6f;
    }
  float sepA = -1e30f, sepB = -1e30f, sepE = -1e30f;
  int axisA = 0, axisB = 0, edgeI = -1, edgeJ = -1;
  Vec3 edgeN(0);
  for (int i = 0; i < 3; ++i) {
    float rb = B.half[0] * absR[i][0] + B.half[1] * absR[i][1] + B.half[2] * absR[i][2];
    float sep = std::fabs(glm::dot(T, A.axes[i])) - (A.half[i] + rb);
    if (sep > margin) return false;
    if (sep > sepA) { sepA = sep; axisA = i; }
  }
  for (int j = 0; j < 3; ++j) {
    float ra = A.half[0] * absR[0][j] + A.half[1] * absR[1][j] + A.half[2] * absR[2][j];
    float sep = std::fabs(glm::dot(T, B.axes[j])) - (ra + B.half[j]);
    if (sep > margin) return false;
    if (sep > sepB) { sepB = sep; axisB = j; }
  }
  // The nine crossed edges, four at a time (the last group has one), each
  // lane with the same steps as one alone; then taken in their order.
  using namespace lanes;
  auto splat = [](const Vec3& v) { return LaneVec{Splat(v.x), Splat(v.y), Splat(v.z)}; };
  const LaneVec toB = splat(T);
  const LaneVec axesA[3] = {splat(A.axes[0]), splat(A.axes[1]), splat(A.axes[2])};
  const LaneVec axesB[3] = {splat(B.axes[0]), splat(B.axes[1]), splat(B.axes[2])};
  // Edge e crosses A's axis e / 3 with B's axis e % 3; the last group's
  // spare lanes repeat the last edge.
  static constexpr int kAxisA[12] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 2, 2, 2};
  static constexpr int kAxisB[12] = {0, 1, 2, 0, 1, 2, 0, 1, 2, 2, 2, 2};
  auto gather = [](const glm::mat3& axes, const int* pick) {
    const Vec3 &p = axes[pick[0]], &q = axes[pick[1]], &r = axes[pick[2]], &s = axes[pick[3]];
    return LaneVec{Lanes{p.x, q.x, r.x, s.x}, Lanes{p.y, q.y, r.y, s.y}, Lanes{p.z, q.z, r.z, s.z}};
  };
  for (int first = 0; first < 9; first += 4) {
    LaneVec a = gather(A.axes, kAxisA + first), b = gather(B.axes, kAxisB + first);
    LaneVec L = Cross(a, b);
    Lanes len = Sqrt(Dot(L, L));
    // Parallel edges have a cross product near zero, so their lanes may hold infinities or NaN
    // from here on. The length test below skips those lanes before their results are read.
    L = {L.x / len, L.y / len, L.z / len};
    Lanes ra = Splat(0), rb = Splat(0);
    for (int k = 0; k < 3; ++k) {
      ra = ra + A.half[k] * Abs(Dot(axesA[k], L));
      rb = rb + B.half[k] * Abs(Dot(axesB[k], L));
    }
    Lanes t = Dot(toB, L);
    Lanes sep = Abs(t) - (ra + rb);
    for (int lane = 0; lane < 4 && first + lane < 9; ++lane) {
      if (len[lane] < 1e-4f) continue;  // parallel edges
      if (sep[lane] > margin) return false;
      if (sep[lane] > sepE) {
        sepE = sep[lane];
        edgeI = kAxisA[first + lane];
        edgeJ = kAxisB[first + lane];
        Vec3 l(L.x[lane], L.y[lane], L.z[lane]);
        // Turns the axis to point from A to B, as the manifold's normal must.
        edgeN = t[lane] < 0 ? -l : l;
      }
    }
  }
  // An edge has to beat the faces by this much, because a face contact can hold the boxes at
  // several points. With the edge at -0.010 and the best face at -0.011, the face is used.
  const float tolerance = 0.002f;
  float bestFace = std::max(sepA, sepB);
  if (edgeI >= 0 && sepE > bestFace + tolerance) {
    // Edge against edge: the supporting edges of each box along the normal.
    Vec3 pa = A.center, pb = B.center;
    // Moves from each centre to the middle of its edge: along the other two axes, A goes as far as
    // it can with the normal and B against it.
    for (int k = 0; k < 3; ++k) {
      if (k != edgeI) pa += A.axes[k] * (A.half[k] * (glm::dot(A.axes[k], edgeN) >= 0 ? 1.0f : -1.0f));
      if (k != edgeJ) pb -= B.axes[k] * (B.half[k] * (glm::dot(B.axes[k], edgeN) >= 0 ? 1.0f : -1.0f));
    }
    Vec3 ea = A.axes[edgeI] * A.half[edgeI], eb = B.axes[edgeJ] * B.half[edgeJ];
    Vec3 c1, c2;
    ClosestSegmentSegment(pa - ea, pa + ea, pb - eb, pb + eb, c1, c2);
    out.normal = edgeN;
    out.count = 1;
    out.points[0] = {(c1 + c2) * 0.5f, sepE};
    return true;
  }
  // Face contact: clip the incident face against the sides of the reference face.
  bool refIsA = sepA + tolerance >= sepB;
  const Shape& ref = refIsA ? A : B;
  const Shape& inc = refIsA ? B : A;
  int refAxis = refIsA ? axisA : axisB;
  Vec3 toInc = inc.center - ref.center;
  Vec3 n = ref.axes[refAxis] * (glm::dot(toInc, ref.axes[refAxis]) >= 0 ? 1.0f : -1.0f);
  Vec3 faceCenter = ref.center + n * ref.half[refAxis];
  int incAxis = 0;
  float most = -1;
  for (int j = 0; j < 3; ++j) {
    float d = std::fabs(glm::dot(inc.axes[j], n));
    if (d > most) {
      most = d;
      incAxis = j;
    }
  }
  // The incident face is the one most nearly parallel to the reference face, on the side that
  // looks back at it.
  Vec3 incNormal = inc.axes[incAxis] * (glm::dot(inc.axes[incAxis], n) > 0 ? -1.0f : 1.0f);
  Vec3 incCenter = inc.center + incNormal * inc.half[incAxis];
  int u = (incAxis + 1) % 3, v = (incAxis + 2) % 3;
  Vec3 eu = inc.axes[u] * inc.half[u], ev = inc.axes[v] * inc.half[v];
  // The corners go round the rim in order, because ClipPolygon joins neighbours. Four clips can
  // add four corners, hence room for eight.
  Vec3 polyA[8] = {incCenter + eu + ev, incCenter - eu + ev, incCenter - eu - ev, incCenter + eu - ev};
  Vec3 polyB[8];
  int count = 4;
  Vec3* from = polyA;
  Vec3* to = polyB;
  for (int k = 0; k < 3 && count > 0; ++k) {
    if (k == refAxis) continue;
    Vec3 side = ref.axes[k];
    // The side pair becomes two planes: centre 3 and half size 1 give x <= 4 and -x <= -2. The
    // swap after each clip leaves the newest polygon in from.
    float c = glm::dot(ref.center, side);
    count = ClipPolygon(from, count, side, c + ref.half[k], to);
    std::swap(from, to);
    count = ClipPolygon(from, count, -side, -c + ref.half[k], to);
    std::swap(from, to);
  }
  // n points from the reference box to the other one, so it is turned round when B is the
  // reference.
  out.normal = refIsA ? n : -n;
  ContactPoint found[8];
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    float sep = glm::dot(from[i] - faceCenter, n);
    if (sep > margin) continue;
    // Moves the corner halfway to the reference face: at a separation of -0.02 it is raised by
    // 0.01.
    Vec3 p = from[i] - n * (sep * 0.5f);
    bool twin = false;
    for (int k = 0; k < kept && !twin; ++k) {
      Vec3 gap = found[k].point - p;
      twin = glm::dot(gap, gap) < kTwinSquare;  // closer than 0.1 mm
    }
    if (!twin) found[kept++] = {p, sep};
  }
  ReduceToFour(found, kept, out);
  return out.count > 0;
}

// Points and separations don't depend on the order of the shapes, so swapping them changes the
// normal alone.
void Flip(Manifold& m) { m.normal = -m.normal; }

}  // namespace

// Finds the smallest float whose square root is at least root. The rounded product may miss it by
// a few steps, so the first loop walks below it and the second climbs back to the first value that
// qualifies. Zero or a negative root gives 0.
float LeastSquareFor(float root) {
  float s = root * root;
  while (s > 0 && std::sqrt(s) >= root) s = std::nextafter(s, 0.0f);
  while (std::sqrt(s) < root) s = std::nextafter(s, INFINITY);
  return s;
}

// The ray's direction must have unit length. hit is written only on success, so a caller's earlier
// hit survives a miss.
bool RaycastShape(const Ray& ray, const Shape& shape, float maxDistance, RaycastHit& hit) {
  switch (shape.kind) {
    case Shape::Kind::Sphere: return RaySphere(ray, shape.center, shape.radius, maxDistance, hit);
    case Shape::Kind::Box: return RayBox(ray, shape, maxDistance, hit);
    case Shape::Kind::Capsule: return RayCapsule(ray, shape, maxDistance, hit);
  }
  return false;
}

Vec3 ClosestPointOnShape(const Shape& shape, const Vec3& p) {
  switch (shape.kind) {
    case Shape::Kind::Box: return ClosestOnBox(shape, p);
    case Shape::Kind::Sphere:
    case Shape::Kind::Capsule: {
      Vec3 core = shape.center;
      if (shape.kind == Shape::Kind::Capsule) {
        Vec3 a, b;
        CapsuleEnds(shape, a, b);
        core = ClosestOnSegment(a, b, p);
      }
      Vec3 d = p - core;
      float dist = glm::length(d);
      // A point inside stays where it is, which also keeps a zero distance out of the division
      // below.
      if (dist <= shape.radius) return p;
      return core + d * (shape.radius / dist);
    }
  }
  return p;
}

// The normal points from a to b. Mixed pairs have a routine for one order; the other order swaps
// the arguments and flips the normal. A false result leaves the count at 0.
bool CollideShapes(const Shape& a, const Shape& b, float margin, Manifold& out) {
  using K = Shape::Kind;
  out.count = 0;
  bool hit = false;
  if (a.kind == K::Sphere && b.kind == K::Sphere) return SphereSphere(a.center, a.radius, b.center, b.radius, margin, out);
  if (a.kind == K::Sphere && b.kind == K::Box) return SphereBox(a.center, a.radius, b, margin, out);
  if (a.kind == K::Box && b.kind == K::Sphere) {
    hit = SphereBox(b.center, b.radius, a, margin, out);
    Flip(out);
    return hit;
  }
  if (a.kind == K::Capsule && b.kind == K::Sphere) return CapsuleSphere(a, b.center, b.radius, margin, out);
  if (a.kind == K::Sphere && b.kind == K::Capsule) {
    hit = CapsuleSphere(b, a.center, a.radius, margin, out);
    Flip(out);
    return hit;
  }
  if (a.kind == K::Capsule && b.kind == K::Capsule) return CapsuleCapsule(a, b, margin, out);
  if (a.kind == K::Capsule && b.kind == K::Box) return CapsuleBox(a, b, margin, out);
  if (a.kind == K::Box && b.kind == K::Capsule) {
    hit = CapsuleBox(b, a, margin, out);
    Flip(out);
    return hit;
  }
  // The eight other pairings have returned above, so both shapes are boxes here.
  return BoxBox(a, b, margin, out);
}

}  // namespace engine
