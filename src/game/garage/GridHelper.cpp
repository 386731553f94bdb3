/*
 * Turns a slot's number into a column and row, through a component registered as the scene's
 * single instance.
 */
#include "game/garage/GridHelper.h"

#include "game/garage/Slot.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(GridHelper);

void GridHelper::Load(ContentReader& r) {
  r.Read("columns", columns);
  r.Read("rows", rows);
}

void GridHelper::Awake() {
  Scene* scene = gameObject()->GetScene();
  if (scene->SingletonOf<GridHelper>()) {
    scene->Destroy(gameObject());
    return;
  }
  scene->SetSingleton(this);
}

void GridHelper::OnDestroy() {
  Scene* scene = gameObject()->GetScene();
  // A duplicate destroyed by Awake must not clear the first instance's registration.
  if (scene->SingletonOf<GridHelper>() == this) scene->SetSingleton<GridHelper>(nullptr);
}

Vector2 GridHelper::GetGridCoords(const Slot& slot) const {
  int n = slot.Number();
  int c = columns > 0 ? columns : 1;
  int r = rows > 0 ? rows : 1;
  // With 10 columns and 7 rows, slot 75 wraps to (5, 0).
  return {static_cast<float>(n % c), static_cast<float>((n / c) % r)};
}

}  // namespace scrap
