/*
 * Checks how a camera brain picks one of several virtual cameras and moves its own object to that
 * camera's pose. Each scene test sets up a followed target and cameras with offsets, ticks the
 * scene by fixed steps, then compares the brain object's transform with positions worked out by
 * hand. Poses change only when frames run, so a test ticks after changing a priority, target or
 * active flag and before reading the result. Blend curves and pair lookup are also tested alone,
 * without a scene.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/VirtualCamera.h"
#include "ExpectNear.h"

using scrap::test::ExpectNear;

using namespace scrap;

namespace {

// GoogleTest builds a new fixture for every test, so cameras and blend settings never carry over
// from one test to the next.
class VirtualCameraTest : public ::testing::Test {
 protected:
  VirtualCameraTest() {
    car = scene.CreateObject("Car")->transform();
    brainObject = scene.CreateObject("MainCamera");
    brain = brainObject->AddComponent<CameraBrain>();
  }
  // Every camera follows the same car, so the offset alone decides its resting place. With the
  // default zero damping it is there after one frame, which lets tests expect exact positions.
  VirtualCamera* MakeCam(const std::string& name, int priority, Vector3 offset,
                         Vector3 damping = Vector3(0)) {
    auto* c = scene.CreateObject(name)->AddComponent<VirtualCamera>();
    c->priority = priority;
    c->follow = car;
    c->followOffset = offset;
    c->damping = damping;
    return c;
  }
  // At the default step ten frames make one second; the blend and damping numbers in the tests
  // rely on this.
  void Frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) scene.Tick(dt);
  }
  Scene scene;
  Transform* car;
  GameObject* brainObject;
  CameraBrain* brain;
};

TEST_F(VirtualCameraTest, FollowDampingLeavesOnePercentAfterTheDampingTime) {
  VirtualCamera* cam = MakeCam("Game", 10, {0, 2, -10}, {1, 1, 1});
  Frames(1);
  ExpectNear(brainObject->transform()->Position(), {0, 2, -10}, 1e-3f);  // first frame snaps
  car->SetPosition({0, 0, 100});
  Frames(10);  // 1 s of damping
  // The goal jumps from z = -10 to z = 90. Ten frames of 0.1 s use up the 1 s damping time,
  // leaving 1 of the 100 units, so z is 89.
  float z = brainObject->transform()->Position().z;
  EXPECT_NEAR(z, 90.0f - 1.0f, 0.05f) << "1% of the 100-unit jump remains";
  EXPECT_EQ(brain->ActiveCamera(), cam);
}

TEST_F(VirtualCameraTest, HighestPriorityWinsAndLatestActivationBreaksTies) {
  VirtualCamera* low = MakeCam("Build", 10, {0, 0, -5});
  VirtualCamera* high = MakeCam("Game", 20, {0, 0, -20});
  Frames(1);
  EXPECT_EQ(brain->ActiveCamera(), high);
  high->gameObject()->SetActive(false);
  Frames(1);
  EXPECT_EQ(brain->ActiveCamera(), low);
  // Same priority as Build but activated later, so it takes over although Build is still active.
  VirtualCamera* other = MakeCam("Other", 10, {0, 0, -1});
  Frames(1);
  EXPECT_EQ(brain->ActiveCamera(), other);
}

TEST_F(VirtualCameraTest, CustomBlendsPerPairAndDefaultBlend) {
  VirtualCamera* build = MakeCam("Build", 10, {0, 0, 0});
  VirtualCamera* game = MakeCam("Game", 5, {10, 0, 0});
  // With a cut as the default, any blending seen below can only come from the custom pair.
  brain->defaultBlend = {BlendStyle::Cut, 0};
  brain->customBlends.blends.push_back({"Build", "Game", {BlendStyle::Linear, 1.0f}});
  Frames(1);
  EXPECT_EQ(brain->ActiveCamera(), build);
  // Game is now the only active camera. The frame that switches already counts towards the blend,
  // so five frames give 0.5 and x is halfway between 0 and 10.
  build->gameObject()->SetActive(false);
  Frames(5);  // half of a linear one-second blend
  EXPECT_EQ(brain->ActiveCamera(), game);
  EXPECT_TRUE(brain->IsBlending());
  EXPECT_NEAR(brainObject->transform()->Position().x, 5.0f, 1e-3f);
  Frames(5);
  EXPECT_NEAR(brainObject->transform()->Position().x, 10.0f, 1e-3f);
  // Back the other way there is no custom pair: the default cut applies.
  build->gameObject()->SetActive(true);
  Frames(1);
  EXPECT_FALSE(brain->IsBlending());
  EXPECT_NEAR(brainObject->transform()->Position().x, 0.0f, 1e-3f);
}

TEST(CameraBlendTest, StylesStartAtZeroEndAtOneAndLookupIsMostSpecific) {
  for (BlendStyle s : {BlendStyle::EaseInOut, BlendStyle::EaseIn, BlendStyle::EaseOut,
                       BlendStyle::HardIn, BlendStyle::HardOut, BlendStyle::Linear}) {
    BlendDefinition b{s, 1};
    EXPECT_NEAR(b.Evaluate(0), 0.0f, 1e-6f);
    EXPECT_NEAR(b.Evaluate(1), 1.0f, 1e-6f);
    float previous = 0;
    for (float t = 0.1f; t <= 1.0f; t += 0.1f) {
      EXPECT_GE(b.Evaluate(t), previous);  // never runs backwards
      previous = b.Evaluate(t);
    }
  }
  EXPECT_NEAR((BlendDefinition{BlendStyle::EaseInOut, 1}).Evaluate(0.5f), 0.5f, 1e-6f);
  CameraBlendSettings settings;
  // Each entry has its own time, which shows the one that matched. The wildcard entry comes first
  // and also fits Game to Build, yet the exact pair must win, so list order does not decide.
  settings.blends = {{CameraBlendSettings::kAnyCamera, "Build", {BlendStyle::Linear, 3}},
                     {"Game", "Build", {BlendStyle::EaseIn, 2}},
                     {"Game", CameraBlendSettings::kAnyCamera, {BlendStyle::HardIn, 4}}};
  BlendDefinition out;
  ASSERT_TRUE(settings.Find("Game", "Build", out));
  EXPECT_FLOAT_EQ(out.time, 2);
  ASSERT_TRUE(settings.Find("Other", "Build", out));
  EXPECT_FLOAT_EQ(out.time, 3);
  ASSERT_TRUE(settings.Find("Game", "Other", out));
  EXPECT_FLOAT_EQ(out.time, 4);
  // Game appears only as a source, and no entry has wildcards on both sides, so nothing matches.
  EXPECT_FALSE(settings.Find("Other", "Game", out));
}

TEST_F(VirtualCameraTest, NoiseShakesOnlyWithGainAndStaysBounded) {
  VirtualCamera* cam = MakeCam("Game", 10, {0, 0, -10});
  auto* noise = cam->gameObject()->AddComponent<NoisePerlin>();
  noise->amplitudeGain = 0;
  Frames(3);
  ExpectNear(brainObject->transform()->Position(), {0, 0, -10}, 1e-5f);
  noise->amplitudeGain = 4;
  float maxOffset = 0, sum = 0;
  for (int i = 0; i < 50; ++i) {
    Frames(1, 0.05f);
    // The car stands still, so any distance from the resting pose is noise.
    float off = glm::length(brainObject->transform()->Position() - Vector3(0, 0, -10));
    maxOffset = std::max(maxOffset, off);
    sum += off;
  }
  EXPECT_GT(sum, 0.0f);
  // Amplitude 0.1 per axis at gain 1, x and y: at most gain × 0.1 × sqrt(2), with slack.
  EXPECT_LE(maxOffset, 4 * 0.1f * 1.5f);
  ExpectNear(cam->transform()->Position(), {0, 0, -10}, 1e-5f);  // the camera itself stays
}

TEST_F(VirtualCameraTest, WarpMovesWithTheTargetAndHandOverStartsFromTheOldPose) {
  VirtualCamera* cam = MakeCam("Build", 10, {0, 0, -10}, {2, 2, 2});
  Frames(1);
  car->SetPosition({0, 0, -500});
  // The car is moved first, then the camera is told. Without the call, the 2 s damping would leave
  // the camera far behind after a single 0.1 s frame.
  cam->OnTargetObjectWarped(car, {0, 0, -500});
  Frames(1);
  ExpectNear(brainObject->transform()->Position(), {0, 0, -510}, 1e-3f);

  VirtualCamera* game = MakeCam("Game", 5, {0, 5, 0}, {1, 1, 1});
  game->transform()->SetRotation(math::Euler(0, 90, 0));
  // No frame runs before the check, so the call itself must place the camera at the other one's
  // pose.
  cam->OnTransitionFromCamera(game, {0, 1, 0}, 0.0f);
  ExpectNear(cam->transform()->Position(), game->State().position, 1e-3f);
}

TEST_F(VirtualCameraTest, BlendsReadFromContent) {
  ContentLibrary library(SCRAPLINE_TEST_DATA);
  const Template& t = library.AddTemplate("templates/brain.json", nlohmann::json::parse(R"({
    "components": [{"type": "CameraBrain", "defaultBlend": {"style": "Linear", "time": 0.5},
                    "customBlends": [{"from": "Game", "to": "Build", "style": "EaseInOut", "time": 2}]}]
  })"));
  GameObject* go = t.Instantiate(scene);
  ASSERT_NE(go, nullptr);
  auto* b = go->GetComponent<CameraBrain>();
  EXPECT_EQ(b->defaultBlend.style, BlendStyle::Linear);
  ASSERT_EQ(b->customBlends.blends.size(), 1u);
  EXPECT_FLOAT_EQ(b->customBlends.blends[0].blend.time, 2);
  // Adding the template accepts the unknown style; the error is expected only from Validate.
  const Template& bad = library.AddTemplate(
      "templates/bad.json",
      nlohmann::json::parse(
          R"({"components": [{"type": "CameraBrain", "defaultBlend": {"style": "Wobble"}}]})"));
  EXPECT_THROW(bad.Validate(scene), ContentError);
}

}  // namespace
