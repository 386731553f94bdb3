#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "game/track/ProceduralSpline.h"
#include "game/track/TrackCart.h"
#include "platform/Engine.h"
#include "platform/Pool.h"
#include "platform/Spline.h"
#include "platform/UI.h"

using namespace scrap;

namespace {

// A hand-placed straight first segment of 40 (five points, linear, so percent is distance / 40)
// on an object that is itself moved, a pooled segment template, a marker and the generator.
class ProceduralSplineTest : public ::testing::Test {
 protected:
  ProceduralSplineTest() : library(SCRAPLINE_SOURCE_CONTENT) {
    Log::SetEchoToStderr(false);
    segment = &library.AddTemplate(
        "templates/test_segment.json",
        {{"name", "Segment"},
         {"components", {{{"type", "SplineComputer"}, {"interpolation", "Linear"}}}}});
    GameObject* first = scene.CreateObject("First");
    first->transform()->SetPosition({0, 2, -10});
    start = first->AddComponent<SplineComputer>();
    start->interpolation = SplineComputer::Interpolation::Linear;
    std::vector<SplinePoint> pts;
    for (int i = 0; i <= 4; ++i) pts.emplace_back(Vector3(0, 0, i * 10.0f));
    pts.back().size = 2.5f;  // the record every new point copies
    pts.back().normal = glm::normalize(Vector3(0, 1, 0.2f));
    start->SetPoints(pts, Space::Self);
    marker = scene.CreateObject("Cart")->transform();
    marker->SetPosition({0, 2, -10});
    generator = scene.CreateObject("Track")->AddComponent<ProceduralSpline>();
    generator->segmentPrefab.target = segment;
    generator->cart = marker;
    generator->currentSpline = start;
    generator->numberOfPoints = 6;
    generator->pointZIntervalVariation = {4, 9};
    generator->pointYVariation = 2;
    Frame();
  }
  void Frame() { scene.Tick(1.0f / 60.0f); }
  /// Puts the marker at this fraction of the current segment's z span and runs a frame.
  void MarkerAt(double fraction) {
    SplineComputer* s = generator->currentSpline.Get();
    const float z0 = s->GetPointPosition(0).z;
    const float z1 = s->GetPointPosition(s->PointCount() - 1).z;
    marker->SetPosition({0, 0, z0 + static_cast<float>(fraction) * (z1 - z0)});
    Frame();
  }

