/*
 * Rebuilds a flat picture of the scene's UI, then draws it or hit-tests against it. Refresh walks
 * each active root canvas and Visit fills layers with graphics in hierarchy order, each carrying
 * its inherited alpha, clip and pointer state. order_ then lists the layers from bottom to top.
 * Drawing goes forward through these lists and raycasts go backward, so what is seen on top is hit
 * first. Layers and effects are shared scratch data that each Refresh overwrites.
 */
#include "platform/ui/CanvasSystem.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Overlay2D.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/GraphicEffect.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/OverlayWriter.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"

namespace scrap {

CanvasSystem& CanvasSystem::Get(Scene& scene) {
  if (auto* s = scene.GetSubsystem<CanvasSystem>()) return *s;
  return *scene.AddSubsystem<CanvasSystem>(scene);
}

void CanvasSystem::Install(Scene& scene) {
  Get(scene);
  // The draw list the renderer reads; without it no canvas would ever reach the screen.
  if (!scene.GetSubsystem<Overlay2D>()) scene.AddSubsystem<Overlay2D>();
  EventSystem::Get(scene);
}

void CanvasSystem::Register(Canvas* canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end())
    canvases_.push_back(canvas);
}

void CanvasSystem::Unregister(Canvas* canvas) {
  canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), canvas), canvases_.end());
}

// Reuses layers from earlier passes, keeping their element storage. It returns an index rather
// than a reference because growing layers_ can move its contents.
size_t CanvasSystem::NewLayer(int sortingOrder) {
  if (layerCount_ == layers_.size()) layers_.emplace_back();
  Layer& layer = layers_[layerCount_];
  layer.sortingOrder = sortingOrder;
  layer.elements.clear();
  return layerCount_++;
}

void CanvasSystem::Refresh() {
  layerCount_ = 0;
  effects_.clear();
  int width = Screen::Width(), height = Screen::Height();
  // Registration follows enable order, which is hierarchy order for content built together.
  for (size_t i = 0; i < canvases_.size(); ++i) {
    Canvas* canvas = canvases_[i];
    // Nested canvases are registered too, but skipped here; Visit reaches them through their root.
    if (!canvas->IsActiveAndEnabled() || !canvas->IsRootCanvas()) continue;
    UiRect rect = canvas->CoverScreen(width, height);
    Inherited top;
    top.layer = NewLayer(canvas->sortingOrder);
    Visit(canvas->gameObject(), rect, top, canvas);
  }
  // Stable insertion sort: equal orders keep the order their layers were met in.
  order_.clear();
  for (size_t i = 0; i < layerCount_; ++i) {
    size_t j = order_.size();
    order_.push_back(i);
    // Shifts only strictly greater orders, so ties stay put: layers with orders 5, 0, 5 end as
    // indices 1, 0, 2.
    while (j > 0 && layers_[order_[j - 1]].sortingOrder > layers_[i].sortingOrder) {
      order_[j] = order_[j - 1];
      --j;
    }
    order_[j] = i;
  }
}

