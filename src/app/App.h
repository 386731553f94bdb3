// The scrapline executable: flags, the chosen runner (window, offscreen or headless) and exit
// codes.
#pragma once

namespace scrap {

/// Parses the command line and runs the game; returns the process exit code.
int RunApp(int argc, char** argv);

}  // namespace scrap
