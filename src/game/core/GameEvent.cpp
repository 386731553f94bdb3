/*
 * Holds the handlers in a shared list that is copied for each change and never edited in place.
 */
#include "game/core/GameEvent.h"

namespace scrap {

void GameEvent::Subscribe(const GameAction& h) {
  auto next = list_ ? std::make_shared<std::vector<GameAction>>(*list_)
                    : std::make_shared<std::vector<GameAction>>();
  next->push_back(h);
  list_ = std::move(next);
}

void GameEvent::Unsubscribe(const GameAction& h) {
  if (!list_) return;
  // Searching from the back turns A, B, A into A, B.
  for (size_t i = list_->size(); i-- > 0;) {
    if ((*list_)[i] == h) {
      auto next = std::make_shared<std::vector<GameAction>>(*list_);
      next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
      list_ = std::move(next);
      return;
    }
  }
}

void GameEvent::Raise() const {
  // This reference keeps the old list alive when a handler replaces list_.
  std::shared_ptr<const std::vector<GameAction>> snapshot = list_;
  if (!snapshot) return;
  for (const GameAction& h : *snapshot) h();
}

}  // namespace scrap
