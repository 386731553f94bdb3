#include "platform/engine/Layers.h"

#include <array>

namespace scrap {

namespace {
std::array<std::string, 32>& Names() {
  static std::array<std::string, 32> names = [] {
    std::array<std::string, 32> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
  }();
  return names;
}
}  // namespace

void Layers::SetName(int layer, std::string name) {
  if (layer >= 0 && layer < 32) Names()[static_cast<size_t>(layer)] = std::move(name);
}

int Layers::NameToLayer(std::string_view name) {
  if (name.empty()) return -1;
  auto& n = Names();
  for (size_t i = 0; i < n.size(); ++i) {
    if (n[i] == name) return static_cast<int>(i);
  }
  return -1;
}

const std::string& Layers::LayerToName(int layer) {
  static const std::string none;
  return layer >= 0 && layer < 32 ? Names()[static_cast<size_t>(layer)] : none;
}

LayerMask Layers::GetMask(std::initializer_list<std::string_view> names) {
  uint32_t mask = 0;
  for (auto name : names) {
    int l = NameToLayer(name);
    if (l >= 0) mask |= 1u << l;
  }
  return LayerMask(mask);
}

void Layers::Reset() {
  auto& n = Names();
  for (auto& s : n) s.clear();
  n[0] = "Default";
  n[1] = "TransparentFX";
  n[2] = "Ignore Raycast";
  n[4] = "Water";
  n[5] = "UI";
}

}  // namespace scrap
