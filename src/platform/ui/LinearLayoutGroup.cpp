#include "platform/ui/LinearLayoutGroup.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContentReader.h"
#include "platform/ui/RectTransform.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(HorizontalLayoutGroup);
SCRAP_REGISTER_COMPONENT(VerticalLayoutGroup);

void LinearLayoutGroup::Load(ContentReader& reader) {
  LoadCommon(reader);
  reader.Read("spacing", spacing);
  reader.Read("reverseArrangement", reverseArrangement);
}

void LinearLayoutGroup::LayoutChildren(const UiRect& rect) {
  std::vector<RectTransform*>& children = GatherChildren();
  if (children.empty()) return;
  int axis = vertical_ ? 1 : 0;
  Vector2 inner{rect.size.x - padding.x - padding.y, rect.size.y - padding.z - padding.w};
  float total = spacing * static_cast<float>(children.size() - 1);
  for (RectTransform* c : children) total += c->GetRect().size[axis];
  Vector2 align{AlignX(), AlignY()};
  Vector2 corner{padding.x, padding.z};  // upper left of the padded area, y down
  float along = corner[axis] + (inner[axis] - total) * align[axis];
  for (size_t k = 0; k < children.size(); ++k) {
    RectTransform* c = children[reverseArrangement ? children.size() - 1 - k : k];
    Vector2 size = c->GetRect().size;
    Vector2 offset;
    offset[axis] = along;
    offset[1 - axis] = corner[1 - axis] + (inner[1 - axis] - size[1 - axis]) * align[1 - axis];
    Place(c, rect, offset, size);
    along += size[axis] + spacing;
  }
}

}  // namespace scrap
