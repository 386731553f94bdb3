// Pausing on the shipped scene: game time and physics stop and resume exactly where they were,
// the pause is refused outside a drive, and going to the background pauses and saves at once
// (also when the window reports it through SDL).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/GameServices.h"
#include "e2e/RunExe.h"
#include "game/car/CarController.h"
#include "game/core/MainManager.h"
#include "game/core/StoredPrefs.h"
#include "game/ui/ButtonCustom.h"
#include "game/ui/PauseManager.h"
#include "game/ui/UIManager.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Window.h"
#include "TestSteps.h"

namespace fs = std::filesystem;
using namespace scrap;

namespace {


// A data folder whose saved car has the first engine, so a start drives off.
std::string DataWithAnEngine(const std::string& tag) {
  const std::string data = test::MakeTempDir(tag);
  Scene scene;
  ContentLibrary library(SCRAPLINE_SOURCE_CONTENT);
  GameServices::Install(scene, library, data);
  library.GetTemplate("scenes/main.json").Instantiate(scene);
  for (int i = 0; i < 5; ++i) scene.Tick(kFrame);
  Scene::CurrentScope scope(&scene);
  std::vector<int32_t> modules = StoredPrefs::GetIntArray("ModulesInserted");
  EXPECT_GT(modules.size(), 33u);
  if (modules.size() > 33) modules[33] = 3;
  StoredPrefs::SetIntArray("ModulesInserted", modules);
  EXPECT_TRUE(Settings::Save());
  return data;
}

class Game {
 public:
  explicit Game(const std::string& data, bool window = false) : library(SCRAPLINE_SOURCE_CONTENT) {
    Random::InitState(7);
    GameServices::Install(scene, library, data);
    if (window) {
      WindowOptions options;
      options.width = 108;
      options.height = 192;
      options.offscreen = true;
      options.vsync = false;
      this->window = CreateWindowRenderer(scene, options);
    }
    library.GetTemplate("scenes/main.json").Instantiate(scene);
    Ticks(30);
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) scene.Tick(kFrame);
  }
  void Action(const char* name) {
    Scene::CurrentScope scope(&scene);
    const UiActions::Action* a = UiActions::Find(name);
    ASSERT_TRUE(a) << name;
    (*a)();
  }
  PauseManager& Pause() {
    Scene::CurrentScope scope(&scene);
    return *PauseManager::Instance();
  }
  CarController& Car() {
    Scene::CurrentScope scope(&scene);
    return *MainManager::Instance()->carController.Get();
  }
  Vector3 CarPosition() { return Car().mainRB->Position(); }
  double GameTime() {
    Scene::CurrentScope scope(&scene);
    return Time::GameTimeExact();
  }
  float TimeScale() {
    Scene::CurrentScope scope(&scene);
    return Time::TimeScale();
  }
  ScreenState ScreenNow() {
    Scene::CurrentScope scope(&scene);
    return MainManager::Instance()->uiManager->Screen();
  }

  Scene scene;
  ContentLibrary library;
  std::unique_ptr<GameWindow> window;
};

class PauseManagerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { data_ = new std::string(DataWithAnEngine("pause")); }
  static void TearDownTestSuite() {
    fs::remove_all(*data_);
    delete data_;
  }
  // A copy per test, so no test sees another's saves.
  std::string Data() {
    const std::string copy = test::MakeTempDir("pause-copy");
    fs::copy(*data_, copy, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return copy;
  }
  static std::string* data_;
};
std::string* PauseManagerTest::data_ = nullptr;

TEST_F(PauseManagerTest, APauseStopsTimeAndPhysicsAndTheDriveResumesExactly) {
  const std::string a = Data(), b = Data();
  Game plain(a), paused(b);
  // The game's random stream is one per process: each game plays its stretch from the same
  // state, so the zombies on the road draw alike in both.
  for (Game* g : {&plain, &paused}) {
    Random::InitState(7);
    g->Action("LevelManager.StartLevel");
    g->Ticks(90);
    ASSERT_EQ(g->ScreenNow(), ScreenState::Play);
    ASSERT_GT(g->Car().forwardVelocity, 1.0f) << "the car is under way";
  }
  const Vector3 at = paused.CarPosition();
  const double time = paused.GameTime();
  paused.Action("PauseManager.Pause");
  ASSERT_TRUE(paused.Pause().IsPaused());
  EXPECT_EQ(paused.TimeScale(), 0.0f);
  AudioSystem* audio = paused.scene.GetSubsystem<AudioSystem>();
  EXPECT_TRUE(audio->Paused());
  paused.Ticks(120);
  EXPECT_EQ(paused.CarPosition(), at) << "physics ran while paused";
  EXPECT_EQ(paused.GameTime(), time);
  paused.Action("PauseManager.Resume");
  EXPECT_FALSE(audio->Paused());
  EXPECT_EQ(paused.TimeScale(), 1.0f);
  Random::InitState(11);
  plain.Ticks(60);
  Random::InitState(11);
  paused.Ticks(60);
  const Vector3 p = plain.CarPosition(), q = paused.CarPosition();
  EXPECT_NEAR(glm::length(p - q), 0.0f, 1e-4f) << "the paused drive went on as if never paused";
  EXPECT_EQ(plain.GameTime(), paused.GameTime());
}

