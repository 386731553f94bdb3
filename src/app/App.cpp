/*
 * Runs the whole program from command line to exit code: settle the options, data folder, log,
 * seed and content folder, build the scene, then tick it until something ends the run. Problems
 * found on the way print to stderr and return early, with 2 for a bad command line or script and 1
 * for a folder, window, content or recording that fails. The loop has two forms: headless ticks a
 * fixed step with no waiting, while a windowed run pumps events, ticks measured time, presents and
 * paces itself. A signal handler shares one flag with the loop, which reads it between frames.
 */
#include "app/App.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "app/AdCommands.h"
#include "app/Autoplay.h"
#include "app/GameServices.h"
#include "app/LifecycleCommands.h"
#include "app/Options.h"
#include "app/RunnerCommands.h"
#include "app/ScriptRunner.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/UI.h"
#include "platform/Window.h"
#include "platform/engine/HeapTuning.h"
#include "platform/sdk/LocalPublisherSdk.h"

namespace scrap {

namespace {
// A handler may safely write little more than this type, so it just raises the flag; the loop then
// leaves at the next frame boundary and the normal shutdown still runs.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) {
  g_stop = 1;
}

// Fixed, so 60 ticks make one simulated second however fast the machine runs them.
constexpr float kHeadlessFrame = 1.0f / 60.0f;
constexpr const char* kMainScene = "main";

// Sleeps what is left of the frame at the target rate (vsync may already have waited).
void PaceFrame(std::chrono::steady_clock::time_point frameStart, int fps) {
  // Zero or less means no cap, and returning here also keeps the division below from dividing by
  // zero.
  if (fps <= 0) return;
  auto budget = std::chrono::microseconds(1000000 / fps);
  auto spent = std::chrono::steady_clock::now() - frameStart;
  // At 60 fps the budget is 16666 microseconds, so a frame that took 10000 sleeps about 6666. A
  // late frame doesn't sleep, and its overrun isn't taken off the next one.
  if (spent < budget) std::this_thread::sleep_for(budget - spent);
}

}  // namespace

