// The tween library seam: timed changes of values, positions, rotations, scales and colours
// with easing, delays, loops and callbacks, punches, shakes, jumps and tween sequences.
#pragma once

#include "platform/tween/Ease.h"
#include "platform/tween/TweenContent.h"
#include "platform/tween/TweenHandle.h"
#include "platform/tween/TweenId.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/Tweens.h"
