/*
 * Maps layer names to indices and bit masks through a table held in the current scene's state.
 * Reads go through Names, which falls back to the built-in table when no scene is current, while
 * the setters then do nothing.
 */
#include "platform/engine/Layers.h"

#include "platform/engine/Scene.h"

namespace scrap {

namespace {
// The scene's own copy of the table.
struct LayerTable : SceneState {
  Layers::Table names = Layers::BuiltIn();
};

const Layers::Table& Names() {
  Scene* s = Scene::Current();
  return s ? s->State<LayerTable>().names : Layers::BuiltIn();
}
}  // namespace

const Layers::Table& Layers::BuiltIn() {
  static const Table names = [] {
    Table n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
  }();
  return names;
}

void Layers::SetName(int layer, std::string name) {
  Scene* s = Scene::Current();
  if (s && layer >= 0 && layer < 32) {
    s->State<LayerTable>().names[static_cast<size_t>(layer)] = std::move(name);
  }
}

void Layers::SetNames(const Table& names) {
  if (Scene* s = Scene::Current()) s->State<LayerTable>().names = names;
}

int Layers::NameToLayer(std::string_view name) {
  // Unnamed slots hold empty strings, so without this check an empty name would match the first of
  // them, layer 3 in the built-in table.
  if (name.empty()) return -1;
  const Table& n = Names();
  for (size_t i = 0; i < n.size(); ++i) {
    if (n[i] == name) return static_cast<int>(i);
  }
  return -1;
}

const std::string& Layers::LayerToName(int layer) {
  // Static, because the function returns a reference that must outlive the call.
  static const std::string none;
  return layer >= 0 && layer < 32 ? Names()[static_cast<size_t>(layer)] : none;
}

LayerMask Layers::GetMask(std::initializer_list<std::string_view> names) {
  uint32_t mask = 0;
  for (auto name : names) {
    int l = NameToLayer(name);
    // "Default" and "UI" at their built-in places give 1 | 32 = 33.
    if (l >= 0) mask |= 1u << l;
  }
  return LayerMask(mask);
}

}  // namespace scrap
