/*
 * Sends simulated touches and frames to the camera manager and checks the fading of shakes, the
 * turning of the build view by swipes, and the blend picked on a switch. The fixture builds a
 * small scene around one manager, and the tests act on it through cams and read the results from
 * the noise, the pivot's angle or the brain. Input is queued with Pointer and followed by Frame
 * before its effect is read.
 */
#include <gtest/gtest.h>

#include "../../platform/ui/UiFixture.h"
#include "game/car/CameraManager.h"
#include "game/core/MainManager.h"
#include "platform/Tween.h"

using namespace scrap;

namespace {

// A registry, a build camera under a pivot, a game camera with noise, and one UI button.
class CameraManagerTest : public test::UiFixture {
 protected:
  // Cameras and angle limits are assigned while the objects are still staged, so the manager
  // already has them when Activate runs. The game camera starts inactive, which leaves the build
  // view as the current one.
  CameraManagerTest() {
    GameObject* root = scene.CreateStaged("Cameras");
    root->AddComponent<MainManager>();
    cams = root->AddComponent<CameraManager>();
    GameObject* pivot = scene.CreateStaged("Pivot", root->transform());
    GameObject* build = scene.CreateStaged("BuildCam", pivot->transform());
    build->transform()->SetLocalPosition({10, 3, 0});
    cams->buildCam = build->AddComponent<VirtualCamera>();
    GameObject* game = scene.CreateStaged("GameCam", root->transform());
    cams->gameCam = game->AddComponent<VirtualCamera>();
    noise = game->AddComponent<NoisePerlin>();
    game->SetActive(false);
    cams->degreeMin = -40;
    cams->degreeMax = 40;
    scene.Activate(root);
    GameObject* canvas = MakeCanvas("Canvas");
    MakeImage("Button", canvas, 200, Vector2(0, -800));  // near the bottom of the screen
  }
  // Angles above 180 become negative, so 320 reads as -40 and can be compared directly with
  // degreeMin.
  float Yaw() {
    float y = cams->buildCam->transform()->Parent()->EulerAngles().y;
    return y > 180 ? y - 360 : y;
  }
  // Each move is measured from the starting point: dx 20 over 5 frames ends 100 to the right. The
  // release repeats the last position and so adds no movement; with release false the pointer
  // stays down.
  void Swipe(Vector2 from, float dx, int frames, bool release = true) {
    Pointer(PointerPhase::Down, from);
    Frame();
    for (int i = 1; i <= frames; ++i) {
      Pointer(PointerPhase::Move, from + Vector2(dx * static_cast<float>(i), 0));
      Frame();
    }
    if (release) {
      Pointer(PointerPhase::Up, from + Vector2(dx * static_cast<float>(frames), 0));
      Frame();
    }
  }
  CameraManager* cams;
  NoisePerlin* noise;
};

TEST_F(CameraManagerTest, ShakesAreIgnoredBeforeTheFirstStartThenFadeLinearly) {
  noise->amplitudeGain = 0;
  CameraShaker::Shake(4, 0.4f);
  Frame();
  EXPECT_FLOAT_EQ(noise->amplitudeGain, 0.0f) << "no level has started";
  cams->SwitchToGameCam();
  CameraShaker::Shake(4, 0.4f);
  for (int i = 0; i < 12; ++i) Frame();  // 0.2 s
  // Half of the 0.4 s has passed, which leaves 4 * (1 - 0.2 / 0.4) = 2.
  EXPECT_NEAR(noise->amplitudeGain, 2.0f, 0.01f);
  CameraShaker::Shake(1, 0.35f);  // a new shake replaces the running one
  EXPECT_FLOAT_EQ(noise->amplitudeGain, 1.0f);
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_FLOAT_EQ(noise->amplitudeGain, 0.0f);
}

TEST_F(CameraManagerTest, SwipeTurnsThePivotUnlessItStartsOnTheUi) {
  Swipe({540, 100}, 20, 5);  // on the button
  EXPECT_NEAR(Yaw(), 0.0f, 1e-3f);
  Swipe({540, 1500}, 20, 5);
  EXPECT_LT(Yaw(), 0.0f) << "a swipe to the right turns the view the other way";
  EXPECT_TRUE(Tweens::IsTweening(cams->buildCam->transform()->Parent())) << "glides on";
  for (int i = 0; i < 70; ++i) Frame();
  EXPECT_NEAR(Yaw(), -40.0f, 0.01f) << "clamped to the limit";
}

TEST_F(CameraManagerTest, ReleaseWithoutMovementStopsAtOnceAndANewSwipeCatchesTheGlide) {
  Pointer(PointerPhase::Down, {540, 1500});
  Frame();
  Pointer(PointerPhase::Move, {560, 1500});
  Frame();
  Frame();  // no movement in the last frame
  Pointer(PointerPhase::Up, {560, 1500});
  Frame();
  const float stopped = Yaw();
  EXPECT_FALSE(Tweens::IsTweening(cams->buildCam->transform()->Parent()));
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_FLOAT_EQ(Yaw(), stopped);

  // The wider limit leaves room below -40, so the clamp does not end the glide early.
  cams->degreeMin = -80;
  Swipe({540, 1500}, 4, 2);  // a small flick glides on
  for (int i = 0; i < 10; ++i) Frame();
  const float mid = Yaw();
  Swipe({540, 1500}, 0, 1, false);  // touch again during the glide
  EXPECT_FALSE(Tweens::IsTweening(cams->buildCam->transform()->Parent()));
  // The stored angle must match the pivot where the glide was caught, or the next movement would
  // start with a jump.
  EXPECT_NEAR(cams->RotY, Yaw(), 1e-3f);
  EXPECT_LE(Yaw(), mid);
}

TEST_F(CameraManagerTest, SwitchingCamerasUsesTheBlendForThatReturn) {
  auto* brainObject = scene.CreateObject("Main");
  cams->brain = brainObject->AddComponent<CameraBrain>();
  cams->playBlending.blends = {{"GameCam", "BuildCam", {BlendStyle::Linear, 1.0f}}};
  cams->finishBlending.blends = {{"GameCam", "BuildCam", {BlendStyle::EaseInOut, 3.0f}}};
  cams->SwitchToGameCam();
  EXPECT_TRUE(cams->gameCam->gameObject()->ActiveSelf());
  EXPECT_FALSE(cams->buildCam->gameObject()->ActiveSelf());
  // The argument selects the blend list: true installs finishBlending (3 s), false installs
  // playBlending (1 s). Both lists name the same camera pair, so the time tells them apart.
  cams->SwitchToBuildCam(true);
  EXPECT_FLOAT_EQ(cams->brain->customBlends.blends[0].blend.time, 3.0f);
  cams->SwitchToGameCam();
  cams->SwitchToBuildCam(false);
  EXPECT_FLOAT_EQ(cams->brain->customBlends.blends[0].blend.time, 1.0f);
  EXPECT_TRUE(cams->buildCam->gameObject()->ActiveSelf());
}

}  // namespace
