// Where game and engine modules plug their state into the script runner's dump and add script
// commands of their own (tap, drag, start, restart ...), without knowing the runner.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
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

  /// A dump value that needs no JSON library: a flag, a whole number, a number or a text.
  using PlainValue = std::variant<bool, int64_t, double, std::string>;

  /// Registers a dump field. A producer of a plain value needs no JSON library; one that builds
  /// a JSON value (returns nlohmann::json) includes <nlohmann/json.hpp> itself.
  template <class F>
  static int AddDump(std::string key, F fn) {
    using R = std::decay_t<std::invoke_result_t<F&>>;
    if constexpr (std::is_same_v<R, bool>) {
      return AddPlainDump(std::move(key), Plain<bool>(std::move(fn)));
    } else if constexpr (std::is_integral_v<R>) {
      return AddPlainDump(std::move(key), Plain<int64_t>(std::move(fn)));
    } else if constexpr (std::is_floating_point_v<R>) {
      return AddPlainDump(std::move(key), Plain<double>(std::move(fn)));
    } else if constexpr (std::is_same_v<R, std::string> || std::is_same_v<R, const char*>) {
      return AddPlainDump(std::move(key), Plain<std::string>(std::move(fn)));
    } else {
      return AddJsonDump(std::move(key), DumpFn(std::move(fn)));
    }
  }
  static int AddCommand(std::string name, CommandFn fn);
  /// A command argument as a whole number: digits with an optional leading minus and nothing
  /// else. False when it is not one or does not fit an int.
  static bool ParseInt(const std::string& arg, int& out);
  static void Remove(int id);

  /// Adds every registered dump field into out.
  static void CollectDump(nlohmann::json& out);
  static bool HasCommand(const std::string& name);
  /// Runs a registered command; -1 with error set when unknown or refused.
  static int RunCommand(const std::string& name, const std::vector<std::string>& args,
                        std::string& error);

 private:
  template <class V, class F>
  static std::function<PlainValue()> Plain(F fn) {
    return [fn = std::move(fn)]() mutable { return PlainValue(std::in_place_type<V>, fn()); };
  }
  static int AddJsonDump(std::string key, DumpFn fn);
  static int AddPlainDump(std::string key, std::function<PlainValue()> fn);
};

}  // namespace scrap
