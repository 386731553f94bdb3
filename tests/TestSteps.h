// The frame and physics step lengths the tests advance the world by.
#pragma once

/// One display frame at 60 frames per second.
inline constexpr float kFrame = 1.0f / 60.0f;
/// One fixed physics step.
inline constexpr float kStep = 0.02f;
