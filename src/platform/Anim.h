// The animation seam the game talks to: animators playing controllers of keyframed clips, and
// the interface of components that take animation events.
#pragma once

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationEventReceiver.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/AnimatorSystem.h"
