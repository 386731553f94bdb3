// The role bits UI components carry in Component::UiRoles.
#pragma once

#include <cstdint>

namespace scrap::ui_roles {

inline constexpr uint8_t kRectTransform = 1u << 0;
inline constexpr uint8_t kCanvasGroup = 1u << 1;
inline constexpr uint8_t kCanvas = 1u << 2;
inline constexpr uint8_t kGraphic = 1u << 3;
inline constexpr uint8_t kLayoutGroup = 1u << 4;
inline constexpr uint8_t kRectMask = 1u << 5;
inline constexpr uint8_t kGraphicEffect = 1u << 6;

}  // namespace scrap::ui_roles