// Lays out and collects one object, then its children. state is passed by value, so what an object
// changes reaches its subtree but not its siblings.
void CanvasSystem::Visit(GameObject* go, const UiRect& parentRect, Inherited state,
                         const Canvas* root) {
  if (!go->ActiveInHierarchy()) return;
  RectTransform* rt = nullptr;
  CanvasGroup* group = nullptr;
  Canvas* canvas = nullptr;
  Graphic* graphic = nullptr;
  LayoutGroup* layout = nullptr;
  RectMask* mask = nullptr;
  size_t effectBegin = effects_.size();
  for (const auto& c : go->Components()) {
    Component* comp = c.get();
    const uint8_t roles = comp->UiRoles();
    if (roles == 0) continue;
    if (roles & ui_roles::kGraphicEffect) {
      effects_.push_back(static_cast<GraphicEffect*>(comp));
      continue;
    }
    // The first component of each role wins, while effects above are all gathered. The casts rely
    // on the role bits matching the component's real type.
    if (!rt && (roles & ui_roles::kRectTransform)) rt = static_cast<RectTransform*>(comp);
    if (!group && (roles & ui_roles::kCanvasGroup)) group = static_cast<CanvasGroup*>(comp);
    if (!canvas && (roles & ui_roles::kCanvas)) canvas = static_cast<Canvas*>(comp);
    if (!graphic && (roles & ui_roles::kGraphic)) graphic = static_cast<Graphic*>(comp);
    if (!layout && (roles & ui_roles::kLayoutGroup)) layout = static_cast<LayoutGroup*>(comp);
    if (!mask && (roles & ui_roles::kRectMask)) mask = static_cast<RectMask*>(comp);
  }
  UiRect rect = parentRect;
  // The root already got its rectangle from CoverScreen and its layer from Refresh, so both steps
  // are left out for it.
  if (canvas != root) {
    if (canvas && !canvas->Enabled()) return;  // a switched-off canvas hides its subtree
    if (rt) {
      rt->Apply(parentRect);
      rect = rt->GetRect();
    }
    if (canvas && canvas->overrideSorting) state.layer = NewLayer(canvas->sortingOrder);
  }
  if (group && group->Enabled()) {
    // A group of 0.5 inside another of 0.5 gives 0.25; with ignoreParentGroups it stays 0.5.
    state.alpha = group->ignoreParentGroups ? group->alpha : state.alpha * group->alpha;
    state.blocks = (group->ignoreParentGroups || state.blocks) && group->blocksRaycasts;
  }
  if (graphic && graphic->Enabled()) {
    // Added before the children, so they draw above it. The state is copied before the mask below
    // changes it, so a mask does not clip a graphic on its own object.
    layers_[state.layer].elements.push_back({graphic, rect, state,
                                             static_cast<uint32_t>(effectBegin),
                                             static_cast<uint32_t>(effects_.size() - effectBegin)});
  } else {
    // Without a graphic to follow, the gathered effects are dropped.
    effects_.resize(effectBegin);
  }
  // Runs before the children are visited, so their rectangles are computed after the layout has
  // placed them.
  if (layout && layout->Enabled()) layout->LayoutChildren(rect);
  if (mask && mask->Enabled()) {
    const Matrix4& m = go->transform()->LocalToWorldMatrix();
    // The clip is the upright box around the four transformed corners, so a 100x100 mask turned 45
    // degrees clips to about 141x141.
    Vector2 lo(1e30f), hi(-1e30f);
    for (Vector2 p : {rect.min, Vector2(rect.min.x, rect.Max().y), rect.Max(),
                      Vector2(rect.Max().x, rect.min.y)}) {
      Vector2 w(m * Vector4(p, 0.0f, 1.0f));
      lo = glm::min(lo, w);
      hi = glm::max(hi, w);
    }
    // Nested masks intersect, so an inner one can only narrow the clip.
    if (state.clip) {
      lo = glm::max(lo, state.clipRect.min);
      hi = glm::min(hi, state.clipRect.Max());
    }
    state.clip = true;
    // Masks that do not overlap would give a negative size; it becomes zero, and Draw skips such
    // elements.
    state.clipRect = UiRect{lo, glm::max(hi - lo, Vector2(0.0f))};
  }
  const auto& children = go->transform()->Children();
  for (size_t i = 0; i < children.size(); ++i) Visit(children[i]->gameObject(), rect, state, root);
}

// Alpha plays no part, so a fully faded graphic still takes the pointer unless blocksRaycasts or
// raycastTarget is off.
bool CanvasSystem::Hit(const Element& e, const Vector2& screen) const {
  if (!e.state.blocks || !e.graphic->raycastTarget) return false;
  if (e.state.clip && !e.state.clipRect.Contains(screen)) return false;
  Vector2 local;
  return ScreenPointToRectLocal(e.graphic->transform()->LocalToWorldMatrix(), screen, local) &&
         e.rect.Contains(local);
}

// Refreshes first so the test uses current positions, then returns the topmost hit, or null when
// nothing is there.
GameObject* CanvasSystem::Raycast(const Vector2& screen) {
  Refresh();
  for (size_t k = order_.size(); k-- > 0;) {
    const Layer& layer = layers_[order_[k]];
    for (size_t i = layer.elements.size(); i-- > 0;) {
      if (Hit(layer.elements[i], screen)) return layer.elements[i].graphic->gameObject();
    }
  }
  return nullptr;
}

// The same walk without stopping, so out is ordered from top to bottom.
void CanvasSystem::RaycastAll(const Vector2& screen, std::vector<GameObject*>& out) {
  out.clear();
  Refresh();
  for (size_t k = order_.size(); k-- > 0;) {
    const Layer& layer = layers_[order_[k]];
    for (size_t i = layer.elements.size(); i-- > 0;) {
      if (Hit(layer.elements[i], screen)) out.push_back(layer.elements[i].graphic->gameObject());
    }
  }
}

void CanvasSystem::Draw(Overlay2D& overlay) {
  for (size_t k : order_) {
    for (const Element& e : layers_[k].elements) {
      if (e.state.alpha <= 0.0f) continue;
      if (e.state.clip && (e.state.clipRect.size.x <= 0.0f || e.state.clipRect.size.y <= 0.0f))
        continue;
      OverlayWriter writer(overlay, e.graphic->transform()->LocalToWorldMatrix());
      if (e.state.clip) writer.SetClip(e.state.clipRect);
      // Taken before Emit, so it marks where this graphic's vertices and indices begin and effects
      // can find them.
      EmittedRange range{overlay.vertices.size(), overlay.indices.size()};
      e.graphic->Emit(writer, e.rect, e.state.alpha);
      for (uint32_t i = 0; i < e.effectCount; ++i) {
        GraphicEffect* fx = effects_[e.effectBegin + i];
        if (fx->Enabled()) fx->AfterEmit(writer, *e.graphic, e.rect, e.state.alpha, range);
      }
    }
  }
}

void CanvasSystem::OnRender() {
  // Runs even when drawOverlay is off, so layout stays current without drawing.
  Refresh();
  if (!drawOverlay) return;
  if (auto* overlay = scene_.GetSubsystem<Overlay2D>()) Draw(*overlay);
}

}  // namespace scrap
