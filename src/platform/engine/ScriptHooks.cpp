#include "platform/engine/ScriptHooks.h"

#include <algorithm>

namespace scrap {

namespace {
struct Entry {
  int id;
  std::string name;
  ScriptHooks::DumpFn dump;
  ScriptHooks::CommandFn command;
};
struct Registry {
  std::vector<Entry> entries;
  int nextId = 1;
};
Registry& Reg() {
  static Registry r;
  return r;
}
}  // namespace

int ScriptHooks::AddDump(std::string key, DumpFn fn) {
  Registry& r = Reg();
  r.entries.push_back({r.nextId, std::move(key), std::move(fn), nullptr});
  return r.nextId++;
}

int ScriptHooks::AddCommand(std::string name, CommandFn fn) {
  Registry& r = Reg();
  r.entries.push_back({r.nextId, std::move(name), nullptr, std::move(fn)});
  return r.nextId++;
}

void ScriptHooks::Remove(int id) {
  auto& e = Reg().entries;
  e.erase(std::remove_if(e.begin(), e.end(), [id](const Entry& x) { return x.id == id; }), e.end());
}

void ScriptHooks::CollectDump(nlohmann::json& out) {
  for (const Entry& e : Reg().entries) {
    if (e.dump) out[e.name] = e.dump();
  }
}

bool ScriptHooks::HasCommand(const std::string& name) {
  for (const Entry& e : Reg().entries) {
    if (e.command && e.name == name) return true;
  }
  return false;
}

int ScriptHooks::RunCommand(const std::string& name, const std::vector<std::string>& args,
                            std::string& error) {
  // Newest registration wins, so a scene loaded later overrides an older one.
  auto& entries = Reg().entries;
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
