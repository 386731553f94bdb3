/*
 * Checks cubic curve evaluation against hand-worked values, then the reading of curves from JSON.
 * The first tests build AnimationCurve objects directly and cover blending, clamping at the ends
 * and the sorting of keys. The CurveContent tests go through a ContentReader instead, so they also
 * pin down the accepted key forms and the place an error reports.
 */
#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "platform/Engine.h"

namespace scrap {
namespace {

TEST(AnimationCurve, HermiteSegmentsAgainstHandValues) {
  // Flat tangents: the smoothstep between the keys.
  AnimationCurve ease{{0, 0, 0, 0}, {2, 10, 0, 0}};
  // At s = 0.5 the weight of the right key is 3 * 0.25 - 2 * 0.125 = 0.5, half of 10.
  EXPECT_FLOAT_EQ(ease.Evaluate(1.0f), 5.0f);
  EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 10.0f * (3 * 0.0625f - 2 * 0.015625f));  // s = 0.25
  // Tangents equal to the chord slope give the straight line.
  AnimationCurve line = AnimationCurve::Linear(1, 2, 5, 10);
  // The chord slope is (10 - 2) / (5 - 1) = 2, which gives the expected 2 + 2 * (t - 1).
  for (float t : {1.0f, 2.0f, 3.5f, 5.0f}) EXPECT_NEAR(line.Evaluate(t), 2 + 2 * (t - 1), 1e-5f);
  // A slope leaving the first key: h10 * dt * m0 at s = 0.5 is 0.125 * 1 * 4.
  AnimationCurve bump{{0, 0, 0, 4}, {1, 0, 0, 0}};
  EXPECT_FLOAT_EQ(bump.Evaluate(0.5f), 0.5f);
}

TEST(AnimationCurve, ClampsBeyondTheEndsAndHandlesDegenerateCurves) {
  AnimationCurve c{{1, 3, 0, 1}, {4, 7, 1, 0}};
  // The outer tangents are 1, so a curve that extrapolated would not return exactly 3 and 7 here.
  EXPECT_EQ(c.Evaluate(-100.0f), 3.0f);
  EXPECT_EQ(c.Evaluate(1.0f), 3.0f);
  EXPECT_EQ(c.Evaluate(4.0f), 7.0f);
  EXPECT_EQ(c.Evaluate(1e9f), 7.0f);
  // NaN compares false with everything, so it passes ordinary range checks; the curve must still
  // answer with its first value.
  EXPECT_EQ(c.Evaluate(std::numeric_limits<float>::quiet_NaN()), 3.0f);
  EXPECT_EQ(AnimationCurve().Evaluate(3.0f), 0.0f);
  EXPECT_EQ(AnimationCurve::Constant(2.5f).Evaluate(-7.0f), 2.5f);
  // An infinite tangent makes a step that holds the left value.
  float inf = std::numeric_limits<float>::infinity();
  AnimationCurve step{{0, 1, 0, inf}, {1, 5, 0, 0}};
  EXPECT_EQ(step.Evaluate(0.99f), 1.0f);
  EXPECT_EQ(step.Evaluate(1.0f), 5.0f);
}

TEST(AnimationCurve, KeysStaySortedByTime) {
  AnimationCurve c{{3, 30, 0, 0}, {1, 10, 0, 0}};
  EXPECT_EQ(c.Keys()[0].time, 1.0f);
  // AddKey returns the index after sorting: time 2 lands between 1 and 3, and time 5 goes last.
  EXPECT_EQ(c.AddKey(2, 20), 1);
  EXPECT_EQ(c.AddKey(5, 50), 3);
  EXPECT_EQ(c.Evaluate(2.0f), 20.0f);
  c.RemoveKey(1);
  c.RemoveKey(99);  // out of range: ignored
  EXPECT_EQ(c.Length(), 3);
}

// Wraps the given value as the field "curve" and reads it at "components/0", so an error's place
// is "components/0/curve".
class CurveContent : public ::testing::Test {
 protected:
  AnimationCurve Parse(const nlohmann::json& fields) {
    BuildContext ctx;
    ctx.file = "test.json";
    nlohmann::json holder = {{"curve", fields}};
    ContentReader r(ctx, holder, "components/0");
    AnimationCurve c;
    r.Require("curve", c);
    return c;
  }
};

TEST_F(CurveContent, ReadsKeysInEveryForm) {
  // Array keys hold time and value, optionally followed by both tangents. The object key at time 0
  // is written second but sorts to the front.
  AnimationCurve c = Parse(nlohmann::json::parse(
      R"({"keys": [[2, 20], {"time": 0, "value": 0, "outTangent": 10}, [4, 0, "inf", 0]]})"));
  ASSERT_EQ(c.Length(), 3);
  EXPECT_EQ(c.Keys()[0].time, 0.0f);
  EXPECT_EQ(c.Keys()[0].outTangent, 10.0f);
  EXPECT_EQ(c.Keys()[1].inTangent, 0.0f);  // flat by default
  EXPECT_TRUE(std::isinf(c.Keys()[2].inTangent));
  EXPECT_EQ(Parse(7.5).Evaluate(100.0f), 7.5f);

  AnimationCurve linear =
      Parse(nlohmann::json::parse(R"({"keys": [[1, 5], [3, 9], [4, 9]], "tangents": "linear"})"));
  // The slope from (1, 5) to (3, 9) is 2, giving 7 halfway. The next segment is flat, so the key
  // at 3 needs different tangents on its two sides.
  EXPECT_NEAR(linear.Evaluate(2.0f), 7.0f, 1e-5f);
  EXPECT_NEAR(linear.Evaluate(3.5f), 9.0f, 1e-5f);
  AnimationCurve smooth =
      Parse(nlohmann::json::parse(R"({"keys": [[0, 0], [1, 1], [2, 2]], "tangents": "smooth"})"));
  // The tolerance leaves the end tangents open: a flat one at the last key would give 1.5 + 0.125
  // * 1 = 1.625.
  EXPECT_NEAR(smooth.Evaluate(1.5f), 1.5f, 0.2f);
  EXPECT_EQ(smooth.Keys()[1].inTangent, 1.0f);
}

TEST_F(CurveContent, ListsOfCurvesReadOnePerEntry) {
  BuildContext ctx;
  ctx.file = "test.json";
  nlohmann::json holder = nlohmann::json::parse(
      R"({"maxSpawnPoints": [{"keys": [[1, 2], [10, 6]], "tangents": "linear"}, 3]})");
  ContentReader r(ctx, holder, "components/0");
  std::vector<AnimationCurve> curves;
  r.Require("maxSpawnPoints", curves);
  ASSERT_EQ(curves.size(), 2u);
  // Level 5.5 is halfway from 1 to 10, so the value is halfway from 2 to 6.
  EXPECT_NEAR(curves[0].Evaluate(5.5f), 4.0f, 1e-5f);
  EXPECT_EQ(curves[0].Evaluate(40.0f), 6.0f);  // levels past the table keep its last value
  EXPECT_EQ(curves[1].Evaluate(40.0f), 3.0f);
}

TEST_F(CurveContent, BadCurvesNameTheField) {
  const char* bad[] = {
      R"("fast")",
      R"({"keys": 3})",
      R"({"keys": [[1]]})",
      R"({"keys": [[1, "x"]]})",
      R"({"keys": [[0, 1, 0]]})",
      R"({"keys": [[0, 1]], "wrap": "loop"})",
      R"({"keys": [[0, 1]], "tangents": "bendy"})",
      R"({"keys": [{"time": 1}]})",
      R"({"keys": [{"time": 1, "value": 2, "speed": 3}]})",
  };
  for (const char* text : bad) {
    try {
      Parse(nlohmann::json::parse(text));
      ADD_FAILURE() << "accepted " << text;
    } catch (const ContentError& e) {
      // The reported place is the curve field, even when the fault lies inside a single key.
      EXPECT_EQ(e.File(), "test.json") << text;
      EXPECT_EQ(e.Where(), "components/0/curve") << text;
    }
  }
}

}  // namespace
}  // namespace scrap