  Scene scene;
  ContentLibrary library;
  const Template* segment = nullptr;
  SplineComputer* start = nullptr;
  Transform* marker = nullptr;
  ProceduralSpline* generator = nullptr;
};

// Every generated segment, for a table of settings and many draws: it starts on a copy of the
// current segment's last point (world position and record), the rest lie on x = 0, every step
// forward is within the interval, the second and the last point keep the height before them,
// and the other points climb or fall by no more than the hill height.
TEST_F(ProceduralSplineTest, GeneratedPointsStartOnTheLastPointAndKeepTheirStepsAndHills) {
  struct Case {
    int points;
    Vector2 z;
    float hills;
  };
  const SplinePoint last = start->GetPoint(4, Space::World);
  ASSERT_EQ(last.position, Vector3(0, 2, 30));
  for (Case c :
       {Case{6, {4, 9}, 2}, Case{2, {5, 5}, 3}, Case{3, {1, 20}, 0.5f}, Case{12, {8, 14}, 0}}) {
    SCOPED_TRACE(c.points);
    generator->numberOfPoints = c.points;
    generator->pointZIntervalVariation = c.z;
    generator->pointYVariation = c.hills;
    float shortestJoint = 1e9f, longestJoint = 0;
    for (int draw = 0; draw < 200; ++draw) {
      const std::vector<SplinePoint> pts = generator->GetNewPoints();
      ASSERT_EQ(static_cast<int>(pts.size()), c.points);
      EXPECT_EQ(pts[0].position, last.position);
      for (size_t i = 0; i < pts.size(); ++i) {
        EXPECT_EQ(pts[i].size, last.size);
        EXPECT_EQ(pts[i].normal, last.normal);
        if (i == 0) continue;
        const Vector3 prev = pts[i - 1].position, p = pts[i].position;
        EXPECT_EQ(p.x, 0.0f);
        const float step = p.z - prev.z;
        EXPECT_GE(step, c.z.x - 1e-4f);
        EXPECT_LE(step, c.z.y + 1e-4f);
        if (i == 1 || i == pts.size() - 1) {
          EXPECT_EQ(p.y, prev.y) << "flat into and out of a joint, point " << i;
          shortestJoint = std::min(shortestJoint, step);
          longestJoint = std::max(longestJoint, step);
        } else {
          EXPECT_LE(std::abs(p.y - prev.y), c.hills + 1e-4f) << "point " << i;
        }
        if (c.hills == 0) {
          EXPECT_EQ(p.y, last.position.y) << "flat at the start's height";
        }
      }
    }
    // The flat steps are drawn too, not fixed at the longest step.
    if (c.z.y > c.z.x) {
      EXPECT_LT(shortestJoint, longestJoint - 0.1f * (c.z.y - c.z.x));
    }
  }
}

// The marker past the middle of the current segment lays the next one at its end, with its
// first point there; three segments at most exist, the one behind goes back to the pool and is
// used again, and the hand-placed first one is simply removed.
TEST_F(ProceduralSplineTest, PassingHalfwayLaysTheNextSegmentAndPutsAwayTheOneBehind) {
  MarkerAt(0.5);
  EXPECT_EQ(generator->SegmentsLaid(), 0) << "exactly halfway is not past it";
  EXPECT_EQ(generator->currentSpline.Get(), start);
  MarkerAt(0.51);
  ASSERT_EQ(generator->SegmentsLaid(), 1);
  SplineComputer* first = generator->currentSpline.Get();
  ASSERT_NE(first, start);
  EXPECT_EQ(generator->lastSpline.Get(), start);
  EXPECT_EQ(generator->nextSpline.Get(), first);
  EXPECT_TRUE(Pool::IsSpawned(first->gameObject()));
  EXPECT_EQ(first->transform()->Position(), Vector3(0, 2, 30)) << "at the end of the road";
  EXPECT_EQ(first->transform()->Rotation(), Quaternion(1, 0, 0, 0));
  EXPECT_EQ(first->GetPointPosition(0), Vector3(0, 2, 30));
  EXPECT_TRUE(first->gameObject()->ActiveInHierarchy());
  Frame();
  EXPECT_EQ(generator->SegmentsLaid(), 1) << "one segment per pass";

  const Ref<GameObject> handPlaced(start->gameObject());
  std::vector<SplineComputer*> laid{start, first};
  for (int n = 2; n <= 6; ++n) {
    // Laid segments have uneven steps, and percent gives each step an equal share: well
    // before and well past the middle.
    MarkerAt(0.1);
    EXPECT_EQ(generator->SegmentsLaid(), n - 1);
    MarkerAt(0.95);
    ASSERT_EQ(generator->SegmentsLaid(), n);
    SplineComputer* now = generator->currentSpline.Get();
    SplineComputer* before = laid.back();
    EXPECT_EQ(generator->lastSpline.Get(), before);
    EXPECT_EQ(now->GetPointPosition(0), before->GetPointPosition(before->PointCount() - 1))
        << "no gap and no step at joint " << n;
    laid.push_back(now);
    Frame();  // removals land at the end of the frame
    const SplineComputer* gone = laid[laid.size() - 3];
    if (n == 2) {
      EXPECT_EQ(handPlaced.Get(), nullptr) << "the hand-placed segment is not the pool's";
    } else {
      EXPECT_FALSE(Pool::IsSpawned(gone->gameObject())) << "back in the pool";
    }
    if (n >= 4) {
      EXPECT_EQ(now, laid[laid.size() - 4]) << "the segment put away last pass is used again";
    }
  }
}

TEST_F(ProceduralSplineTest, TheSliderSetsTheHillHeightAndItsLabelShowsItWithoutDecimals) {
  GameObject* canvas = scene.CreateObject("Canvas");
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<Canvas>();
  GameObject* ui = scene.CreateObject("Hills", canvas->transform());
  ui->AddComponent<RectTransform>();
  auto* slider = ui->AddComponent<Slider>();
  slider->maxValue = 10;
  auto* label = scene.CreateObject("Text", canvas->transform())->AddComponent<TextLabel>();
  generator->slider = slider;
  generator->heightText = label;
  struct Case {
    float value;
    const char* text;
  };
  for (Case c : {Case{0, "Track hills: 0"}, Case{2.5f, "Track hills: 3"},
                 Case{7.4f, "Track hills: 7"}, Case{10, "Track hills: 10"}}) {
    slider->SetValue(c.value);
    Frame();
    EXPECT_FLOAT_EQ(generator->pointYVariation, c.value);
    EXPECT_EQ(label->Text(), c.text);
  }
  // Hills at zero: the next segment is flat at the height of the road's end.
  slider->SetValue(0);
  MarkerAt(0.6);
  ASSERT_EQ(generator->SegmentsLaid(), 1);
  for (const SplinePoint& p : generator->currentSpline->GetPoints()) EXPECT_EQ(p.position.y, 2.0f);
  // Without a label the slider still sets the height.
  generator->heightText.Reset();
  slider->SetValue(4);
  Frame();
  EXPECT_FLOAT_EQ(generator->pointYVariation, 4.0f);
}

TEST_F(ProceduralSplineTest, TheCartRidesTheRoadItIsOn) {
  auto* cart = marker->gameObject()->AddComponent<TrackCart>();
  cart->track = generator;
  cart->speed = 30;
  cart->heightAboveRoad = 0.5f;
  generator->pointYVariation = 3;
  float lastZ = marker->Position().z;
  for (int i = 0; i < 600; ++i) {
    Frame();
    const Vector3 p = marker->Position();
    EXPECT_NEAR(p.z - lastZ, 0.5f, 1e-3f);
    lastZ = p.z;
  }
  EXPECT_GE(generator->SegmentsLaid(), 5);
  const SplineComputer* road = generator->lastSpline.Get();
  const Vector3 p = marker->Position();
  const SplineComputer* under = p.z >= generator->currentSpline->GetPointPosition(0).z
                                    ? generator->currentSpline.Get()
                                    : road;
  EXPECT_NEAR(p.y, under->Project(p).position.y + 0.5f, 0.05f);
}

TEST(ProceduralSplineContentTest, BadSettingsAreContentErrorsNamingTheField) {
  ContentLibrary library(SCRAPLINE_SOURCE_CONTENT);
  Scene scene;
  struct Case {
    nlohmann::json fields;
    const char* reason;
  };
  const Case cases[] = {
      {{{"numberOfPoints", 1}}, "numberOfPoints"},
      {{{"pointZIntervalVariation", {0, 4}}}, "pointZIntervalVariation"},
      {{{"pointZIntervalVariation", {6, 4}}}, "pointZIntervalVariation"},
      {{{"pointYVariation", -1}}, "pointYVariation"},
  };
  int n = 0;
  for (const Case& c : cases) {
    nlohmann::json component = c.fields;
    component["type"] = "ProceduralSpline";
    const std::string path = "templates/bad_track_" + std::to_string(n++) + ".json";
    const Template& t = library.AddTemplate(path, {{"name", "Track"}, {"components", {component}}});
    try {
      t.Validate(scene);
      ADD_FAILURE() << "accepted " << c.fields.dump();
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

}  // namespace
