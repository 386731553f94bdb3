// The spline seam: track splines of control points with evaluation, travel and projection,
// and the road mesh extruded along a spline in channels with a repeat count.
#pragma once

#include "platform/spline/SplineComputer.h"
#include "platform/spline/SplineMesh.h"
#include "platform/spline/SplinePoint.h"
