// The UI seam the game talks to: canvases laid out on the 1080 x 1920 portrait reference, rect
// transforms, images, canvas groups, grid layout, buttons, sliders, the cooldown and shine
// effects, UI tweens, the pointer event system and the test driver that presses and drags
// through it.
#pragma once

#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasSystem.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/LinearLayoutGroup.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Sprites.h"
#include "platform/ui/UIEffect.h"
#include "platform/ui/UIShiny.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/ui/UiTweens.h"
#include "platform/ui/WorldAnchor.h"