int RunApp(int argc, char** argv) {
  KeepLargeBlocksOutOfTheHeap();
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) {
    std::cerr << "scrapline: " << error << "\n\n" << UsageText();
    return 2;
  }
  if (options.help) {
    std::cout << UsageText();
    return 0;
  }
  if (options.version) {
    std::cout << "scrapline " << SCRAPLINE_VERSION << "\n";
    return 0;
  }

  std::string dataDir = options.dataDir.empty() ? DataFolder::DefaultDataDir() : options.dataDir;
  if (dataDir.empty()) {
    std::cerr << "scrapline: no per-user data folder on this system; pass --data-dir DIR\n";
    return 1;
  }
  if (!DataFolder::Prepare(dataDir, error)) {
    std::cerr << "scrapline: " << error << "\n";
    return 1;
  }
  Log::SetStderrLevel(LogLevel::Warning);  // everything still goes to the log file
  // The folder has to be prepared before the log can open inside it, so earlier failures go to
  // stderr alone.
  Log::SetFile((std::filesystem::path(dataDir) / "scrapline.log").string());
  Log::Info("scrapline " SCRAPLINE_VERSION " starting, data folder " + dataDir);

  LocalPublisherSdk::Availability ads = LocalPublisherSdk::Availability::ready;
  LocalPublisherSdk::ParseAvailability(options.ads, ads);  // the flag parser checked the name
  LocalPublisherSdk::Instance().SetAvailability(ads);

  // The option is tested for presence, not value, so an explicit seed of 0 is kept. The seed is
  // set before the scene is built, and logged so that a random run can be repeated.
  uint64_t seed = options.seed ? *options.seed : std::random_device{}();
  Random::InitState(seed);
  Log::Info("random seed " + std::to_string(seed));

  std::string contentDir = options.contentDir.empty()
                               ? DataFolder::DefaultContentDir(argc > 0 ? argv[0] : nullptr)
                               : options.contentDir;
  if (!std::filesystem::is_directory(contentDir)) {
    std::cerr << "scrapline: content folder " << contentDir << " does not exist\n";
    return 1;
  }

  // A development scene is one file beside the game's own scene.
  const std::string scenePath =
      "scenes/" + (options.scene.empty() ? std::string(kMainScene) : options.scene) + ".json";
  if (!options.scene.empty() &&
      !std::filesystem::is_regular_file(std::filesystem::path(contentDir) / scenePath)) {
    std::cerr << "scrapline: --scene: no scene \"" << options.scene << "\" (no " << scenePath
              << " in " << contentDir << ")\n\n"
              << UsageText();
    return 2;
  }

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  int exitCode = 0;
  {
    // This block ends the scene's life before the log file is closed, so anything logged during
    // teardown still reaches it.
    Scene scene;
    ContentLibrary library(contentDir);
    // Declared after the scene so that it is destroyed first, while the scene it was created for
    // still exists. It stays null in a headless run.
    std::unique_ptr<GameWindow> window;
    try {
      // Has to come first: the settings store and audio system looked up below are subsystems of
      // this scene.
      GameServices::Install(scene, library, dataDir);
      // Everything played would be lost without a place to save it: end now and say why.
      if (const SettingsStore* store = scene.GetSubsystem<SettingsStore>();
          store && !store->IsPersistent()) {
        std::cerr << "scrapline: cannot keep the saved game: " << store->OpenProblem()
                  << "; pass --data-dir with a folder that can be written\n";
        return 1;
      }
      // Headless shows nothing: the canvases lay out and take taps but write no quads or text.
      CanvasSystem::Get(scene).drawOverlay = !options.headless;
      library.ValidateAll(scene);
      if (!options.headless) {
        WindowOptions windowOptions;
        windowOptions.width = options.width;
        windowOptions.height = options.height;
        window = CreateWindowRenderer(scene, windowOptions);
        if (!window) {
          std::cerr
              << "scrapline: no window or OpenGL ES 3.0 context (see the log); try --headless\n";
          return 1;
        }
      }
      if (AudioSystem* audio = scene.GetSubsystem<AudioSystem>()) {
        if (!options.headless) audio->OpenDevice();
        // Recording doesn't depend on the device, so a headless run can record too.
        if (!options.recordAudio.empty() && !audio->StartRecording(options.recordAudio, error)) {
          std::cerr << "scrapline: --record-audio: " << error << "\n";
          return 1;
        }
      }
      if (!library.GetTemplate(scenePath).Instantiate(scene)) {
        std::cerr << "scrapline: " << scenePath << " did not build\n";
        return 1;
      }
    } catch (const ContentError& e) {
      std::cerr << "scrapline: bad content: " << e.what() << "\n";
      Log::Error(std::string("bad content: ") + e.what());
      return 1;
    }

    std::vector<int> commandIds = AddRunnerCommands(scene, window.get());
    for (int id : AddLifecycleCommands(scene)) commandIds.push_back(id);
    for (int id : AddAdCommands(scene)) commandIds.push_back(id);
    if (options.autoplay) InstallAutoplay(scene, std::cout, !options.noUpgrades, window.get());
    // Headless layout uses the 1080 x 1920 reference screen unless a size was asked for.
    if (options.headless && options.sizeGiven) Screen::SetSize(options.width, options.height);
    ScriptRunner script;
    bool scripted = !options.scriptFile.empty();
    if (scripted && !script.LoadFile(options.scriptFile, error)) {
      std::cerr << "scrapline: " << error << "\n";
      return 2;
    }

    // Negative means no limit. With both flags the smaller wins: 600 frames against seconds worth
    // 300 stops at 300.
    int64_t limit = -1;
    if (options.frames) limit = *options.frames;
    if (options.seconds) {
      int64_t f = FramesForSeconds(*options.seconds);
      limit = limit < 0 ? f : std::min(limit, f);
    }

    auto last = std::chrono::steady_clock::now();
    for (int64_t frame = 0; limit < 0 || frame < limit; ++frame) {
      if (g_stop) break;
      // The count rises when the autoplay driver reports a stage, during a tick, so the run stops
      // before the following frame.
      if (options.stages && AutoplayStageEnds() >= *options.stages) break;
      if (scripted) {
        if (!script.BeforeFrame(scene, std::cout, error)) {
          // A false return with no error text is a script asking to stop, which leaves the exit
          // code at 0.
          if (!error.empty()) {
            std::cerr << "scrapline: " << error << "\n";
            exitCode = 2;
          }
          break;
        }
        // A finished script ends just an unlimited headless run; a window stays open, and a given
        // limit is played out.
        if (script.Finished() && limit < 0 && options.headless) break;
      }
      if (options.headless) {
        scene.Tick(kHeadlessFrame);
        continue;
      }
      if (!window->PumpEvents()) break;
      auto now = std::chrono::steady_clock::now();
      // Measured from one frame start to the next, so it includes the previous frame's present and
      // sleep.
      float dt = std::chrono::duration<float>(now - last).count();
      last = now;
      scene.Tick(dt);
      window->Present();
      PaceFrame(last, Time::TargetFrameRate());
    }
    // The advertisement commands capture the scene by reference, so they must be gone before it is
    // destroyed.
    for (int id : commandIds) ScriptHooks::Remove(id);
    // Taken after the loop while the window still exists, so a run stopped by a signal or a script
    // error gets its picture too.
    if (!options.screenshot.empty()) {
      if (!window) {
        Log::Warning("--screenshot skipped: a headless run draws nothing");
      } else if (!window->SavePng(options.screenshot)) {
        std::cerr << "scrapline: could not write " << options.screenshot << "\n";
        exitCode = 1;
      }
    }
    Log::Info("scrapline stopping after frame " + std::to_string(Time::FrameCount()));
  }
  Log::SetFile("");
  return exitCode;
}

}  // namespace scrap
