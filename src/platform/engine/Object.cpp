/*
 * Manages the reference-counted record behind weak handles and numbers objects from 1 upwards.
 */
#include "platform/engine/Object.h"

namespace scrap {

Object::~Object() {
  if (token_) {
    // Cleared before the release, because remaining Refs still read this record.
    token_->target = nullptr;
    detail::ReleaseToken(token_);
  }
}

LifeToken* Object::Token() {
  if (!token_) {
    token_ = new LifeToken{this, 1};  // the object's own reference
  }
  return token_;
}

uint64_t Object::NextInstanceId() {
  static uint64_t next = 1;
  return next++;
}

namespace detail {
void ReleaseToken(LifeToken* token) {
  if (token && --token->refs == 0) delete token;
}
}  // namespace detail

}  // namespace scrap
