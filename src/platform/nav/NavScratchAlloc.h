// The tile cache's scratch memory: one buffer rewound at every tile build.
#pragma once

#include <DetourTileCacheBuilder.h>

#include <cstddef>
#include <vector>

namespace scrap {

/// Hands out a tile build's temporary blocks from one buffer, rewound when the next build
/// begins (the tile cache calls reset). A build that outgrows the buffer takes its extra blocks
/// from the heap, and the buffer grows to that build's need at the next rewind, so rebuilding
/// tiles as obstacles come and go allocates nothing once it has seen its largest tile.
class NavScratchAlloc : public dtTileCacheAlloc {
 public:
  NavScratchAlloc() = default;
  NavScratchAlloc(const NavScratchAlloc&) = delete;
  NavScratchAlloc& operator=(const NavScratchAlloc&) = delete;
  ~NavScratchAlloc() override;

  void reset() override;
  void* alloc(const size_t size) override;
  void free(void*) override {}  // given back all at once at the next rewind

  size_t Capacity() const { return buffer_.size(); }

 private:
  static constexpr size_t kAlign = 16;
  std::vector<unsigned char> buffer_;
  size_t used_ = 0;
  size_t needed_ = 0;  // this build's bytes, those that did not fit included
  std::vector<void*> overflow_;
};

}  // namespace scrap
