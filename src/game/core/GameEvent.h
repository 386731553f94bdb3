// One game-wide event: an ordered list of handlers that a raise calls from a snapshot.
#pragma once

#include <memory>
#include <vector>

#include "game/core/GameAction.h"

namespace scrap {

/// Subscribing and unsubscribing replace the list as a whole, so a raise in progress keeps
/// calling exactly the handlers that were subscribed when it began.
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
  std::shared_ptr<const std::vector<GameAction>> list_;
};

}  // namespace scrap
