// The sound and vibration choices: kept across a restart of the game, applied to the mixer at
// start, and stored values that are out of range or of another type read as the defaults.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/GameServices.h"
#include "e2e/RunExe.h"
#include "game/core/SoundSettings.h"
#include "game/ui/ButtonCustom.h"
#include "game/ui/SettingsPanel.h"
#include "platform/Audio.h"
#include "platform/Engine.h"

namespace fs = std::filesystem;
using namespace scrap;

namespace {

// Looks up and runs the named actions in list order with the given scene current, since each scene
// keeps its own action table. A missing name ends only this helper: the rest of the list is
// skipped, but the calling test goes on.
void RunActions(Scene& scene, std::initializer_list<const char*> names) {
  Scene::CurrentScope scope(&scene);
  for (const char* n : names) {
    const UiActions::Action* a = UiActions::Find(n);
    ASSERT_TRUE(a) << n;
    (*a)();
  }
}

TEST(SoundSettingsTest, ChoicesMadeInThePanelHoldAfterARestart) {
  const std::string data = test::MakeTempDir("sound-settings");
  {
    Scene scene;
    ContentLibrary library(SCRAPLINE_SOURCE_CONTENT);
    GameServices::Install(scene, library, data);
    library.GetTemplate("scenes/main.json").Instantiate(scene);
    scene.Tick(1.0f / 60.0f);
    // The data folder is new, so the music starts at its default volume; two steps of a tenth down
    // must give the 0.4 expected after the restart, which holds for a default of 0.6.
    RunActions(scene,
               {"SettingsPanel.Show", "SettingsPanel.ToggleEffects", "SettingsPanel.MusicDown",
                "SettingsPanel.MusicDown", "SettingsPanel.ToggleVibration", "SettingsPanel.Hide"});
    scene.Tick(1.0f / 60.0f);
    EXPECT_FALSE(scene.GetSubsystem<AudioSystem>()->EffectsOn()) << "applied at once";
  }
  // The vibration switch is not tied to a scene and outlives the first one. Turning it on here
  // means that finding it off later proves the second start applied the stored choice; the old
  // value is put back at the end for other tests.
  const bool vibrationBefore = Haptics::Enabled();
  Haptics::SetEnabled(true);
  {
    // A new scene on the same data folder stands for the restart: only what was stored there can
    // carry over.
    Scene scene;
    ContentLibrary library(SCRAPLINE_SOURCE_CONTENT);
    GameServices::Install(scene, library, data);
    library.GetTemplate("scenes/main.json").Instantiate(scene);
    scene.Tick(1.0f / 60.0f);
    Scene::CurrentScope scope(&scene);
    const SoundSettings& s = SettingsPanel::Instance()->Current();
    EXPECT_FALSE(s.effectsOn);
    EXPECT_FLOAT_EQ(s.musicVolume, 0.4f);
    EXPECT_TRUE(s.musicOn);
    EXPECT_FALSE(s.vibrationOn);
    EXPECT_FALSE(scene.GetSubsystem<AudioSystem>()->EffectsOn());
    EXPECT_FALSE(Haptics::Enabled());
    EXPECT_FALSE(Audio::Play("ui_tap")) << "effects stay off after the restart";
  }
  Haptics::SetEnabled(vibrationBefore);
  fs::remove_all(data);
}

TEST(SoundSettingsTest, StoredValuesOutOfRangeOrOfAnotherTypeReadAsDefaults) {
  Scene scene;
  scene.AddSubsystem<SettingsStore>();
  Scene::CurrentScope scope(&scene);
  const SoundSettings defaults;
  Settings::SetFloat("SfxVolume", 7.0f);
  Settings::SetString("MusicVolume", "loud");
  // The one valid value among the four, showing that a bad entry does not reset its neighbours.
  Settings::SetInt("SfxOn", 0);
  Settings::SetFloat("MusicOn", 0.0f);
  const SoundSettings s = SoundSettings::Load();
  EXPECT_EQ(s.effectsVolume, defaults.effectsVolume);
  EXPECT_EQ(s.musicVolume, defaults.musicVolume);
  EXPECT_FALSE(s.effectsOn);
  // This tells the cases apart only while the default is on, because a 0.0 taken as a flag would
  // read as off.
  EXPECT_EQ(s.musicOn, defaults.musicOn) << "a flag stored as a float is not a flag";
}

TEST(SoundSettingsTest, VolumeStepsStayOnTenthsWithinRange) {
  struct Case {
    float from;
    int direction;
    float to;
  };
  // The ends hold at 0 and 1, and a volume between tenths lands on one: 0.35 down gives 0.3, not
  // 0.25, and 0.04 up gives 0.1, not 0.14.
  for (Case c : {Case{0.8f, 1, 0.9f}, Case{1.0f, 1, 1.0f}, Case{0.0f, -1, 0.0f},
                 Case{0.1f, -1, 0.0f}, Case{0.35f, -1, 0.3f}, Case{0.04f, 1, 0.1f}}) {
    EXPECT_FLOAT_EQ(SoundSettings::Step(c.from, c.direction), c.to) << c.from << " " << c.direction;
  }
}

}  // namespace
