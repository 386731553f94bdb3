/*
 * Evaluates a curve through control points held in local space and answers distance and projection
 * queries in world space. Point edits go through SetPoints, which marks the caches stale; the next
 * length, travel or projection query refills them through World and EnsureSamples. Evaluate
 * bypasses the caches and works from the points and the current matrix, so it lies on the curve
 * itself, while lengths are those of the polyline through the samples. The caches are filled
 * inside const methods, so concurrent queries on one spline need outside locking.
 */
#include "platform/spline/SplineComputer.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContentReader.h"
#include "platform/engine/GameObject.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(SplineComputer);

namespace {

double Clamp01d(double v) {
  return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

// The result is a at t 0 and d at t 1; b and c only pull the curve towards them. At t 0.5 the
// weights are 1/8, 3/8, 3/8 and 1/8.
Vector3 Cubic(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, float t) {
  float u = 1.0f - t;
  return u * u * u * a + 3.0f * u * u * t * b + 3.0f * u * t * t * c + t * t * t * d;
}

// The rate is per unit of the segment's t, not of the spline's percent. At t 0 it is 3 * (b - a),
// so it vanishes when the first handle sits on its point, a case EvaluateLocal covers with the
// chord.
Vector3 CubicDerivative(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
                        float t) {
  float u = 1.0f - t;
  return 3.0f * u * u * (b - a) + 6.0f * u * t * (c - b) + 3.0f * t * t * (d - c);
}

/// Up made perpendicular to forward; a fallback when they are parallel.
Vector3 OrthogonalUp(const Vector3& up, const Vector3& forward) {
  // Forward must have unit length, or the subtraction would not remove exactly the part of up that
  // lies along it.
  Vector3 u = up - forward * glm::dot(up, forward);
  float len = glm::length(u);
  if (len > 1e-5f) return u / len;
  // The substitute axis must not itself be parallel to forward. With up and forward both (0, 1,
  // 0), u is zero and forward.y is 1, so (0, 0, -1) is taken and comes back unchanged.
  Vector3 alt = std::fabs(forward.y) < 0.99f ? Vector3(0, 1, 0) : Vector3(0, 0, -1);
  u = alt - forward * glm::dot(alt, forward);
  return glm::normalize(u);
}

}  // namespace

void SplineComputer::Load(ContentReader& reader) {
  reader.ReadEnum("interpolation", interpolation, {"CatmullRom", "Bezier", "Linear"});
  if (reader.Read("sampleRate", sampleRate) && (sampleRate < 1 || sampleRate > 1000)) {
    reader.Fail("sampleRate must be between 1 and 1000");
  }
  std::vector<SplinePoint> points;
  // Loaded points take the same route as edits, so the version rises and both caches go stale.
  if (reader.Read("points", points)) SetPoints(points, Space::Self);
}

// Any code that alters points_ has to end here: the version tells watchers such as SplineMesh, and
// the flags make this object's own caches refill at the next World call.
void SplineComputer::Changed() {
  ++version_;
  samplesDirty_ = true;
  worldDirty_ = true;
}

SplinePoint SplineComputer::GetPoint(int index, Space space) const {
  // With no points there is nothing to clamp to, so the answer is the transform's position,
  // whichever space was asked for.
  if (points_.empty()) return SplinePoint(transform()->Position());
  SplinePoint p = points_[static_cast<size_t>(std::clamp(index, 0, PointCount() - 1))];
  if (space == Space::World) {
    const Transform* t = transform();
    p.position = t->TransformPoint(p.position);
    p.normal = math::SafeNormalize(t->TransformDirection(p.normal));
    // Tangents are offsets that LocalPosition adds to their point, so they are converted as
    // vectors. They are not normalised like the normal, because their length shapes the Bezier
    // curve.
    p.tangent = t->TransformVector(p.tangent);
    p.tangent2 = t->TransformVector(p.tangent2);
  }
  return p;
}

Vector3 SplineComputer::GetPointPosition(int index, Space space) const {
  return GetPoint(index, space).position;
}

std::vector<SplinePoint> SplineComputer::GetPoints(Space space) const {
  std::vector<SplinePoint> out;
  out.reserve(points_.size());
  for (int i = 0; i < PointCount(); ++i) out.push_back(GetPoint(i, space));
  return out;
}

// World points are converted with the transform as it stands at the call; later moves of the
// object then carry them along. An empty list is accepted and leaves a spline without points.
void SplineComputer::SetPoints(const std::vector<SplinePoint>& points, Space space) {
  points_.clear();
  points_.reserve(points.size());
  for (const SplinePoint& p : points) {
    points_.push_back(p);
    if (space == Space::World) {
      SplinePoint& l = points_.back();
      const Transform* t = transform();
      l.position = t->InverseTransformPoint(p.position);
      l.normal = math::SafeNormalize(t->InverseTransformDirection(p.normal));
      l.tangent = t->InverseTransformVector(p.tangent);
      l.tangent2 = t->InverseTransformVector(p.tangent2);
    }
  }
  Changed();
}

// The edit is made on a local-space copy of the whole list and stored through SetPoints, so each
// call raises the version once. For many edits, changing the result of GetPoints and storing it
// once costs less. A negative index is ignored, and one past the end lengthens the list.
void SplineComputer::SetPoint(int index, const SplinePoint& point, Space space) {
  if (index < 0) return;
  std::vector<SplinePoint> all = GetPoints(Space::Self);
  if (static_cast<size_t>(index) >= all.size()) all.resize(static_cast<size_t>(index) + 1, point);
  SplinePoint p = point;
  if (space == Space::World) {
    const Transform* t = transform();
    p.position = t->InverseTransformPoint(point.position);
    p.normal = math::SafeNormalize(t->InverseTransformDirection(point.normal));
    p.tangent = t->InverseTransformVector(point.tangent);
    p.tangent2 = t->InverseTransformVector(point.tangent2);
  }
  all[static_cast<size_t>(index)] = p;
  SetPoints(all, Space::Self);
}

void SplineComputer::SetPointPosition(int index, const Vector3& position, Space space) {
  // GetPoint would clamp a bad index and hand back some other point's normal and tangents, so such
  // an index is turned away first.
  if (index < 0 || index >= PointCount()) return;
  SplinePoint p = GetPoint(index, space);
  p.position = position;
  SetPoint(index, p, space);
}

// Writing interpolation or sampleRate directly sets no flag, so this call is what brings existing
// samples in line with them. The version does not change, as the points have not.
void SplineComputer::RebuildImmediate() {
  samplesDirty_ = true;
  worldDirty_ = true;
  World();
}

// With five points, index 2 gives 2 / 4 = 0.5. Fewer than two points would make the divisor zero
// or negative, hence the early 0.
double SplineComputer::GetPointPercent(int index) const {
  if (PointCount() < 2) return 0.0;
  return std::clamp(static_cast<double>(index) / (PointCount() - 1), 0.0, 1.0);
}

// Needs at least two points, or the clamp's upper bound would fall below its lower one. With three
// points, 0.75 gives x 1.5, so segment 1 and t 0.5; percent 1 gives x 2, which is clamped to
// segment 1 with t 1.
void SplineComputer::Locate(double percent, int& segment, float& t) const {
  int segments = PointCount() - 1;
  double x = percent * segments;
  segment = std::clamp(static_cast<int>(std::floor(x)), 0, segments - 1);
  t = static_cast<float>(x - segment);
}

void SplineComputer::CatmullNeighbours(int segment, Vector3& before, Vector3& after) const {
  // Missing neighbours at the ends are mirrored, so evenly spaced points on a line keep an
  // even speed right to the ends.
  const Vector3& p0 = points_[static_cast<size_t>(segment)].position;
  const Vector3& p1 = points_[static_cast<size_t>(segment + 1)].position;
  // With p0 at 0 and p1 at 1 and no outer points, before becomes -1 and after 2, and the cubic in
  // LocalPosition reduces to plain t.
  before = segment > 0 ? points_[static_cast<size_t>(segment - 1)].position : 2.0f * p0 - p1;
  after = segment + 2 < PointCount() ? points_[static_cast<size_t>(segment + 2)].position
                                     : 2.0f * p1 - p0;
}

Vector3 SplineComputer::LocalPosition(int segment, float t) const {
  const Vector3& p0 = points_[static_cast<size_t>(segment)].position;
  const Vector3& p1 = points_[static_cast<size_t>(segment + 1)].position;
  switch (interpolation) {
    case Interpolation::Linear:
      return p0 + (p1 - p0) * t;
    case Interpolation::Bezier: {
      const SplinePoint& a = points_[static_cast<size_t>(segment)];
      const SplinePoint& b = points_[static_cast<size_t>(segment + 1)];
      return Cubic(p0, p0 + a.OutHandle(), p1 + b.tangent, p1, t);
    }
    case Interpolation::CatmullRom:
      break;
  }
  // The cubic gives p0 at t 0 and p1 at t 1. Its slope at p0 is half of p1 - pm, the same slope
  // the previous segment ends with, so the direction does not jump at a control point.
  Vector3 pm, p2;
  CatmullNeighbours(segment, pm, p2);
  float t2 = t * t, t3 = t2 * t;
  return 0.5f * (2.0f * p0 + (p1 - pm) * t + (2.0f * pm - 5.0f * p0 + 4.0f * p1 - p2) * t2 +
                 (-pm + 3.0f * p0 - 3.0f * p1 + p2) * t3);
}

// Each branch is the derivative by t of the matching branch in LocalPosition, so the two must be
// changed together; forward directions and the bisection in Project rest on it.
Vector3 SplineComputer::LocalDerivative(int segment, float t) const {
  const Vector3& p0 = points_[static_cast<size_t>(segment)].position;
  const Vector3& p1 = points_[static_cast<size_t>(segment + 1)].position;
  switch (interpolation) {
    case Interpolation::Linear:
      return p1 - p0;
    case Interpolation::Bezier: {
      const SplinePoint& a = points_[static_cast<size_t>(segment)];
      const SplinePoint& b = points_[static_cast<size_t>(segment + 1)];
      return CubicDerivative(p0, p0 + a.OutHandle(), p1 + b.tangent, p1, t);
    }
    case Interpolation::CatmullRom:
      break;
  }
  Vector3 pm, p2;
  CatmullNeighbours(segment, pm, p2);
  return 0.5f * ((p1 - pm) + 2.0f * (2.0f * pm - 5.0f * p0 + 4.0f * p1 - p2) * t +
                 3.0f * (-pm + 3.0f * p0 - 3.0f * p1 + p2) * t * t);
}

SplineSample SplineComputer::EvaluateLocal(double percent) const {
  SplineSample s;
  s.percent = percent;
  const int n = PointCount();
  if (n == 0) {
    s.position = Vector3(0);
    return s;
  }
  if (n == 1) {
    const SplinePoint& p = points_[0];
    s.position = p.position;
    s.up = OrthogonalUp(p.normal, s.forward);
    s.color = p.color;
    s.size = p.size;
    return s;
  }
  int seg;
  float t;
  Locate(percent, seg, t);
  const SplinePoint& a = points_[static_cast<size_t>(seg)];
  const SplinePoint& b = points_[static_cast<size_t>(seg + 1)];
  s.position = LocalPosition(seg, t);
  Vector3 d = LocalDerivative(seg, t);
  if (glm::length(d) < 1e-6f) d = b.position - a.position;  // a cusp: fall back to the chord
  // Coincident points have no usable chord either; +Z then stands in, so normalize is not given a
  // zero vector.
  s.forward = glm::length(d) < 1e-6f ? Vector3(0, 0, 1) : glm::normalize(d);
  s.up = OrthogonalUp(a.normal + (b.normal - a.normal) * t, s.forward);
  s.color = Lerp(a.color, b.color, t);
  s.size = a.size + (b.size - a.size) * t;
  return s;
}

// Four points at sampleRate 10 give 3 * 10 + 1 = 31 samples, with every tenth one at a control
// point. Samples are evenly spaced in percent, not in distance, and LengthAtPercent and Project
// rely on that to turn a percent into an index. Load checks the range of sampleRate only for
// content, so the max guards values set from code.
void SplineComputer::EnsureSamples() const {
  if (!samplesDirty_) return;
  samplesDirty_ = false;
  worldDirty_ = true;
  localSamples_.clear();
  samplePercent_.clear();
  const int n = PointCount();
  if (n == 0) return;
  const int count = n == 1 ? 1 : (n - 1) * std::max(1, sampleRate) + 1;
  localSamples_.reserve(static_cast<size_t>(count));
  samplePercent_.reserve(static_cast<size_t>(count));
  for (int j = 0; j < count; ++j) {
    double p = count == 1 ? 0.0 : static_cast<double>(j) / (count - 1);
    samplePercent_.push_back(p);
    localSamples_.push_back(EvaluateLocal(p).position);
  }
}

// Moving the object leaves the local samples valid, so only the matrix multiplication and the
// lengths are redone. Lengths are summed after the transform, so the object's scale counts in
// them. The reference is to the one shared cache, which a later call may rewrite.
const SplineComputer::Cache& SplineComputer::World() const {
  EnsureSamples();
  const Matrix4& m = transform()->LocalToWorldMatrix();
  if (!worldDirty_ && m == world_.matrix) return world_;
  worldDirty_ = false;
  world_.matrix = m;
  world_.position.resize(localSamples_.size());
  world_.length.resize(localSamples_.size());
  world_.percent = samplePercent_;
  float total = 0;
  for (size_t j = 0; j < localSamples_.size(); ++j) {
    world_.position[j] = Vector3(m * Vector4(localSamples_[j], 1.0f));
    if (j > 0) total += glm::distance(world_.position[j], world_.position[j - 1]);
    world_.length[j] = total;
  }
  return world_;
}

SplineSample SplineComputer::Evaluate(double percent) const {
  SplineSample s = EvaluateLocal(Clamp01d(percent));
  const Matrix4& m = transform()->LocalToWorldMatrix();
  glm::mat3 basis(m);
  s.position = Vector3(m * Vector4(s.position, 1.0f));
  s.forward = math::SafeNormalize(basis * s.forward);
  // A matrix that flattens the direction can leave no unit vector; the substitute gives
  // OrthogonalUp the unit forward it needs.
  if (glm::length(s.forward) < 0.5f) s.forward = Vector3(0, 0, 1);
  s.up = OrthogonalUp(basis * s.up, s.forward);
  return s;
}

Vector3 SplineComputer::EvaluatePosition(double percent) const {
  return Evaluate(percent).position;
}

Vector3 SplineComputer::EvaluateDirection(double percent) const {
  return Evaluate(percent).forward;
}

float SplineComputer::LengthAtPercent(double percent) const {
  const Cache& c = World();
  if (c.length.size() < 2) return 0.0f;
  double x = Clamp01d(percent) * static_cast<double>(c.length.size() - 1);
  // With 31 samples, percent 0.25 gives x 7.5, halfway between samples 7 and 8. The min keeps j +
  // 1 inside the array at percent 1.
  size_t j = std::min(static_cast<size_t>(x), c.length.size() - 2);
  float f = static_cast<float>(x - static_cast<double>(j));
  return c.length[j] + (c.length[j + 1] - c.length[j]) * f;
}

double SplineComputer::PercentAtLength(float length) const {
  const Cache& c = World();
  if (c.length.size() < 2) return 0.0;
  if (length <= 0.0f) return 0.0;
  if (length >= c.length.back()) return 1.0;
  // First sample at or beyond the length; the answer lies in the interval before it.
  size_t j = static_cast<size_t>(std::lower_bound(c.length.begin(), c.length.end(), length) -
                                 c.length.begin());
  if (j == 0) return 0.0;
  // With lengths 0, 1, 3 at percents 0, 0.5, 1, a length of 2 finds j = 2, so f is 0.5 and the
  // result 0.75.
  float a = c.length[j - 1], b = c.length[j];
  double f = b > a ? static_cast<double>(length - a) / static_cast<double>(b - a) : 0.0;
  return c.percent[j - 1] + (c.percent[j] - c.percent[j - 1]) * f;
}

double SplineComputer::Travel(double start, float distance, SplineDirection direction,
                              float* moved) const {
  start = Clamp01d(start);
  if (PointCount() < 2) {
    if (moved) *moved = 0.0f;
    return start;
  }
  const Cache& c = World();
  float from = LengthAtPercent(start);
  float signedDistance = direction == SplineDirection::Forward ? distance : -distance;
  // Starting 8 units along a spline of length 10, a forward walk of 5 stops at 10, moved becomes 2
  // and the result is percent 1.
  float to = std::clamp(from + signedDistance, 0.0f, c.length.back());
  if (moved) *moved = std::fabs(to - from);
  // Returning start itself avoids a trip through lengths and back, which could shift the percent
  // by rounding.
  if (to == from) return start;
  return PercentAtLength(to);
}

float SplineComputer::CalculateLength(double from, double to) const {
  return std::fabs(LengthAtPercent(to) - LengthAtPercent(from));
}

SplineSample SplineComputer::Project(const Vector3& point, double from, double to) const {
  from = Clamp01d(from);
  to = Clamp01d(to);
  if (from > to) std::swap(from, to);
  // Past this line the cache holds at least two samples, which polylineAt needs for its size() -
  // 2.
  if (PointCount() < 2) return Evaluate(0.0);
  const Cache& c = World();
  const double last = static_cast<double>(c.position.size() - 1);
  auto polylineAt = [&](double p) {
    double x = p * last;
    size_t j = std::min(static_cast<size_t>(x), c.position.size() - 2);
    float f = static_cast<float>(x - static_cast<double>(j));
    return c.position[j] + (c.position[j + 1] - c.position[j]) * f;
  };
  // Walk the cached polyline between the two percents; the first nearest piece wins ties.
  double best = from;
  float bestDist = glm::distance(polylineAt(from), point);
  size_t jFirst = static_cast<size_t>(std::floor(from * last));
  size_t jEnd = std::min(static_cast<size_t>(std::ceil(to * last)), c.position.size() - 1);
  for (size_t j = jFirst; j < jEnd; ++j) {
    // The first and last pieces are cut to the requested range, so a nearest place outside it
    // cannot win.
    double pa = std::max(from, c.percent[j]);
    double pb = std::min(to, c.percent[j + 1]);
    if (pb < pa) continue;
    Vector3 a = polylineAt(pa), b = polylineAt(pb);
    Vector3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    float f = len2 > 0 ? math::Clamp01(glm::dot(point - a, ab) / len2) : 0.0f;
    float d = glm::distance(a + ab * f, point);
    if (d < bestDist) {
      bestDist = d;
      best = pa + (pb - pa) * f;
    }
  }
  // Refine on the true curve around the polyline's answer: bisect on the sign of the offset
  // along the direction of travel, which, unlike the distance itself, stays measurable in
  // float right down to the answer.
  double step = 1.0 / last;
  double lo = std::max(from, best - step), hi = std::min(to, best + step);
  auto ahead = [&](double p) {
    SplineSample s = Evaluate(p);
    return glm::dot(s.forward, point - s.position);
  };
  double answer = best;
  // The signs differ this way only when the nearest place lies between lo and hi. A point lying
  // before the start of the range has no such change, and the polyline's answer stays.
  if (ahead(lo) > 0.0f && ahead(hi) < 0.0f) {
    for (int i = 0; i < 50 && hi - lo > 1e-12; ++i) {
      double mid = 0.5 * (lo + hi);
      (ahead(mid) > 0.0f ? lo : hi) = mid;
    }
    double refined = 0.5 * (lo + hi);
    auto dist2 = [&](double p) {
      glm::dvec3 d = glm::dvec3(EvaluatePosition(p)) - glm::dvec3(point);
      return glm::dot(d, d);
    };
    // The squared distances are taken in double, and the refined percent is used only if it is no
    // farther than the polyline's answer, give or take 1e-9.
    if (dist2(refined) <= dist2(best) + 1e-9) answer = refined;
  }
  return Evaluate(answer);
}

}  // namespace scrap
