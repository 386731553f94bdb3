// The table of component classes that content files can name.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "platform/engine/Component.h"

namespace scrap {

/// Maps class names to factories. Each component class registers itself once, in its .cpp:
/// SCRAP_REGISTER_COMPONENT(MyComponent);
class ComponentRegistry {
 public:
  using Factory = std::unique_ptr<Component> (*)();
  static bool Register(const std::string& name, std::type_index type, Factory factory);
  template <class T>
  static bool Register(const std::string& name) {
    return Register(name, std::type_index(typeid(T)),
                    []() -> std::unique_ptr<Component> { return std::make_unique<T>(); });
  }
  /// A new component of the named class, or null when no class has that name.
  static std::unique_ptr<Component> Create(std::string_view name);
  static bool Has(std::string_view name);
  /// The registered name of c's class, or null.
  static const std::string* NameOf(const Component& c);
};

}  // namespace scrap

#define SCRAP_REGISTER_COMPONENT(Type)                         \
  [[maybe_unused]] static const bool kScrapRegistered_##Type = \
      ::scrap::ComponentRegistry::Register<Type>(#Type)
