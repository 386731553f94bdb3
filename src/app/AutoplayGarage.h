// What the built-in player does next in the garage, decided from what is on screen: the
// tutorial's hand, the inventory's tiles, the grid's open slots, the upgrade panel, the start
// button.
#pragma once

#include <string>

#include "platform/Engine.h"

namespace scrap {

/// One gesture: a drag from one window point to another, or a tap (from == to).
struct GarageGesture {
  enum class Kind { None, FollowHand, Install, Upgrade, Start };
  Kind kind = Kind::None;
  Vector2 from{0}, to{0};
  /// The item moved (asset name), for the stage report.
  std::string item;
  /// The tile or module dragged, to tell whether the gesture did something.
  Ref<GameObject> dragged;
};

/// A player's choices, in order: copy the tutorial's hand while it shows one; put every piece
/// the inventory holds (body blocks aside) on the first slot open to it; buy the most useful
/// upgrade the money shown covers (engine, weapons, utilities, wheels, the rest); press start.
/// Pieces that found no slot, and upgrades that failed, are not tried again in this visit.
class AutoplayGarage {
 public:
  /// Off: no upgrade is bought but the one the tutorial's hand shows.
  bool buyUpgrades = true;

  /// A new garage visit: everything may be tried again.
  void NewVisit();
  /// The next gesture, or None while nothing is to be done yet (the screen still settles).
  GarageGesture Next();
  /// The last gesture is over: remember failures so they are not repeated.
  void Done(const GarageGesture& gesture, bool changedSomething);

 private:
  bool TriedInstall(int itemId) const;
  bool TriedUpgrade(int itemId) const;

  std::vector<int> failedInstalls_, failedUpgrades_;
};

}  // namespace scrap
