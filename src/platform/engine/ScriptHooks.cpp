/*
 * Keeps one list of named callbacks in the current scene, where an entry is a dump producer or a
 * command depending on which of its two functions is set. Registering appends to that list and
 * returns an id, which removal later matches. Without a current scene, registering yields 0 and
 * lookups see an empty list.
 */
#include "platform/engine/ScriptHooks.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

#include "platform/engine/Scene.h"

namespace scrap {

namespace {
struct HookEntry {
  int id;
  std::string name;
  ScriptHooks::DumpFn dump;
  ScriptHooks::CommandFn command;
};
// The scene's hooks; they go with it.
struct Registry : SceneState {
  std::vector<HookEntry> entries;
  // Starts at 1 and only counts up, so 0 stays free to mean not registered and a removed id is not
  // handed out again.
  int nextId = 1;
};
Registry* Reg() {
  Scene* s = Scene::Current();
  return s ? &s->State<Registry>() : nullptr;
}
const std::vector<HookEntry>& Entries() {
  // Static, so the returned reference stays valid when there is no scene.
  static const std::vector<HookEntry> none;
  Registry* r = Reg();
  return r ? r->entries : none;
}
int Add(HookEntry entry) {
  Registry* r = Reg();
  if (!r) return 0;  // no scene to hook into
  const int id = r->nextId++;
  entry.id = id;
  r->entries.push_back(std::move(entry));
  return id;
}
}  // namespace

int ScriptHooks::AddJsonDump(std::string key, DumpFn fn) {
  return Add({0, std::move(key), std::move(fn), nullptr});
}

int ScriptHooks::AddPlainDump(std::string key, std::function<PlainValue()> fn) {
  DumpFn dump = [fn = std::move(fn)]() {
    return std::visit([](auto&& value) { return nlohmann::json(std::move(value)); }, fn());
  };
  return AddJsonDump(std::move(key), std::move(dump));
}

bool ScriptHooks::ParseInt(const std::string& arg, int& out) {
  const char* end = arg.data() + arg.size();
  auto [p, ec] = std::from_chars(arg.data(), end, out);
  // For "12x" parsing stops at the x, so p != end gives false, though out already holds 12.
  return !arg.empty() && ec == std::errc() && p == end;
}

int ScriptHooks::AddCommand(std::string name, CommandFn fn) {
  return Add({0, std::move(name), nullptr, std::move(fn)});
}

void ScriptHooks::Remove(int id) {
  Registry* r = Reg();
  if (!r) return;
  auto& e = r->entries;
  e.erase(std::remove_if(e.begin(), e.end(), [id](const HookEntry& x) { return x.id == id; }), e.end());
}

void ScriptHooks::CollectDump(nlohmann::json& out) {
  for (const HookEntry& e : Entries()) {
    // Entries run in registration order, so for a repeated key the later value replaces the
    // earlier one.
    if (e.dump) out[e.name] = e.dump();
  }
}

bool ScriptHooks::HasCommand(const std::string& name) {
  for (const HookEntry& e : Entries()) {
    if (e.command && e.name == name) return true;
  }
  return false;
}

int ScriptHooks::RunCommand(const std::string& name, const std::vector<std::string>& args,
                            std::string& error) {
  // Newest registration wins, so an object loaded later overrides an older one.
  const auto& entries = Entries();
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (it->command && it->name == name) {
      CommandFn fn = it->command;  // the command may register or remove hooks
      return fn(args, error);
    }
  }
  error = "unknown command \"" + name + "\"";
  return -1;
}

}  // namespace scrap
