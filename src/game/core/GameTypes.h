// The game's shared kinds: parts, abilities, weapons, utilities, tutorial steps and ad rewards.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace scrap {

/// What kind of module a part is; the numbers are the content values.
enum class PartType : int32_t {
  Middle = 0,
  Wheel = 1,
  Engine = 2,
  Core = 3,
  Weapon = 4,
  Utility = 5
};

// Mount types and module classes (`MountType`, `ClassType`) belong to the garage, with their
// content forms: garage/GarageTypes.h.

/// What an ability button fires or triggers.
enum class AbilityType : int32_t {
  Turret = 0,
  Gun = 1,
  Blaster = 2,
  Missile = 3,
  ForceField = 4,
  TurboBoost = 5
};

/// The content names of the ability types, in their numbers' order.
inline const std::initializer_list<std::string_view> kAbilityTypeNames = {
    "Turret", "Gun", "Blaster", "Missile", "ForceField", "TurboBoost"};

enum class WeaponType : int32_t { Turret = 0, Gun = 1, Blaster = 2, Missile = 3 };
enum class UtilityType : int32_t { Shield = 0, Booster = 1 };

/// The tutorial's steps; All stands for every step at once.
enum class TutorType : int32_t {
  InstallEngine = 0,
  InstallBumper = 1,
  UpgradeItem = 2,
  TapToUse = 3,
  InstallMissile = 4,
  ChooseReward = 5,
  All = 6
};

/// What a rewarded advertisement pays; the names are the ones analytics reports.
enum class AdRewardType : int32_t {
  revive = 0,
  multiply = 1,
  skin = 2,
  skin_1 = 3,
  skin_2 = 4,
  skin_3 = 5,
  coins_1 = 6,
  coins_2 = 7,
  coins_3 = 8,
  bonus_level = 9,
  upgrade_attack = 10,
  upgrade_def = 11,
  upgrade_speed = 12,
  upgrade_spawn = 13,
  upgrade_hp = 14,
  upgrade_income = 15,
  other = 16,
  win_screen_coinsx2 = 17,
  lab_upgrade = 18,
  win_screen_getSkin = 19,
  daily_claimx3 = 20,
  daily_restore = 21,
  daily = 22,
  milestone = 23,
  item = 24
};

/// Where an interstitial showed, for analytics. How a stage ended and why an item changed level
/// (`LevelFinishedResult`, `ChangeCondition`) are the SDK's report kinds, in
/// platform/PublisherSdk.h.
enum class InterstitialTypes : int32_t { game = 0, menu = 1 };

}  // namespace scrap
