// Bullet's heap: its small blocks are recycled through free lists, so a world whose objects come
// and go, wake and settle every frame does not go back to the system allocator.
#pragma once

namespace scrap::physics_detail {

/// Routes Bullet's allocations through the recycling heap. Called before any Bullet object is
/// made (at start-up, by the physics sources); later calls do nothing.
void UseBulletHeap();

/// Tops up the heap's lists of small blocks to what a busy stage's world holds at its peak of
/// pairs (Bullet's per-pair arrays: a compound pair's child algorithms and manifold list, a
/// pair's manifold list, a step's predictive contacts), so a step that meets a new peak takes
/// them from there instead of the system. Called as each world is made; a top-up, not an
/// addition, so a new scene's world holds no more.
void ReservePairBlocks();

}  // namespace scrap::physics_detail
