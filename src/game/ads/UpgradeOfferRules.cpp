/*
 * Decides which modules an upgrade offer names, using plain values and a random function supplied
 * by the caller. Pick thins the candidates to one per family, shuffles them, settles the
 * next-level family if the caller gave none, and returns the indices that lead to it.
 */
#include "game/ads/UpgradeOfferRules.h"

#include <algorithm>
#include <utility>

namespace scrap {

std::string UpgradeOfferRules::Family(const std::string& assetName) {
  return assetName.size() >= 2 ? assetName.substr(0, assetName.size() - 2) : std::string();
}

std::vector<size_t> UpgradeOfferRules::Pick(const std::vector<Candidate>& candidates,
                                            const std::vector<std::string>& upgradable,
                                            std::optional<std::string>& chosen,
                                            const RandomRange& random) {
  // One module per family, the first met in hierarchy order.
  std::vector<size_t> kept;
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (candidates[i].itemId <= 0) continue;
    const bool seen = std::any_of(kept.begin(), kept.end(), [&](size_t k) {
      return candidates[k].family == candidates[i].family;
    });
    if (!seen) kept.push_back(i);
  }
  // Shuffle: entry i swaps with a random entry from i on.
  for (size_t i = 0; i + 1 < kept.size(); ++i) {
    // The lower bound includes i, so an entry may stay in place; with three kept the ranges are
    // [0, 3) and [1, 3), and the last needs no draw.
    const int j = random(static_cast<int>(i), static_cast<int>(kept.size()));
    std::swap(kept[i], kept[static_cast<size_t>(j)]);
  }
  const auto hasNext = [&](size_t k) {
    return candidates[k].itemId > 0 && !candidates[k].nextFamily.empty();
  };
  if (!chosen) {
    for (size_t k : kept) {
      if (!hasNext(k)) continue;
      const std::string& next = candidates[k].nextFamily;
      // The loop goes on after a match and a later one overwrites chosen, so the shuffle decides
      // which listed family wins.
      if (std::find(upgradable.begin(), upgradable.end(), next) != upgradable.end()) chosen = next;
    }
  }
  std::vector<size_t> out;
  if (!chosen) return out;
  for (size_t k : kept) {
    if (hasNext(k) && candidates[k].nextFamily == *chosen) out.push_back(k);
  }
  return out;
}

}  // namespace scrap
