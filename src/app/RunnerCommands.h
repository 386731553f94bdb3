// Script commands of the runner itself: pointer input in reference coordinates or by object
// path, and screenshots of the real frame.
#pragma once

#include <vector>

namespace scrap {

class GameWindow;
class Scene;

/// Registers tap, press, move, release, drag and screenshot with the script hooks; returns
/// their ids for ScriptHooks::Remove. window may be null (headless: screenshots are skipped).
std::vector<int> AddRunnerCommands(Scene& scene, GameWindow* window);

}  // namespace scrap
