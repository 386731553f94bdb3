/*
 * Passes an icon request to the drawer that the current render world points to, if any.
 */
#include "platform/render/ItemIcon.h"

#include "platform/render/RenderWorld.h"

namespace scrap {

bool RenderItemIcon(const Template& source, int size, Texture2D& out) {
  RenderWorld* world = RenderWorld::Current();
  return world && world->icons && world->icons->RenderIcon(source, size, out);
}

}  // namespace scrap
