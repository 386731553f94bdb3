// The UI layout pass, the draw-order list of every canvas, its drawing into the overlay and
// the pointer hit test.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/MathTypes.h"
#include "platform/engine/Subsystem.h"
#include "platform/ui/UiRect.h"

namespace scrap {

class Canvas;
class GameObject;
class Graphic;
class GraphicEffect;
class Overlay2D;
class Scene;

/// Runs before the renderer in the render phase: lays every canvas out and writes its
/// graphics into the Overlay2D when one is installed. Layout and hit tests work without one.
class CanvasSystem : public Subsystem {
 public:
  explicit CanvasSystem(Scene& scene) : scene_(scene) {}
  int Order() const override { return -50; }
  void OnRender() override;
  void OnSceneShutdown() override { canvases_.clear(); }

  /// The scene's canvas system, added on first use.
  static CanvasSystem& Get(Scene& scene);
  /// Whether the canvases write their quads and text into the overlay draw list each frame.
  /// Layout and pointer hits run either way; a headless runner, which shows nothing, turns the
  /// drawing off.
  bool drawOverlay = true;
  /// Adds the canvas and event systems and the overlay draw list up front. Runners call it when
  /// they build the scene, so no subsystem is added later from inside a frame hook.
  static void Install(Scene& scene);

  void Register(Canvas* canvas);
  void Unregister(Canvas* canvas);

  /// Lays every canvas out and rebuilds the draw order.
  void Refresh();
  /// The object of the topmost pointer target under a window-pixel point, or null.
  GameObject* Raycast(const Vector2& screen);
  /// Every pointer target under the point, topmost first.
  void RaycastAll(const Vector2& screen, std::vector<GameObject*>& out);
  /// Writes the graphics of the last Refresh, bottom first.
  void Draw(Overlay2D& overlay);

 private:
  /// What a subtree inherits from above: its layer, group alpha and blocking, and clipping.
  struct Inherited {
    size_t layer = 0;
    float alpha = 1.0f;
    bool blocks = true;  // no canvas group above turned pointer blocking off
    bool clip = false;
    UiRect clipRect{};  // window pixels
  };
  struct Element {
    Graphic* graphic;
    UiRect rect;
    Inherited state;
    uint32_t effectBegin = 0;  // the object's GraphicEffects in effects_
    uint32_t effectCount = 0;
  };
  struct Layer {
    int sortingOrder = 0;
    std::vector<Element> elements;
  };
  size_t NewLayer(int sortingOrder);
  void Visit(GameObject* go, const UiRect& parentRect, Inherited state, const Canvas* root);
  bool Hit(const Element& e, const Vector2& screen) const;

  Scene& scene_;
  std::vector<Canvas*> canvases_;
  std::vector<Layer> layers_;
  size_t layerCount_ = 0;
  std::vector<size_t> order_;  // layer indices, bottom first
  std::vector<GraphicEffect*> effects_;
};

}  // namespace scrap
