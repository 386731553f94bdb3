// The SDL2 window behind GameWindow, its input pumping and the renderer subsystem it installs.
#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include <map>

#include "platform/Window.h"
#include "platform/engine/AppLifecycle.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/ItemIcon.h"
#include "platform/render/PngWriter.h"
#include "platform/render/RenderWorld.h"

namespace scrap {

namespace {

// What the window and the scene's renderer subsystem share; either may go first.
struct WindowLink {
  // The window and context are raw handles that SdlWindow creates in Open and destroys in its
  // destructor.
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  // Not owned. It is set once the renderer has initialised and cleared when the window goes, which
  // stops RenderSubsystem from drawing.
  GlRenderer* renderer = nullptr;
  // Null until Open succeeds and again after the scene shuts down, so users of the link check it
  // first.
  Scene* scene = nullptr;
};

/// Draws the scene in the render phase, after the UI has written the overlay.
class RenderSubsystem : public Subsystem {
 public:
  // Sharing ownership of the link lets the subsystem outlive the window: it then finds a null
  // renderer instead of a dangling one.
  explicit RenderSubsystem(std::shared_ptr<WindowLink> link) : link_(std::move(link)) {}
  int Order() const override { return 100; }
  void OnRender() override {
    if (!link_->renderer || !link_->scene) return;
    // GL calls act on whichever context is current, and another window may have made its own
    // current since the last frame.
    SDL_GL_MakeCurrent(link_->window, link_->context);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(link_->window, &w, &h);
    link_->renderer->RenderScene(*link_->scene, w, h);
  }
  // Stops the window from touching the scene afterwards: its destructor, event pump and icon
  // rendering all test this pointer.
  void OnSceneShutdown() override { link_->scene = nullptr; }

