// The engine seam the game talks to: objects and components, the scene and its frame order,
// time, random numbers, input, timed sequences, content files and the log.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ContentLibrary.h"
#include "platform/engine/ContentReader.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Log.h"
#include "platform/engine/MeshData.h"
#include "platform/engine/Overlay2D.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/Object.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Sequence.h"
#include "platform/engine/Template.h"
#include "platform/engine/Texture2D.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
