/*
 * Registers the mask component, which reads no content fields.
 */
#include "platform/ui/RectMask.h"

#include "platform/engine/ComponentRegistry.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(RectMask);

}  // namespace scrap
