// The game's in-place shuffle of a list.
#pragma once

#include <utility>
#include <vector>

#include "platform/Engine.h"

namespace scrap {

/// For i from 0 to count − 2, swaps entry i with entry j, j a random integer in [i, count).
template <class T>
void Shuffle(std::vector<T>& list) {
  const int count = static_cast<int>(list.size());
  for (int i = 0; i + 1 < count; ++i) {
    int j = Random::Range(i, count);
    std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
  }
}

}  // namespace scrap
