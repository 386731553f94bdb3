/*
 * Starts a drive from a key press or a direct call to Launch, which acts on the registered car and
 * camera and then switches the scene objects.
 */
#include "game/combat/TestGO.h"

#include <optional>
#include <string>

#include "game/car/CameraManager.h"
#include "game/car/CarController.h"
#include "game/core/MainManager.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(TestGO);

void TestGO::Load(ContentReader& r) {
  r.Read("turnOff", turnOff);
  r.Read("turnOn", turnOn);
  r.Read("levitateFX", levitateFX);
  std::string key;
  if (r.Read("launchKey", key)) {
    const std::optional<Key> k = KeyFromName(key);
    // Fail has to end the load here, since k is dereferenced next.
    if (!k) r.Fail("launchKey: unknown key \"" + key + "\"");
    launchKey = *k;
  }
}

void TestGO::Update() {
  if (launchKey != Key::None && Input::GetKeyDown(launchKey)) Launch();
}

void TestGO::Launch() {
  // Each step checks its own object, so a missing car or camera does not hold back the rest.
  if (CarController* car = MainManager::Find(&MainManager::carController)) car->UndockAndGo();
  if (CameraManager* cams = MainManager::Find(&MainManager::camManager)) cams->SwitchToGameCam();
  for (const Ref<GameObject>& ref : turnOff) {
    if (GameObject* go = ref.Get()) go->SetActive(false);
  }
  if (GameObject* go = turnOn.Get()) go->SetActive(true);
  if (ParticleSystem* fx = levitateFX.Get()) fx->Stop();
}

}  // namespace scrap
