// An endless road behind a moving marker: once the marker is halfway along the current segment,
// the next segment is laid from its end with random hills and the one behind is put away.
#pragma once

#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Spline.h"

namespace scrap {

class Slider;
class TextLabel;

/// The endless track generator of the track development scene.
class ProceduralSpline : public Component {
 public:
  int numberOfPoints = 10;
  /// x: smallest, y: largest step along z between neighbouring points.
  Vector2 pointZIntervalVariation{8, 14};
  /// Largest change of height between neighbouring points (the slider sets it when present).
  float pointYVariation = 1.5f;
  /// One road segment carrying a track spline; copies come from the object pool.
  TemplateRef segmentPrefab;
  /// The moving marker the road is laid ahead of.
  Ref<Transform> cart;
  Ref<SplineComputer> lastSpline;
  Ref<SplineComputer> currentSpline;
  Ref<SplineComputer> nextSpline;
  Ref<Slider> slider;
  Ref<TextLabel> heightText;

  void Load(ContentReader& reader) override;
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  /// The points of the next segment, from a copy of the current segment's last point.
  std::vector<SplinePoint> GetNewPoints() const;
  /// Lays the next segment at the current one's end and moves the window of three on.
  void LayNextSegment();
  /// The slider label's text for a hill height.
  static std::string HillText(float height);
  /// Segments laid since the start.
  int SegmentsLaid() const { return laid_; }

 private:
  int laid_ = 0;
  int dumpHook_ = 0;
};

}  // namespace scrap
