// The road of a generated level: one track spline per stage, laid end to end along +z with
// random hills, each starting where the one before it ends.
#pragma once

#include <vector>

#include "platform/Engine.h"
#include "platform/Spline.h"

namespace scrap {

class LevelController;
class LevelManager;

/// On the root of a generated level, beside its LevelController.
class ProceduralLevel : public Component {
 public:
  /// The level's stage splines in road order; splines[i] belongs to stage i + 1.
  std::vector<Ref<SplineComputer>> splines;
  int numberOfPoints = 20;
  /// x: smallest, y: largest step along z between neighbouring points.
  Vector2 pointZIntervalVariation{8, 14};
  /// Largest change of height between neighbouring points.
  float pointYVariation = 1.5f;
  Ref<LevelManager> levelManager;
  Ref<LevelController> levelController;

  void Load(ContentReader& reader) override;
  void Awake() override;

  /// Lays every spline of the level: over a few seconds during play; at load the points and
  /// population of every stage and the road of the car's stage at once, the other roads over
  /// the next frames.
  void CreateTrack(bool initial);
  /// The control points for splines[stageNumber]; also places that stage's pit stop.
  std::vector<SplinePoint> GetNewPoints(int stageNumber, bool initial);
  /// Sizes the level's road meshes to the number of points and rebuilds those that changed.
  void AdjustTrackMeshResolution();

 private:
  Sequence TrackSequence(bool initial);
  /// Sets splines[index]'s points and rebuilds its samples.
  void LayPoints(size_t index, bool initial);
  /// Builds the road meshes of splines[index] and requests its navigation.
  void BuildRoad(size_t index);
  /// Places the spawn points of stage index + 1.
  void Populate(size_t index);
  SplineComputer* PreviousSpline(int stageNumber, bool initial) const;
};

}  // namespace scrap
