/*
 * Gives access to a level's stages and can empty the level while its root object stays in place.
 */
#include "game/core/LevelController.h"

#include "game/core/StageController.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(LevelController);

void LevelController::Load(ContentReader& r) {
  r.Read("skybox", skybox);
  r.Read("fogColor", fogColor);
  r.Read("stages", stages);
}

StageController* LevelController::Stage(int number) const {
  // The number is the index itself, so with four entries 3 is the last one accepted and 4 gives
  // null.
  if (number < 0 || number >= static_cast<int>(stages.size())) return nullptr;
  return stages[static_cast<size_t>(number)].Get();
}

void LevelController::ReleaseContent() {
  Scene* scene = gameObject()->GetScene();
  const std::vector<Transform*> children = transform()->Children();  // a copy: destroy detaches
  for (Transform* child : children) scene->Destroy(child->gameObject());
}

int LevelController::ContentObjectCount() const {
  int count = 0;
  std::vector<const Transform*> stack(transform()->Children().begin(),
                                      transform()->Children().end());
  while (!stack.empty()) {
    const Transform* t = stack.back();
    stack.pop_back();
    // Destruction waits for the end of the frame, so queued objects are still attached here.
    // Skipping one also skips everything below it.
    if (t->gameObject()->IsDestroyQueued()) continue;
    ++count;
    stack.insert(stack.end(), t->Children().begin(), t->Children().end());
  }
  return count;
}

}  // namespace scrap
