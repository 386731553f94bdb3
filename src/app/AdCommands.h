// Script commands for the local advertisement placeholder: let the showing advertisement run to
// its end, or close it with its close control.
#pragma once

#include <vector>

namespace scrap {

class Scene;

/// Registers "ad-complete" and "ad-close" in the scene; returns their ids for removal.
std::vector<int> AddAdCommands(Scene& scene);

}  // namespace scrap
