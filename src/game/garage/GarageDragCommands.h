// Script commands that drag garage modules the way a finger does: a press on the inventory
// entry or the placed module, moves across the grid's own cells, a release over the target.
#pragma once

#include <vector>

namespace scrap {

class SlotManager;

/// drag-item ID slot N | drag-item ID upgrade | drag-slot N slot M | drag-slot N inventory |
/// drag-slot N upgrade. Points are computed when the command runs; the gesture then plays
/// through the scene's UiTestDriver over the following frames, and the command waits for it.
class GarageDragCommands {
 public:
  /// Registers the commands acting on slots' scene; the ids for ScriptHooks::Remove.
  static std::vector<int> Add(SlotManager* slots);
};

}  // namespace scrap
