// Detour's heap: its blocks (a rebuilt tile's polygons, above all) are recycled through the
// engine's free lists, so obstacles carved and lifted during play do not go to the system.
#pragma once

namespace scrap::nav_detail {

/// Routes Detour's allocations through the recycling heap. Called before any Detour object is
/// made (at start-up, by the navigation sources); later calls do nothing.
void UseDetourHeap();

}  // namespace scrap::nav_detail
