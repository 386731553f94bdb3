// Script commands for the app leaving and coming back to the screen, as the phone reports it.
#pragma once

#include <vector>

namespace scrap {

class Scene;

/// Adds "background" and "foreground"; returns the registration ids.
std::vector<int> AddLifecycleCommands(Scene& scene);

}  // namespace scrap
