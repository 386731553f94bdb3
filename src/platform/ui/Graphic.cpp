/*
 * Loads the colour and pointer switch that graphics share from content.
 */
#include "platform/ui/Graphic.h"

#include "platform/engine/ContentReader.h"

namespace scrap {

void Graphic::Load(ContentReader& reader) {
  reader.Read("color", color);
  reader.Read("raycastTarget", raycastTarget);
}

}  // namespace scrap
