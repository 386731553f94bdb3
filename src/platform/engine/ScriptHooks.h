// Where game and engine modules plug their state into the script runner's dump and add script
// commands of their own (tap, drag, start, restart ...), without knowing the runner.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace scrap {

/// The current scene's dump fields and script commands; they go with the scene. Registrations
/// are removed by id (0 when there was no scene to register in).
class ScriptHooks {
 public:
  /// Produces the value stored under its key in every dump line.
  using DumpFn = std::function<nlohmann::json()>;
  /// Runs a command; returns the number of frames to run before the next command, or -1 with
  /// error set when the arguments are bad.
  using CommandFn = std::function<int(const std::vector<std::string>& args, std::string& error)>;

  static int AddDump(std::string key, DumpFn fn);
  static int AddCommand(std::string name, CommandFn fn);
  static void Remove(int id);

  /// Adds every registered dump field into out.
  static void CollectDump(nlohmann::json& out);
  static bool HasCommand(const std::string& name);
  /// Runs a registered command; -1 with error set when unknown or refused.
  static int RunCommand(const std::string& name, const std::vector<std::string>& args,
                        std::string& error);
};

}  // namespace scrap
