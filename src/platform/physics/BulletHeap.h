// Bullet's heap: its small blocks are recycled through free lists, so a world whose objects come
// and go, wake and settle every frame does not go back to the system allocator.
#pragma once

namespace scrap::physics_detail {

/// Routes Bullet's allocations through the recycling heap. Called before any Bullet object is
/// made (at start-up, by the physics sources); later calls do nothing.
void UseBulletHeap();

}  // namespace scrap::physics_detail
