#include "app/GameServices.h"

#include "platform/Engine.h"
#include "platform/Pool.h"

namespace scrap {

void GameServices::Install(Scene& scene, ContentLibrary&, const std::string& dataDir) {
  scene.AddSubsystem<SettingsStore>(dataDir);
}

}  // namespace scrap
