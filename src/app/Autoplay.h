// The built-in player of headless runs: presses start when the car waits at its pit stop,
// restarts after the car is lost, and reports every stage end as one JSON line.
#pragma once

#include <iosfwd>

namespace scrap {

class Scene;

/// Adds the autoplay driver to the scene; it writes stage-end lines to out.
void InstallAutoplay(Scene& scene, std::ostream& out);
/// Stage ends reported so far.
int AutoplayStageEnds();

}  // namespace scrap
