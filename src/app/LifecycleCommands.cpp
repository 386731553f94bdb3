#include "app/LifecycleCommands.h"

#include "platform/Engine.h"

namespace scrap {

std::vector<int> AddLifecycleCommands(Scene& scene) {
  using Args = std::vector<std::string>;
  std::vector<int> ids;
  // The home button: the same path as the window's focus and background events.
  ids.push_back(ScriptHooks::AddCommand("background", [&scene](const Args& a, std::string& error) {
    if (!a.empty()) {
      error = "background takes no arguments";
      return -1;
    }
    AppLifecycle::EnterBackground(scene);
    return 0;
  }));
  ids.push_back(ScriptHooks::AddCommand("foreground", [&scene](const Args& a, std::string& error) {
    if (!a.empty()) {
      error = "foreground takes no arguments";
      return -1;
    }
    AppLifecycle::EnterForeground(scene);
    return 0;
  }));
  return ids;
}

}  // namespace scrap
