// Which garage modules the upgrade offer proposes: one per item family, the family chosen among
// those the offer may propose, in a shuffled order.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace scrap {

/// The rule on plain values, so it is tested without a garage.
class UpgradeOfferRules {
 public:
  /// One module of the garage, in hierarchy order.
  struct Candidate {
    int itemId = 0;
    std::string family;      // of the module's own item
    std::string nextFamily;  // of its next level; "" when there is no next level to go to
  };
  /// A random whole number in [min, max).
  using RandomRange = std::function<int(int min, int max)>;

  /// The family of an asset name: the name without its last two characters ("Cannon_2" ->
  /// "Cannon"); "" for shorter names.
  static std::string Family(const std::string& assetName);

  /// Keeps the first module of each family (item id above 0), shuffles them, and returns the
  /// indices (into candidates) of those whose next level is of family chosen. Without a chosen
  /// family, the last kept module in shuffled order whose next family is listed in upgradable
  /// chooses it (chosen is set); none found leaves it empty and nothing is returned.
  static std::vector<size_t> Pick(const std::vector<Candidate>& candidates,
                                  const std::vector<std::string>& upgradable,
                                  std::optional<std::string>& chosen, const RandomRange& random);
};

}  // namespace scrap