 private:
  std::shared_ptr<WindowLink> link_;
};

// Letters, digits and F1 to F12 are mapped by offset, so Key must list each of these runs without
// gaps and in SDL's order: SDLK_c is 2 past SDLK_a and becomes Key::A + 2. Keys without a mapping
// become Key::None, which PumpEvents drops.
Key MapKey(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9)
    return static_cast<Key>(static_cast<int>(Key::Digit0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
  switch (k) {
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_RETURN:
      return Key::Return;
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_LSHIFT:
      return Key::LeftShift;
    case SDLK_RSHIFT:
      return Key::RightShift;
    case SDLK_LCTRL:
      return Key::LeftControl;
    case SDLK_RCTRL:
      return Key::RightControl;
    default:
      return Key::None;
  }
}

class SdlWindow : public GameWindow, public IconRenderer {
 public:
  // The order matters: leave the scene, free the GL renderer, delete the context, then destroy the
  // window. It also cleans up after an Open that failed halfway, since each handle is tested
  // first. Open must have been called, because it creates link_.
  ~SdlWindow() override {
    if (link_->scene) {
      // The entry is cleared only if it still points here; a window opened later on the same scene
      // may have put itself there.
      if (auto* world = link_->scene->GetSubsystem<RenderWorld>(); world && world->icons == this)
        world->icons = nullptr;
    }
    if (link_->context) {
      // The renderer has to be destroyed while its context still exists and is current, because GL
      // objects are deleted through the current context.
      SDL_GL_MakeCurrent(link_->window, link_->context);
      renderer_.reset();
      link_->renderer = nullptr;
      SDL_GL_DeleteContext(link_->context);
    }
    if (link_->window) SDL_DestroyWindow(link_->window);
    link_->window = nullptr;
    link_->context = nullptr;
  }

  // Returns false at the first step that fails and leaves the partial state to the destructor. The
  // scene is not changed until the window, context and renderer all work, so a failed Open leaves
  // nothing behind in it.
  bool Open(Scene& scene, const WindowOptions& options) {
    link_ = std::make_shared<WindowLink>();
    // SDL picks the video driver during initialisation, so the hint has to come before it.
    if (options.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      // No display: the offscreen driver still gives a GL context on Mesa.
      Log::Warning(std::string("window: no display (") + SDL_GetError() + "), rendering offscreen");
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(std::string("window: cannot start video: ") + SDL_GetError());
        return false;
      }
    }
    // Stops SDL from also reporting touches as mouse events, which would make one finger arrive as
    // two pointers.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Video and the GL driver stay loaded for the life of the process: unloading Mesa's
    // driver makes its internal allocations unreachable, and reopening windows (tests, icon
    // passes) is cheaper this way.
    static bool driverPinned = SDL_GL_LoadLibrary(nullptr) == 0;
    (void)driverPinned;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    link_->window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         std::max(1, options.width), std::max(1, options.height), flags);
    if (!link_->window) {
      Log::Error(std::string("window: cannot create window: ") + SDL_GetError());
      return false;
    }
    link_->context = SDL_GL_CreateContext(link_->window);
    if (!link_->context) {
      Log::Error(std::string("window: cannot create a GLES 3.0 context: ") + SDL_GetError());
      return false;
    }
    SDL_GL_MakeCurrent(link_->window, link_->context);
    // The swap interval applies to the current context, so this has to follow SDL_GL_MakeCurrent.
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    renderer_ = std::make_unique<GlRenderer>();
    std::string error;
    if (!renderer_->Init(error)) {
      Log::Error("renderer: " + error);
      return false;
    }
    // Published only after Init has succeeded, because RenderSubsystem draws as soon as both the
    // renderer and the scene are set.
    link_->renderer = renderer_.get();
    link_->scene = &scene;
    RenderWorld::Of(&scene)->icons = this;
    scene.AddSubsystem<RenderSubsystem>(link_);
    UpdateScreenSize();
    Log::Info(std::string("renderer: ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) +
              " (" + SDL_GetCurrentVideoDriver() + "), " + std::to_string(Width()) + "x" +
              std::to_string(Height()));
    return true;
  }

  // Empties SDL's queue and passes input on to the scene's input queue. Once a quit or close has
  // been seen the result stays false, since quit_ is never reset.
  bool PumpEvents() override {
    SDL_Event e;
    Scene* scene = link_->scene;
    // Refreshed on every call, so a change in drawable size is picked up even without a window
    // event.
    UpdateScreenSize();
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          quit_ = true;
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
              e.window.event == SDL_WINDOWEVENT_RESIZED) {
            UpdateScreenSize();
          } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
            quit_ = true;
          } else if (scene && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            // Losing focus on a desktop takes the same path as a phone app going to the
            // background.
            AppLifecycle::EnterBackground(*scene);
          } else if (scene && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            AppLifecycle::EnterForeground(*scene);
          }
          break;
        // Phones: the app may be suspended or ended right after this, so the game pauses and
        // saves now.
        case SDL_APP_WILLENTERBACKGROUND:
        // Both events land here, so one trip to the background can call EnterBackground twice.
        case SDL_APP_DIDENTERBACKGROUND:
          if (scene) AppLifecycle::EnterBackground(*scene);
          break;
        case SDL_APP_DIDENTERFOREGROUND:
          if (scene) AppLifecycle::EnterForeground(*scene);
          break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
          Key k = MapKey(e.key.keysym.sym);
          // Repeats that the system generates for a held key are dropped, so holding a key queues
          // a single key down.
          if (!scene || k == Key::None || e.key.repeat) break;
          if (e.type == SDL_KEYDOWN) {
            scene->GetInput().QueueKeyDown(k);
          } else {
            scene->GetInput().QueueKeyUp(k);
          }
          break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          if (scene && e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
            PointerEvent p;
            // Fingers are numbered from 0 upwards, so -1 keeps the mouse apart from all of them.
            p.pointerId = -1;
            p.phase = e.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Down : PointerPhase::Up;
            p.position = FromWindow(e.button.x, e.button.y);
            scene->GetInput().QueuePointer(p);
          }
          break;
        case SDL_MOUSEMOTION:
          // Only drags: the game is played by touch, where a pointer moves only while down.
          if (scene && e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK)) {
            scene->GetInput().QueuePointer(
                {-1, PointerPhase::Move, FromWindow(e.motion.x, e.motion.y)});
          }
          break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
          if (scene) HandleFinger(*scene, e.tfinger);
          break;
        default:
          break;
      }
    }
    return !quit_;
  }

  // Puts the renderer's frame on the screen, so it belongs after the scene's render phase.
  void Present() override {
    if (!renderer_) return;
    SDL_GL_MakeCurrent(link_->window, link_->context);
    renderer_->BlitToWindow(Width(), Height());
    SDL_GL_SwapWindow(link_->window);
  }

  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) override {
    if (!renderer_) return false;
    SDL_GL_MakeCurrent(link_->window, link_->context);
    return renderer_->ReadFrame(rgba, width, height);
  }

  bool SavePng(const std::string& path) override {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!ReadPixels(rgba, w, h)) {
      Log::Error("screenshot: no frame has been drawn yet");
      return false;
    }
    return WritePng(path, rgba, w, h);
  }

  // Size in drawable pixels, not window points: on a high-density display a window 800 points wide
  // can report 1600.
  int Width() const override {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(link_->window, &w, &h);
    return w;
  }
  int Height() const override {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(link_->window, &w, &h);
    return h;
  }
  RenderStats LastFrameStats() const override {
    return renderer_ ? renderer_->Stats() : RenderStats{};
  }

  bool RenderIcon(const Template& source, int size, Texture2D& out) override {
    // Icons are drawn with the help of the live scene, so after its shutdown this fails like a
    // missing renderer does.
    if (!renderer_ || !link_->scene) return false;
    SDL_GL_MakeCurrent(link_->window, link_->context);
    return renderer_->RenderIcon(*link_->scene, source, size, out);
  }

 private:
  // Screen gets drawable pixels, the same unit FromWindow and HandleFinger use for pointer
  // positions.
  void UpdateScreenSize() { Screen::SetSize(Width(), Height()); }

  // Window coordinates (points, top-left origin) to drawable pixels with the origin at the
  // bottom left.
  Vector2 FromWindow(int x, int y) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(link_->window, &ww, &wh);
    // The scale turns points into pixels and y is flipped: in an 800x600 window with a 1600x1200
    // drawable, a click at (100, 50) becomes (200, 1100). The lower limit of 1 avoids dividing by
    // zero.
    float sx = static_cast<float>(Width()) / static_cast<float>(std::max(1, ww));
    float sy = static_cast<float>(Height()) / static_cast<float>(std::max(1, wh));
    return {static_cast<float>(x) * sx, static_cast<float>(wh - y) * sy};
  }

  void HandleFinger(Scene& scene, const SDL_TouchFingerEvent& f) {
    PointerEvent p;
    if (f.type == SDL_FINGERDOWN) {
      // With fingers 0 and 1 down, lifting 0 frees its number, so the next finger gets 0 while the
      // other keeps 1.
      int id = 0;
      while (UsedFinger(id)) ++id;  // the lowest free number, like touch indices on phones
      fingers_[f.fingerId] = id;
    }
    auto it = fingers_.find(f.fingerId);
    // A move or release of a finger whose press was not recorded here has no number and is
    // ignored.
    if (it == fingers_.end()) return;
    p.pointerId = it->second;
    p.phase = f.type == SDL_FINGERDOWN ? PointerPhase::Down
              : f.type == SDL_FINGERUP ? PointerPhase::Up
                                       : PointerPhase::Move;
    // SDL gives finger positions as fractions of the window from the top left: y 0.25 on a
    // drawable 1000 pixels high becomes 750.
    p.position = {f.x * static_cast<float>(Width()), (1.0f - f.y) * static_cast<float>(Height())};
    scene.GetInput().QueuePointer(p);
    // Erased only after the Up event has been queued with its number; from then on the number is
    // free again.
    if (f.type == SDL_FINGERUP) fingers_.erase(it);
  }
  bool UsedFinger(int id) const {
    for (auto& [sdl, mine] : fingers_) {
      if (mine == id) return true;
    }
    return false;
  }

  std::shared_ptr<WindowLink> link_;
  // Reset by hand in the destructor, since members are destroyed only after its body, when the
  // context is already gone.
  std::unique_ptr<GlRenderer> renderer_;
  std::map<SDL_FingerID, int> fingers_;
  bool quit_ = false;
};

}  // namespace

std::unique_ptr<GameWindow> CreateWindowRenderer(Scene& scene, const WindowOptions& options) {
  auto window = std::make_unique<SdlWindow>();
  // On failure the unique_ptr destroys the half-opened window, which releases whatever Open had
  // created.
  if (!window->Open(scene, options)) return nullptr;
  return window;
}

}  // namespace scrap
