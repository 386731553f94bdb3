// The built-in player of headless runs: presses start when the car waits at its pit stop,
// restarts after the car is lost, and reports every stage end as one JSON line.
#pragma once

#include <iosfwd>

namespace scrap {

class Scene;
class GameWindow;

/// Adds the autoplay driver to the scene; it writes stage-end lines to out. Without
/// buyUpgrades it buys only the upgrade the tutorial's lesson shows. With a window, each line
/// also gives what its renderer holds in the driver ("gpu").
void InstallAutoplay(Scene& scene, std::ostream& out, bool buyUpgrades = true,
                     const GameWindow* window = nullptr);
/// Stage ends reported so far.
int AutoplayStageEnds();

}  // namespace scrap
