/*
 * Opens an SDL window with an OpenGL ES 3.0 context and shows frames in it. Open starts video,
 * then creates the window and the context, and hands both to an SdlPresenter, which destroys them.
 * PumpEvents stores the drawable size in Screen and Present takes its viewport from there, so a
 * resize reaches the picture only after events were pumped. Pace remembers when its previous call
 * ended to work out how long to sleep.
 */
#include "app/FramePresenter.h"

#include <SDL.h>
#include <GLES3/gl3.h>

#include "platform/Engine.h"
#include "platform/engine/DriverLeakGuard.h"

namespace scrap {

namespace {

// A cleared frame per tick; the renderer draws into it once installed.
class SdlPresenter : public FramePresenter {
 public:
  SdlPresenter(Scene& scene, SDL_Window* window, SDL_GLContext context)
      : scene_(scene), window_(window), context_(context) {}
  ~SdlPresenter() override {
    // The context goes first, while the window it was created for still exists.
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
  }
  bool PumpEvents() override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) return false;
    }
    int w = 0, h = 0;
    // The drawable size is in pixels, which on a high-DPI display can be more than the window
    // size.
    SDL_GL_GetDrawableSize(window_, &w, &h);
    Screen::SetSize(w, h);
    return true;
  }
  void Present() override {
    glViewport(0, 0, Screen::Width(), Screen::Height());
    glClearColor(0.35f, 0.55f, 0.8f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(window_);
  }
  void Pace(int fps) override {
    if (fps <= 0) return;
    uint64_t frameTicks = SDL_GetPerformanceFrequency() / static_cast<uint64_t>(fps);
    uint64_t now = SDL_GetPerformanceCounter();
    // last_ is 0 until the first call ends, so that call doesn't sleep. Later calls sleep only for
    // what is left: at 60 fps, 10 ms of work leaves 6.67 ms, which the whole-number division cuts
    // to 6.
    if (last_ != 0 && now - last_ < frameTicks) {
      SDL_Delay(static_cast<uint32_t>((frameTicks - (now - last_)) * 1000 / SDL_GetPerformanceFrequency()));
    }
    // Read again after the sleep, so the time slept isn't counted as work in the next frame.
    last_ = SDL_GetPerformanceCounter();
  }

 private:
  Scene& scene_;
  SDL_Window* window_;
  SDL_GLContext context_;
  uint64_t last_ = 0;
};

}  // namespace

std::unique_ptr<FramePresenter> FramePresenter::Open(Scene& scene, std::string& error) {
  DriverLeakGuard guard;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    // No display: fall back to the offscreen driver, which Mesa renders on the CPU.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = std::string("cannot start video: ") + SDL_GetError();
      return nullptr;
    }
  }
  // SDL applies these attributes when it creates the window and context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  // Portrait phone proportions at half the 1080 x 1920 reference.
  SDL_Window* window = SDL_CreateWindow("Scrapline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        540, 960, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    // The error text is fetched before the cleanup, whose SDL calls could replace it.
    error = std::string("cannot open a window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    error = std::string("cannot create an OpenGL ES 3.0 context: ") + SDL_GetError();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GL_SetSwapInterval(1);
  return std::make_unique<SdlPresenter>(scene, window, context);
}

}  // namespace scrap
