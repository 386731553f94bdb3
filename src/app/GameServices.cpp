#include "app/GameServices.h"

#include "platform/Engine.h"

namespace scrap {

void GameServices::Install(Scene&, ContentLibrary&, const std::string&) {}

}  // namespace scrap
