// A track spline: control points kept in the object's local space, a sample cache, and the
// queries the game runs on it (evaluate at a percent, travel a distance, project a point).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/Transform.h"
#include "platform/spline/SplinePoint.h"

namespace scrap {

/// Which way Travel walks along the spline.
enum class SplineDirection { Forward, Backward };

/// The spline component. Percent runs from 0 at the first point to 1 at the last, each segment
/// between neighbouring points taking an equal share, so point i sits at i / (count - 1).
/// Points are stored relative to the object, so the spline follows its transform (the level
/// shift moves every spline with its level).
class SplineComputer : public Component {
 public:
  /// How segments between points are shaped.
  enum class Interpolation {
    CatmullRom,  // passes through every point, tangents from the neighbours
    Bezier,      // cubic through every point, shaped by the points' handles
    Linear,      // straight segments
  };

  // Editor fields.
  Interpolation interpolation = Interpolation::CatmullRom;
  /// Cache samples per segment; travel, projection and lengths walk these.
  int sampleRate = 10;

  void Load(ContentReader& reader) override;

  int PointCount() const { return static_cast<int>(points_.size()); }
  /// A copy of point index (clamped into range) in world or local space.
  SplinePoint GetPoint(int index, Space space = Space::World) const;
  Vector3 GetPointPosition(int index, Space space = Space::World) const;
  std::vector<SplinePoint> GetPoints(Space space = Space::World) const;
  /// Replaces every point; the samples are rebuilt before the next query.
  void SetPoints(const std::vector<SplinePoint>& points, Space space = Space::World);
  void SetPoint(int index, const SplinePoint& point, Space space = Space::World);
  void SetPointPosition(int index, const Vector3& position, Space space = Space::World);
  /// Rebuilds the sample cache now (queries also rebuild a stale cache by themselves).
  void RebuildImmediate();
  /// Counts every change of the points; meshes and surfaces compare it to know they are stale.
  uint32_t Version() const { return version_; }

  /// The percent of control point index.
  double GetPointPercent(int index) const;
  /// Position, direction and the rest at percent (clamped to [0, 1]), world space.
  SplineSample Evaluate(double percent) const;
  Vector3 EvaluatePosition(double percent) const;
  Vector3 EvaluateDirection(double percent) const;
  /// The percent reached by walking distance world units from start along the spline, forward
  /// or backward, stopping at the ends. moved receives the distance actually walked.
  double Travel(double start, float distance, SplineDirection direction = SplineDirection::Forward,
                float* moved = nullptr) const;
  /// The nearest place on the spline to a world point, searched between percents from and to.
  SplineSample Project(const Vector3& point, double from = 0.0, double to = 1.0) const;
  /// World length of the spline between two percents.
  float CalculateLength(double from = 0.0, double to = 1.0) const;

 private:
  struct Cache {
    std::vector<Vector3> position;  // world
    std::vector<double> percent;
    std::vector<float> length;  // world distance from the first sample
    Matrix4 matrix{0};          // the local-to-world matrix the world values were made with
  };
  void EnsureSamples() const;
  const Cache& World() const;
  /// Curve evaluation in local space at a percent already clamped.
  SplineSample EvaluateLocal(double percent) const;
  Vector3 LocalPosition(int segment, float t) const;
  Vector3 LocalDerivative(int segment, float t) const;
  /// The Catmull-Rom neighbours of a segment: the points before and after it, mirrored at the
  /// ends.
  void CatmullNeighbours(int segment, Vector3& before, Vector3& after) const;
  void Locate(double percent, int& segment, float& t) const;
  double PercentAtLength(float length) const;
  float LengthAtPercent(double percent) const;
  void Changed();

  std::vector<SplinePoint> points_;  // local space
  uint32_t version_ = 1;
  mutable std::vector<Vector3> localSamples_;
  mutable std::vector<double> samplePercent_;
  mutable bool samplesDirty_ = true;
  mutable Cache world_;
  mutable bool worldDirty_ = true;
};

}  // namespace scrap
