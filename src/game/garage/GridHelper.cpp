#include "game/garage/GridHelper.h"

#include "game/garage/Slot.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(GridHelper);

Ref<GridHelper> GridHelper::instance_;

void GridHelper::Load(ContentReader& r) {
  r.Read("columns", columns);
  r.Read("rows", rows);
}

void GridHelper::Awake() {
  if (instance_) {
    gameObject()->GetScene()->Destroy(gameObject());
    return;
  }
  instance_ = this;
}

void GridHelper::OnDestroy() {
  if (instance_.Get() == this) instance_.Reset();
}

Vector2 GridHelper::GetGridCoords(const Slot& slot) const {
  int n = slot.Number();
  int c = columns > 0 ? columns : 1;
  int r = rows > 0 ? rows : 1;
  return {static_cast<float>(n % c), static_cast<float>((n / c) % r)};
}

}  // namespace scrap
