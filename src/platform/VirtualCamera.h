// Virtual cameras for the game: follow and look-at cameras, Perlin shake, and the brain that
// picks and blends them onto the real camera.
#pragma once

#include "platform/vcam/CameraBlend.h"
#include "platform/vcam/CameraBrain.h"
#include "platform/vcam/CameraState.h"
#include "platform/vcam/NoisePerlin.h"
#include "platform/vcam/VirtualCamera.h"
#include "platform/vcam/VirtualCameraSystem.h"
