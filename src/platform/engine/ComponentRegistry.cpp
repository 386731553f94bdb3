/*
 * Keeps two tables: class names to factories, and C++ types to the name stored in the first table.
 * Register fills both, Create builds by name, and NameOf goes back from an object to its name.
 */
#include "platform/engine/ComponentRegistry.h"

#include <map>
#include <unordered_map>

namespace scrap {

namespace {
struct RegistryEntry {
  std::string name;
  ComponentRegistry::Factory factory;
};
std::map<std::string, RegistryEntry, std::less<>>& ByName() {
  // A static inside the function is built on first use, so registrations running during static
  // initialization find the map ready in whatever order the .cpp files start.
  static std::map<std::string, RegistryEntry, std::less<>> m;
  return m;
}
std::unordered_map<std::type_index, const std::string*>& ByType() {
  static std::unordered_map<std::type_index, const std::string*> m;
  return m;
}
}  // namespace

bool ComponentRegistry::Register(const std::string& name, std::type_index type, Factory f) {
  auto [it, inserted] = ByName().try_emplace(name, RegistryEntry{name, f});
  // std::map never moves its nodes, so this pointer stays good as more classes register.
  ByType()[type] = &it->second.name;
  return inserted;
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
  auto it = ByName().find(name);
  if (it == ByName().end()) return nullptr;
  auto c = it->second.factory();
  c->typeName_ = &it->second.name;
  return c;
}

bool ComponentRegistry::Has(std::string_view name) {
  return ByName().count(name) > 0;
}

const std::string* ComponentRegistry::NameOf(const Component& c) {
  auto it = ByType().find(std::type_index(typeid(c)));
  return it == ByType().end() ? nullptr : it->second;
}

}  // namespace scrap