TEST_F(PauseManagerTest, PauseKeepsASlowMotionScaleAndIsRefusedOutsideADrive) {
  Game g(Data());
  EXPECT_FALSE(g.Pause().Pause()) << "nothing to pause in the garage";
  EXPECT_EQ(g.TimeScale(), 1.0f);
  g.Action("LevelManager.StartLevel");
  g.Ticks(10);
  {
    Scene::CurrentScope scope(&g.scene);
    Time::SetTimeScale(0.1f);
  }
  EXPECT_TRUE(g.Pause().Pause());
  EXPECT_FALSE(g.Pause().Pause()) << "a second pause changes nothing";
  g.Pause().Resume();
  EXPECT_EQ(g.TimeScale(), 0.1f);
  // The slow-motion key does nothing behind the pause panel; it works again after the resume.
  g.Pause().Pause();
  g.scene.GetInput().QueueKeyPress(Key::Y);
  g.Ticks(3);
  EXPECT_EQ(g.TimeScale(), 0.0f) << "the game stays stopped";
  g.Pause().Resume();
  EXPECT_EQ(g.TimeScale(), 0.1f);
  g.scene.GetInput().QueueKeyPress(Key::Y);
  g.Ticks(3);
  EXPECT_EQ(g.TimeScale(), 1.0f);
  // A restart from the pause panel leaves the drive running again, in the garage.
  g.Pause().Pause();
  g.Action("PauseManager.Restart");
  g.Ticks(5);
  EXPECT_FALSE(g.Pause().IsPaused());
  EXPECT_EQ(g.ScreenNow(), ScreenState::Garage);
  EXPECT_NE(g.TimeScale(), 0.0f);
}

TEST_F(PauseManagerTest, GoingToTheBackgroundPausesADriveAndSavesAtOnce) {
  const std::string data = Data();
  Game g(data);
  g.Action("LevelManager.StartLevel");
  g.Ticks(30);
  {
    Scene::CurrentScope scope(&g.scene);
    Settings::SetInt("BackgroundProbe", 41);  // pending: a frame end would flush it
  }
  AppLifecycle::EnterBackground(g.scene);
  EXPECT_TRUE(g.Pause().IsPaused());
  {
    SettingsStore other(data);
    EXPECT_EQ(other.GetInt("BackgroundProbe"), 41) << "on disk before any further frame";
  }
  // Focus lost and then the background: one pause, the app still paused when it comes back.
  AppLifecycle::EnterBackground(g.scene);
  AppLifecycle::EnterForeground(g.scene);
  g.Ticks(10);
  EXPECT_TRUE(g.Pause().IsPaused()) << "the player resumes, not the OS";
  EXPECT_EQ(AppLifecycle::BackgroundCount(g.scene), 1);
}

TEST_F(PauseManagerTest, TheGarageGoingToTheBackgroundSavesWithoutPausing) {
  const std::string data = Data();
  Game g(data);
  {
    Scene::CurrentScope scope(&g.scene);
    Settings::SetInt("BackgroundProbe", 5);
  }
  AppLifecycle::EnterBackground(g.scene);
  EXPECT_FALSE(g.Pause().IsPaused());
  SettingsStore other(data);
  EXPECT_EQ(other.GetInt("BackgroundProbe"), 5);
}

TEST_F(PauseManagerTest, TheWindowPassesTheSystemsBackgroundEventsOn) {
  Game g(Data(), true);
  if (!g.window) GTEST_SKIP() << "no GL context";
  g.Action("LevelManager.StartLevel");
  g.Ticks(30);
  SDL_Event e{};
  e.type = SDL_APP_WILLENTERBACKGROUND;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  g.window->PumpEvents();
  EXPECT_TRUE(g.Pause().IsPaused());
  EXPECT_TRUE(AppLifecycle::InBackground(g.scene));
  e.type = SDL_APP_DIDENTERFOREGROUND;
  SDL_PushEvent(&e);
  g.window->PumpEvents();
  EXPECT_FALSE(AppLifecycle::InBackground(g.scene));
}

}  // namespace
