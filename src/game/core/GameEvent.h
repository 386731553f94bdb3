// One game-wide event: an ordered list of handlers that a raise calls from a snapshot.
#pragma once

#include <memory>
#include <vector>

#include "game/core/GameAction.h"

namespace scrap {

/// A raise holds the list it began with: subscribing or unsubscribing during a raise replaces
/// the list as a whole, so the raise keeps calling exactly the handlers subscribed when it began.
/// Outside a raise the list is edited in place (a pooled object subscribing on every spawn
/// allocates nothing once the list has grown).
class GameEvent {
 public:
  /// Appends h; the same handler may be subscribed more than once.
  void Subscribe(const GameAction& h);
  /// Removes the last entry equal to h; nothing when h is not subscribed.
  void Unsubscribe(const GameAction& h);
  /// Calls every handler of the list as it stands now, in subscription order.
  void Raise() const;
  int Count() const { return list_ ? static_cast<int>(list_->size()) : 0; }

  GameEvent& operator+=(const GameAction& h) {
    Subscribe(h);
    return *this;
  }
  GameEvent& operator-=(const GameAction& h) {
    Unsubscribe(h);
    return *this;
  }

 private:
  /// The list to edit: this one when no raise holds it, else a copy that replaces it.
  std::vector<GameAction>& Editable();

  std::shared_ptr<std::vector<GameAction>> list_;
};

}  // namespace scrap
