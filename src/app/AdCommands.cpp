#include "app/AdCommands.h"

#include <string>

#include "platform/Engine.h"
#include "platform/UI.h"
#include "platform/sdk/LocalPublisherSdk.h"

namespace scrap {

namespace {
using Args = std::vector<std::string>;

// The close control of the showing placeholder, or null with the reason in error.
GameObject* ShowingClose(const std::string& command, const Args& args, std::string& error) {
  if (!args.empty()) {
    error = command + " takes no arguments";
    return nullptr;
  }
  GameObject* close = LocalPublisherSdk::Instance().CloseControl();
  if (!close) error = command + ": no advertisement is showing";
  return close;
}
}  // namespace

std::vector<int> AddAdCommands(Scene& scene) {
  std::vector<int> ids;
  // The advertisement plays to its end at once (a rewarded one pays), then the player closes
  // it with its close control.
  ids.push_back(ScriptHooks::AddCommand("ad-complete", [&scene](const Args& a, std::string& error) {
    GameObject* close = ShowingClose("ad-complete", a, error);
    if (!close) return -1;
    LocalPublisherSdk::Instance().Finish();
    if (!UiTestDriver::Get(scene).Tap(close)) {
      error = "ad-complete: the close control is off the screen";
      return -1;
    }
    return 2;  // the press frame and the release frame
  }));
  // The player closes the advertisement now: one closed before its end pays nothing.
  ids.push_back(ScriptHooks::AddCommand("ad-close", [&scene](const Args& a, std::string& error) {
    GameObject* close = ShowingClose("ad-close", a, error);
    if (!close) return -1;
    if (!UiTestDriver::Get(scene).Tap(close)) {
      error = "ad-close: the close control is off the screen";
      return -1;
    }
    return 2;
  }));
  return ids;
}

}  // namespace scrap
