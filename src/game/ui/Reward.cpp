/*
 * Fills a Reward from a JSON object: it checks every key against the known fields first, then
 * reads those present, so an absent field keeps the value already in out.
 */
#include "game/ui/Reward.h"

#include <nlohmann/json.hpp>
#include <string_view>

namespace scrap {

void ContentValue<Reward>::Parse(ContentReader& r, const nlohmann::json& v, Reward& out) {
  if (!v.is_object()) r.Fail("a reward is an object {\"money\": ..., \"items\": [...], ...}");
  static constexpr std::string_view kFields[] = {
      "money",       "items",          "chooseRewards", "remainingLockedItems",
      "bonusItemAD", "bonusUpgradeAD", "bonusMoneyAD",  "itemsForChoose"};
  for (auto it = v.begin(); it != v.end(); ++it) {
    bool known = false;
    // A misspelt key would otherwise go unnoticed and leave its field at the default.
    for (std::string_view f : kFields) known = known || it.key() == f;
    if (!known) r.Fail("unknown reward field \"" + it.key() + "\"");
  }
  auto flag = [&](const char* key, bool& into) {
    if (v.contains(key)) ContentValue<bool>::Parse(r, v[key], into);
  };
  if (v.contains("money")) ContentValue<int>::Parse(r, v["money"], out.money);
  if (v.contains("items")) ContentValue<std::vector<std::string>>::Parse(r, v["items"], out.items);
  flag("chooseRewards", out.chooseRewards);
  flag("remainingLockedItems", out.remainingLockedItems);
  flag("bonusItemAD", out.bonusItemAD);
  flag("bonusUpgradeAD", out.bonusUpgradeAD);
  flag("bonusMoneyAD", out.bonusMoneyAD);
  if (v.contains("itemsForChoose")) {
    ContentValue<std::vector<std::string>>::Parse(r, v["itemsForChoose"], out.itemsForChoose);
  }
  // With kCurveMoney at -1, the values -1 and 0 pass and -2 fails.
  if (out.money < Reward::kCurveMoney) r.Fail("reward money is -1 (the curve) or at least 0");
}

}  // namespace scrap
