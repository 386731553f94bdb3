/*
 * Checks the sky from a level's material to the one being rendered: PrepareSkybox makes a working
 * copy, ChangeSkybox blends that copy towards another level's colours as the scene ticks, and
 * AssignColorPattern gives a generated level its look. The last test covers GradientSkybox, which
 * animates the colours of its own material. Time passes only through scene.Tick, so each blend
 * position follows from the number of frames.
 */
#include <gtest/gtest.h>

#include "game/core/GradientSkybox.h"
#include "game/core/LevelController.h"
#include "game/core/LevelManager.h"
#include "game/core/MainManager.h"
#include "game/track/ProceduralManager.h"
#include "platform/Engine.h"
#include "platform/Render.h"

using namespace scrap;

namespace {

// The sharpness is a property no blend should touch; the tests read it back to show that it was
// copied and then left alone.
std::shared_ptr<Material> Sky(Color two, Color three) {
  auto m = std::make_shared<Material>();
  m->name = "Sky";
  m->SetColor("_SkyColor2", two);
  m->SetColor("_SkyColor3", three);
  m->SetFloat("_HorizonSharpness", 3.0f);
  return m;
}

// A level manager with two hand-made levels below it and a procedural manager for patterns.
class SkyTest : public ::testing::Test {
 protected:
  // The tree is built staged and activated once complete, so the level manager finds both levels
  // below it. Level 1 gets 0.1 in its two sky colours and level 2 gets 0.2, which makes a blend's
  // progress readable from one channel.
  SkyTest() {
    GameObject* root = scene.CreateStaged("Root");
    root->AddComponent<MainManager>();
    procedural = root->AddComponent<ProceduralManager>();
    GameObject* levelsObject = scene.CreateStaged("Levels", root->transform());
    for (int i = 1; i <= 2; ++i) {
      auto* l = scene.CreateStaged("Level_" + std::to_string(i), levelsObject->transform())
                    ->AddComponent<LevelController>();
      l->skybox = Sky({0.1f * i, 0, 0, 1}, {0, 0.1f * i, 0, 1});
      l->fogColor = {0.2f * i, 0.2f, 0.2f, 1};
    }
    levels = levelsObject->AddComponent<LevelManager>();
    scene.Activate(root);
    levels->currentLevel = 1;
  }
  // The list index is the level number, so slot 0 is neither of the two levels built here.
  LevelController* Level(int n) { return levels->levelList[static_cast<size_t>(n)].Get(); }
  Scene scene;
  LevelManager* levels;
  ProceduralManager* procedural;
};

TEST_F(SkyTest, PrepareMakesAWorkingCopyTheScenesSky) {
  levels->PrepareSkybox();
  ASSERT_NE(levels->newSky, nullptr);
  // The copy must be a separate material: a change writes its colours into newSky and would
  // otherwise alter the level's own sky.
  EXPECT_NE(levels->newSky.get(), Level(1)->skybox.get());
  EXPECT_EQ(levels->newSky->name, "Mat_LerpingSky");
  EXPECT_FLOAT_EQ(levels->newSky->GetFloat("_HorizonSharpness"), 3.0f);
  EXPECT_EQ(RenderSettings::Skybox(), levels->newSky);
  EXPECT_EQ(RenderSettings::FogColor(), Level(1)->fogColor);
}

TEST_F(SkyTest, ChangeSetsFogAtOnceAndBlendsTheTwoColoursOverTheChangeTime) {
  levels->PrepareSkybox();
  levels->ChangeSkybox(Level(1)->skybox, Level(2)->skybox, Level(2)->fogColor);
  EXPECT_EQ(RenderSettings::FogColor(), Level(2)->fogColor);
  // Halfway through, 0.1 has moved to 0.1 + 0.5 * (0.2 - 0.1) = 0.15.
  for (int i = 0; i < 60; ++i) scene.Tick(1.0f / 60.0f);  // one of the two seconds
  EXPECT_NEAR(levels->newSky->GetColor("_SkyColor2").r, 0.15f, 0.01f);
  EXPECT_NEAR(levels->newSky->GetColor("_SkyColor3").g, 0.15f, 0.01f);
  // 130 frames in all, about 2.17 seconds, so rounding in the frame time cannot leave the blend
  // just short of its end.
  for (int i = 0; i < 70; ++i) scene.Tick(1.0f / 60.0f);
  EXPECT_GE(levels->lerper, 1.0f);
  EXPECT_NEAR(levels->newSky->GetColor("_SkyColor2").r, 0.2f, 0.01f);
  EXPECT_FLOAT_EQ(levels->newSky->GetFloat("_HorizonSharpness"), 3.0f) << "other properties stay";
}

TEST_F(SkyTest, PatternNeverRepeatsThePreviousFogUnlessItIsTheOnlyOne) {
  Random::InitState(11);
  const Color previous = Level(2)->fogColor;  // the level before the new one
  // The first pattern has the previous level's fog, so only the second is acceptable. An even pick
  // that ignored this rule would pass all 20 rounds about once in a million.
  procedural->colorPatterns = {{Sky({1, 0, 0, 1}, {1, 0, 0, 1}), previous},
                               {Sky({0, 1, 0, 1}, {0, 1, 0, 1}), {0.9f, 0.9f, 0.9f, 1}}};
  GameObject* fresh = scene.CreateObject("Level_3", levels->transform());
  auto* generated = fresh->AddComponent<LevelController>();
  // Appended right after level 2, whose fog is the one to avoid.
  levels->levelList.emplace_back(generated);
  for (int i = 0; i < 20; ++i) {
    levels->AssignColorPattern(*generated);
    EXPECT_EQ(generated->fogColor, (Color{0.9f, 0.9f, 0.9f, 1}));
  }
  // Keeps just the pattern with the repeated fog; the search must still end.
  procedural->colorPatterns.resize(1);
  levels->AssignColorPattern(*generated);
  EXPECT_EQ(generated->fogColor, previous) << "gives up and takes the only pattern";
}

TEST(GradientSkyboxTest, OnlyTheTopColourMovesWithoutTopAndBottom) {
  Scene scene;
  auto* sky = scene.CreateObject("Space")->AddComponent<GradientSkybox>();
  sky->spaceMaterial = std::make_shared<Material>();
  sky->spaceMaterial->SetColor("_Color1", {0.1f, 0.2f, 0.3f, 1});
  sky->spaceMaterial->SetColor("_Color2", {0.5f, 0.5f, 0.5f, 1});
  sky->topDuration = 1.0f;
  sky->topColorAnimationCurve = AnimationCurve{{0, 0, 1, 1}, {1, 1, 1, 1}};
  // Half of the one-second duration: far enough for the top colour, _Color2, to have left its
  // start, while the bottom one, _Color1, must not have moved.
  for (int i = 0; i < 30; ++i) scene.Tick(1.0f / 60.0f);
  EXPECT_NE(sky->spaceMaterial->GetColor("_Color2"), (Color{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(sky->spaceMaterial->GetColor("_Color1"), (Color{0.1f, 0.2f, 0.3f, 1}));
  sky->topAndBottom = true;
  sky->bottomDuration = 1.0f;
  sky->bottomColorAnimationCurve = sky->topColorAnimationCurve;
  for (int i = 0; i < 30; ++i) scene.Tick(1.0f / 60.0f);
  EXPECT_NE(sky->spaceMaterial->GetColor("_Color1"), (Color{0.1f, 0.2f, 0.3f, 1}));
}

}  // namespace
