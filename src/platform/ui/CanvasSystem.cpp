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
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/OverlayWriter.h"
#include "platform/ui/RectTransform.h"

namespace scrap {

CanvasSystem& CanvasSystem::Get(Scene& scene) {
  if (auto* s = scene.GetSubsystem<CanvasSystem>()) return *s;
  return *scene.AddSubsystem<CanvasSystem>(scene);
}

void CanvasSystem::Install(Scene& scene) {
  Get(scene);
  EventSystem::Get(scene);
}

void CanvasSystem::Register(Canvas* canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end())
    canvases_.push_back(canvas);
}

void CanvasSystem::Unregister(Canvas* canvas) {
  canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), canvas), canvases_.end());
}

size_t CanvasSystem::NewLayer(int sortingOrder) {
  if (layerCount_ == layers_.size()) layers_.emplace_back();
  Layer& layer = layers_[layerCount_];
  layer.sortingOrder = sortingOrder;
  layer.elements.clear();
  return layerCount_++;
}

void CanvasSystem::Refresh() {
  layerCount_ = 0;
  int width = Screen::Width(), height = Screen::Height();
  // Registration follows enable order, which is hierarchy order for content built together.
  for (size_t i = 0; i < canvases_.size(); ++i) {
    Canvas* canvas = canvases_[i];
    if (!canvas->IsActiveAndEnabled() || !canvas->IsRootCanvas()) continue;
    UiRect rect = canvas->CoverScreen(width, height);
    Visit(canvas->gameObject(), rect, NewLayer(canvas->sortingOrder), 1.0f, true, canvas);
  }
  // Stable insertion sort: equal orders keep the order their layers were met in.
  order_.clear();
  for (size_t i = 0; i < layerCount_; ++i) {
    size_t j = order_.size();
    order_.push_back(i);
    while (j > 0 && layers_[order_[j - 1]].sortingOrder > layers_[i].sortingOrder) {
      order_[j] = order_[j - 1];
      --j;
    }
    order_[j] = i;
  }
}

void CanvasSystem::Visit(GameObject* go, const UiRect& parentRect, size_t layer, float alpha,
                         bool blocks, const Canvas* root) {
  if (!go->ActiveInHierarchy()) return;
  RectTransform* rt = nullptr;
  CanvasGroup* group = nullptr;
  Canvas* canvas = nullptr;
  Graphic* graphic = nullptr;
  GridLayoutGroup* grid = nullptr;
  for (const auto& c : go->Components()) {
    Component* comp = c.get();
    if (!rt) rt = dynamic_cast<RectTransform*>(comp);
    if (!group) group = dynamic_cast<CanvasGroup*>(comp);
    if (!canvas) canvas = dynamic_cast<Canvas*>(comp);
    if (!graphic) graphic = dynamic_cast<Graphic*>(comp);
    if (!grid) grid = dynamic_cast<GridLayoutGroup*>(comp);
  }
  UiRect rect = parentRect;
  if (canvas != root) {
    if (canvas && !canvas->Enabled()) return;  // a switched-off canvas hides its subtree
    if (rt) {
      rt->Apply(parentRect);
      rect = rt->GetRect();
    }
    if (canvas && canvas->overrideSorting) layer = NewLayer(canvas->sortingOrder);
  }
  if (group && group->Enabled()) {
    alpha = group->ignoreParentGroups ? group->alpha : alpha * group->alpha;
    blocks = (group->ignoreParentGroups || blocks) && group->blocksRaycasts;
  }
  if (graphic && graphic->Enabled())
    layers_[layer].elements.push_back({graphic, rect, alpha, blocks});
  if (grid && grid->Enabled()) grid->LayoutChildren(rect);
  const auto& children = go->transform()->Children();
  for (size_t i = 0; i < children.size(); ++i) {
    Visit(children[i]->gameObject(), rect, layer, alpha, blocks, root);
  }
}

bool CanvasSystem::Hit(const Element& e, const Vector2& screen) const {
  if (!e.blocks || !e.graphic->raycastTarget) return false;
  Vector2 local;
  return ScreenPointToRectLocal(e.graphic->transform()->LocalToWorldMatrix(), screen, local) &&
         e.rect.Contains(local);
}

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
      if (e.alpha <= 0.0f) continue;
      OverlayWriter writer(overlay, e.graphic->transform()->LocalToWorldMatrix());
      e.graphic->Emit(writer, e.rect, e.alpha);
    }
  }
}

void CanvasSystem::OnRender() {
  Refresh();
  if (auto* overlay = scene_.GetSubsystem<Overlay2D>()) Draw(*overlay);
}

}  // namespace scrap
