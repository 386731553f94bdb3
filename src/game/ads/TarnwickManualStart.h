// Starting the publisher SDK by hand, for a build whose SDK does not start by itself.
#pragma once

#include <string>

#include "platform/PublisherSdk.h"

namespace scrap {

/// Asks the SDK's launcher to start it, without or with a user identifier. Nothing in the game
/// calls these; a build that starts the SDK by hand does.
class TarnwickManualStart {
 public:
  static void StartSDK() { PublisherSdk::Get().StartSdk(); }
  static void StartSDK(const std::string& uuid) { PublisherSdk::Get().StartSdk(uuid); }
};

}  // namespace scrap
