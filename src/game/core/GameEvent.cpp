/*
 * Edits and calls a handler list that the first subscription creates and running raises share by
 * reference count.
 */
#include "game/core/GameEvent.h"

namespace scrap {

std::vector<GameAction>& GameEvent::Editable() {
  if (!list_) {
    list_ = std::make_shared<std::vector<GameAction>>();
  } else if (list_.use_count() > 1) {
    list_ = std::make_shared<std::vector<GameAction>>(*list_);  // a raise holds the old one
  }
  return *list_;
}

void GameEvent::Subscribe(const GameAction& h) {
  Editable().push_back(h);
}

void GameEvent::Unsubscribe(const GameAction& h) {
  if (!list_) return;
  for (size_t i = list_->size(); i-- > 0;) {
    if ((*list_)[i] == h) {
      // Editable may swap in a copy: index i still fits, but iterators must come from the new
      // list.
      std::vector<GameAction>& list = Editable();
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

void GameEvent::Raise() const {
  // This second reference is what makes Editable copy while handlers run.
  std::shared_ptr<const std::vector<GameAction>> snapshot = list_;
  if (!snapshot) return;
  for (const GameAction& h : *snapshot) h();
}

}  // namespace scrap
