#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/Spline.h"
#include "ExpectNear.h"

using scrap::test::ExpectNear;

namespace scrap {
namespace {

std::vector<SplinePoint> Points(std::initializer_list<Vector3> positions) {
  std::vector<SplinePoint> out;
  for (const Vector3& p : positions) out.emplace_back(p);
  return out;
}

class SplineTest : public ::testing::Test {
 protected:
  Scene scene;
  GameObject* go = scene.CreateObject("Spline");
  SplineComputer* spline = go->AddComponent<SplineComputer>();
};

// Evenly spaced points on a line: percent, position and distance map onto each other exactly,
// whatever the interpolation.
TEST_F(SplineTest, StraightLineGivesExactPercentsAndDistances) {
  for (auto type :
       {SplineComputer::Interpolation::CatmullRom, SplineComputer::Interpolation::Linear}) {
    spline->interpolation = type;
    spline->SetPoints(Points({{0, 1, 0}, {0, 1, 10}, {0, 1, 20}, {0, 1, 30}, {0, 1, 40}}));
    EXPECT_NEAR(spline->CalculateLength(), 40.0f, 1e-3f);
    EXPECT_NEAR(spline->CalculateLength(0.25, 0.75), 20.0f, 1e-3f);
    EXPECT_DOUBLE_EQ(spline->GetPointPercent(3), 0.75);
    for (double p : {0.0, 0.1, 0.37, 0.5, 0.9, 1.0}) {
      ExpectNear(spline->EvaluatePosition(p), {0, 1, static_cast<float>(40 * p)});
      ExpectNear(spline->EvaluateDirection(p), {0, 0, 1});
    }
    EXPECT_NEAR(spline->Travel(0.0, 10.0f), 0.25, 1e-5);
    EXPECT_NEAR(spline->Travel(0.5, 5.0f), 0.625, 1e-5);
    EXPECT_NEAR(spline->Travel(0.5, 5.0f, SplineDirection::Backward), 0.375, 1e-5);
    // Walking past an end stops there and says how far it got.
    float moved = 0;
    EXPECT_DOUBLE_EQ(spline->Travel(0.75, 100.0f, SplineDirection::Forward, &moved), 1.0);
    EXPECT_NEAR(moved, 10.0f, 1e-3f);
    EXPECT_DOUBLE_EQ(spline->Travel(0.25, 100.0f, SplineDirection::Backward, &moved), 0.0);
    EXPECT_NEAR(moved, 10.0f, 1e-3f);
    EXPECT_NEAR(spline->Project({3, 7, 12}).percent, 0.3, 1e-5);
  }
}

TEST_F(SplineTest, ProjectFindsTheNearestPercentWithinTheRange) {
  // A hill: the nearest place to a point above its top is the top.
  spline->SetPoints(Points({{0, 0, 0}, {0, 0, 10}, {0, 4, 20}, {0, 0, 30}, {0, 0, 40}}));
  SplineSample top = spline->Project({0, 50, 20});
  EXPECT_NEAR(top.percent, 0.5, 1e-4);
  EXPECT_NEAR(top.position.y, 4.0f, 1e-3f);
  // Restricted to the first quarter, the answer is the range's end nearest the point.
  EXPECT_NEAR(spline->Project({0, 50, 20}, 0.0, 0.25).percent, 0.25, 1e-6);
  EXPECT_NEAR(spline->Project({0, 50, 20}, 0.75, 1.0).percent, 0.75, 1e-6);
  // Reversed ranges are the same range.
  EXPECT_NEAR(spline->Project({0, 0, 37}, 1.0, 0.6).percent,
              spline->Project({0, 0, 37}, 0.6, 1.0).percent, 1e-9);
  // Projection on the curve itself returns the same place.
  for (double p : {0.1, 0.33, 0.62, 0.95}) {
    Vector3 on = spline->EvaluatePosition(p);
    EXPECT_NEAR(spline->Project(on).percent, p, 1e-4) << p;
    EXPECT_LT(glm::distance(spline->Project(on + Vector3(3, 0, 0)).position, on), 1e-3f);
  }
}

TEST_F(SplineTest, PointsFollowTheTransformAndConvertBetweenSpaces) {
  go->transform()->SetPosition({5, 0, 100});
  spline->SetPoints(Points({{5, 0, 100}, {5, 2, 110}, {5, 2, 120}}));  // world space
  EXPECT_EQ(spline->GetPointPosition(1, Space::Self), Vector3(0, 2, 10));
  ExpectNear(spline->EvaluatePosition(1.0), {5, 2, 120});
  // The level shift moves the whole spline with its object.
  go->transform()->SetPosition({5, 0, 0});
  ExpectNear(spline->GetPointPosition(2), {5, 2, 20});
  ExpectNear(spline->EvaluatePosition(1.0), {5, 2, 20});
  EXPECT_NEAR(spline->Project({5, 2, 20}).percent, 1.0, 1e-6);
  EXPECT_NEAR(spline->Travel(0.0, spline->CalculateLength()), 1.0, 1e-6);
  // Out-of-range indices read the nearest end.
  EXPECT_EQ(spline->GetPoint(-3).position, spline->GetPoint(0).position);
  EXPECT_EQ(spline->GetPoint(99).position, spline->GetPoint(2).position);
}

// Each stage's spline starts with a world copy of the previous spline's last point, whatever
// the two objects' places: the road has no gap and no step.
TEST_F(SplineTest, NextSplineStartsExactlyAtTheLastPointOfThePrevious) {
  go->transform()->SetPosition({0, 3, 120});
  std::vector<SplinePoint> pts = Points({{0, 0, 0}, {0, 1, 10}, {0, -1, 20}});
  pts[2].normal = glm::normalize(Vector3(0, 1, 0.2f));
  spline->SetPoints(pts, Space::Self);
  GameObject* level = scene.CreateObject("Level_7");
  level->transform()->SetPosition({0, 0, 400});
  GameObject* next = scene.CreateObject("Stage1", level->transform());
  next->transform()->SetLocalPosition({0, -2, 7});
  auto* second = next->AddComponent<SplineComputer>();
  SplinePoint start = spline->GetPoint(spline->PointCount() - 1);
  std::vector<SplinePoint> laid(3, start);
  laid[1].position += Vector3(0, 0, 12);
  laid[2].position += Vector3(0, 0.5f, 22);
  second->SetPoints(laid);
  second->RebuildImmediate();
  ExpectNear(second->EvaluatePosition(0.0), spline->EvaluatePosition(1.0), 1e-4f);
  ExpectNear(second->GetPoint(0).normal, pts[2].normal, 1e-5f);
}

TEST_F(SplineTest, ChangingPointsBumpsTheVersionAndRefreshesQueries) {
  spline->SetPoints(Points({{0, 0, 0}, {0, 0, 10}}));
  uint32_t v = spline->Version();
  EXPECT_NEAR(spline->CalculateLength(), 10.0f, 1e-4f);
  spline->SetPointPosition(1, {0, 0, 30});
  EXPECT_GT(spline->Version(), v);
  EXPECT_NEAR(spline->CalculateLength(), 30.0f, 1e-4f);
  spline->RebuildImmediate();
  EXPECT_NEAR(spline->CalculateLength(), 30.0f, 1e-4f);
}

TEST_F(SplineTest, DegenerateSplinesAnswerWithoutFailing) {
  go->transform()->SetPosition({1, 2, 3});
  EXPECT_EQ(spline->PointCount(), 0);
  ExpectNear(spline->EvaluatePosition(0.5), {1, 2, 3});
  EXPECT_EQ(spline->Travel(0.3, 5.0f), 0.3);
  EXPECT_EQ(spline->CalculateLength(), 0.0f);
  spline->SetPoints(Points({{4, 4, 4}}));
  ExpectNear(spline->EvaluatePosition(0.7), {4, 4, 4});
  EXPECT_EQ(spline->Project({9, 9, 9}).percent, 0.0);
  // Two points at the same place: no division by zero, a unit direction all the same.
  spline->SetPoints(Points({{0, 0, 0}, {0, 0, 0}}));
  EXPECT_NEAR(glm::length(spline->EvaluateDirection(0.5)), 1.0f, 1e-5f);
  EXPECT_EQ(spline->Travel(0.0, 3.0f), 0.0);
}

TEST_F(SplineTest, BezierHandlesShapeTheCurve) {
  spline->interpolation = SplineComputer::Interpolation::Bezier;
  std::vector<SplinePoint> pts = Points({{0, 0, 0}, {0, 0, 30}});
  pts[0].tangent = {0, 0, -10};  // mirrored: out-handle (0, 0, 10)
  pts[1].tangent = {0, 0, -10};
  spline->SetPoints(pts);
  // Handles a third of the way along make a straight line of even speed.
  ExpectNear(spline->EvaluatePosition(0.5), {0, 0, 15});
  ExpectNear(spline->EvaluatePosition(0.25), {0, 0, 7.5f});
  // A broken point with an upward out-handle lifts the middle.
  pts[0].type = SplinePoint::Type::Broken;
  pts[0].tangent2 = {0, 8, 0};
  spline->SetPoints(pts);
  EXPECT_NEAR(spline->EvaluatePosition(0.5).y, 3.0f, 1e-4f);  // 3/8 * 8
  EXPECT_GT(spline->EvaluateDirection(0.0).y, 0.99f);
  // Free smoothness keeps the out-handle opposite the in-handle, at its own length.
  SplinePoint free;
  free.type = SplinePoint::Type::SmoothFree;
  free.tangent = {0, 0, -2};
  free.tangent2 = {5, 0, 0};
  ExpectNear(free.OutHandle(), {0, 0, 5});
}

TEST_F(SplineTest, SamplesCarryInterpolatedNormalsSizesAndColours) {
  std::vector<SplinePoint> pts = Points({{0, 0, 0}, {0, 0, 10}});
  pts[0].size = 1;
  pts[1].size = 3;
  pts[0].color = Color(0, 0, 0, 1);
  pts[1].color = Color(1, 0, 0, 1);
  pts[1].normal = glm::normalize(Vector3(1, 1, 0));
  spline->interpolation = SplineComputer::Interpolation::Linear;
  spline->SetPoints(pts);
  SplineSample s = spline->Evaluate(0.5);
  EXPECT_FLOAT_EQ(s.size, 2.0f);
  EXPECT_FLOAT_EQ(s.color.r, 0.5f);
  EXPECT_NEAR(glm::dot(s.up, s.forward), 0.0f, 1e-5f);
  EXPECT_GT(s.up.x, 0.1f);
  ExpectNear(spline->Evaluate(0.0).Right(), {1, 0, 0});
}

TEST(SplineContent, ReadsPointsAndRejectsBadOnes) {
  Scene scene;
  ContentLibrary lib(SCRAPLINE_TEST_DATA);
  nlohmann::json good = nlohmann::json::parse(R"({
    "name": "Track", "position": [0, 0, 50],
    "components": [{"type": "SplineComputer", "interpolation": "Linear", "sampleRate": 4,
      "points": [[0, 0, 0], {"position": [0, 1, 10], "type": "Broken", "size": 2,
                 "normal": [0, 2, 0], "color": "#FF0000", "tangent": [0, 0, -1],
                 "tangent2": [0, 0, 1]}]}]})");
  GameObject* go = lib.AddTemplate("templates/track.json", good).Instantiate(scene);
  ASSERT_NE(go, nullptr);
  auto* s = go->GetComponent<SplineComputer>();
  ASSERT_EQ(s->PointCount(), 2);
  EXPECT_EQ(s->interpolation, SplineComputer::Interpolation::Linear);
  EXPECT_EQ(s->GetPointPosition(1), Vector3(0, 1, 60));  // content points are local
  SplinePoint p = s->GetPoint(1, Space::Self);
  EXPECT_EQ(p.type, SplinePoint::Type::Broken);
  EXPECT_EQ(p.normal, Vector3(0, 1, 0));
  EXPECT_EQ(p.size, 2.0f);
  EXPECT_EQ(p.color, Color(1, 0, 0, 1));

  const char* bad[] = {
      R"({"type": "SplineComputer", "points": [[0, 0]]})",
      R"({"type": "SplineComputer", "points": [{"pos": [0, 0, 0]}]})",
      R"({"type": "SplineComputer", "points": [{"position": [0, 0, 0], "type": "Wobbly"}]})",
      R"({"type": "SplineComputer", "points": [{"position": [0, 0, 0], "normal": [0, 0, 0]}]})",
      R"({"type": "SplineComputer", "sampleRate": 0})",
      R"({"type": "SplineComputer", "interpolation": "Cubic"})",
  };
  int i = 0;
  for (const char* text : bad) {
    nlohmann::json t = {{"name", "Bad"}, {"components", {nlohmann::json::parse(text)}}};
    const Template& tpl = lib.AddTemplate("templates/bad" + std::to_string(i++) + ".json", t);
    EXPECT_THROW(tpl.Validate(scene), ContentError) << text;
  }
}

}  // namespace
}  // namespace scrap
