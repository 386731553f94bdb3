#include "platform/ui/LayoutGroup.h"

#include "platform/engine/ContentReader.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace scrap {

void LayoutGroup::LoadCommon(ContentReader& reader) {
  reader.Read("padding", padding);
  reader.ReadEnum("childAlignment", childAlignment, kAlignmentNames);
}

std::vector<RectTransform*>& LayoutGroup::GatherChildren() {
  children_.clear();
  for (Transform* child : transform()->Children()) {
    GameObject* go = child->gameObject();
    if (!go->ActiveSelf() || go->IsDestroyQueued()) continue;  // a destroyed entry leaves no gap
    if (auto* rt = go->GetComponent<RectTransform>()) children_.push_back(rt);
  }
  return children_;
}

void LayoutGroup::Place(RectTransform* child, const UiRect& rect, const Vector2& offset,
                        const Vector2& size) {
  // Settle the child under this parent first, so a fresh or re-parented child takes the
  // placement below instead of keeping where its Transform was.
  child->Apply(rect);
  Vector2 pivot = child->Pivot();
  child->SetAnchors(Vector2(0, 1), Vector2(0, 1));
  child->SetSizeDelta(size);
  child->SetAnchoredPosition(
      {offset.x + pivot.x * size.x, -(offset.y + (1.0f - pivot.y) * size.y)});
}

}  // namespace scrap
