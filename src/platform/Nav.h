// The navigation seam: walkable surfaces built from the road geometry, agents that walk them
// in a crowd, and obstacles that carve holes agents walk around.
#pragma once

#include "platform/nav/NavAgent.h"
#include "platform/nav/NavObstacle.h"
#include "platform/nav/NavSurface.h"
#include "platform/nav/NavWorld.h"
