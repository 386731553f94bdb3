#include "app/GameServices.h"

#include <nlohmann/json.hpp>

#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Nav.h"
#include "platform/Physics.h"
#include "platform/Pool.h"
#include "platform/Render.h"
#include "platform/Tween.h"
#include "platform/UI.h"
#include "platform/VirtualCamera.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/sdk/LocalPublisherSdk.h"
#include "platform/tween/TweenManager.h"

namespace scrap {

namespace {
constexpr const char* kPhysicsSettings = "physics.json";
constexpr const char* kSoundTable = "audio/sounds.json";
}  // namespace

void GameServices::Install(Scene& scene, ContentLibrary& library, const std::string& dataDir) {
  // Every service is added before the first frame: adding one from inside a frame hook would
  // only take effect from the next phase.
  Scene::CurrentScope scope(&scene);  // the physics settings and layer names are the scene's
  scene.AddSubsystem<SettingsStore>(dataDir);
  LocalPublisherSdk::Instance().SetAnalyticsFile(dataDir + "/analytics.jsonl");
  Physics::LoadSettings(library.GetData(kPhysicsSettings), kPhysicsSettings);
  PhysicsWorld::For(&scene);
  RenderWorld::Of(&scene);
  CanvasSystem::Install(scene);
  if (!scene.GetSubsystem<TweenManager>()) scene.AddSubsystem<TweenManager>(scene);
  if (!scene.GetSubsystem<PoolManager>()) scene.AddSubsystem<PoolManager>(scene);
  if (!scene.GetSubsystem<VirtualCameraSystem>()) scene.AddSubsystem<VirtualCameraSystem>();
  NavWorld::Get(scene);
  // Audio mixes and counts on every run; only the app opens a device or records.
  AudioSystem* audio = scene.AddSubsystem<AudioSystem>();
  audio->LoadTable(library.GetData(kSoundTable), kSoundTable, library.Root());
  ScriptHooks::AddDump("audio", [audio] { return audio->DumpAndReset(); });
}

}  // namespace scrap
