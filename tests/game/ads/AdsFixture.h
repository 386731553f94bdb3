// A small scene for the advertisement rules: the registry, a money counter, an item table of
// three families, the garage's module layers, the three offer widgets on a canvas, the ad
// manager and analytics, and a recording publisher SDK that pays only when told to.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "game/ads/AdManager.h"
#include "game/ads/AnalyticsManager.h"
#include "game/ads/RewardedItemAD.h"
#include "game/ads/RewardedMoneyAD.h"
#include "game/ads/RewardedUpgradeAD.h"
#include "game/core/EventManager.h"
#include "game/core/MainManager.h"
#include "game/garage/InventoryManager.h"
#include "game/garage/Module.h"
#include "game/garage/ModuleSorter.h"
#include "game/garage/Slot.h"
#include "game/ui/MoneyManager.h"
#include "game/ui/UIManager.h"
#include "platform/Engine.h"
#include "platform/PublisherSdk.h"
#include "platform/UI.h"

namespace scrap::test {

/// Records what the game asks of the SDK; a rewarded advertisement pays only on Pay().
class RecordingSdk : public PublisherSdk {
 public:
  bool ready = true;
  int banners = 0;
  int interstitials = 0;
  std::vector<std::string> rewarded;  // kinds asked for
  std::vector<std::string> offers;
  std::vector<std::string> reports;  // "start 1", "win 1", "lose 2", "manual_restart 2"

  /// The advertisement shown last ran to its end: every handler waiting hears it.
  void Pay() {
    auto waiting = handlers_;
    for (auto& [id, h] : waiting) h(RewardInfo{});
  }
  int Waiting() const { return static_cast<int>(handlers_.size()); }

  void ShowBanner() override { ++banners; }
  void ShowInterstitial() override { ++interstitials; }
  bool IsRewardedReady() override { return ready; }
  void ShowRewarded(std::string_view kind) override { rewarded.emplace_back(kind); }
  int SubscribeRewardReceived(RewardHandler handler) override {
    handlers_.emplace_back(next_, std::move(handler));
    return next_++;
  }
  void UnsubscribeRewardReceived(int id) override {
    std::erase_if(handlers_, [id](auto& p) { return p.first == id; });
  }
  int SubscribeInterstitialHidden(std::function<void()>) override { return next_++; }
  void UnsubscribeInterstitialHidden(int) override {}
  void ReportOffer(std::string_view kind) override { offers.emplace_back(kind); }
  void ReportLevelStart(std::string_view level, bool, std::string_view, std::string_view) override {
    reports.push_back("start " + std::string(level));
  }
  void ReportLevelFinished(std::string_view level, LevelFinishedResult result, std::string_view,
                           std::string_view, std::string_view) override {
    const char* names[] = {"win", "lose", "manual_restart"};
    reports.push_back(std::string(names[static_cast<int>(result)]) + " " + std::string(level));
  }
  void ReportItemUpgraded(std::string_view, int, ChangeCondition) override {}
  void StartSdk() override {}
  void StartSdk(std::string_view) override {}

 private:
  std::vector<std::pair<int, RewardHandler>> handlers_;
  int next_ = 1;
};

class AdsFixture : public ::testing::Test {
 protected:
  // Item ids of the fixture's table.
  static constexpr int kBlock1 = 1, kBlock2 = 2, kCannon1 = 3, kCannon2 = 4, kWheel1 = 5;

  AdsFixture() : installed(&sdk) {
    Log::SetEchoToStderr(false);
    scene.AddSubsystem<SettingsStore>();
    CanvasSystem::Install(scene);
  }
  ~AdsFixture() override { Log::SetEchoToStderr(true); }

  // Builds and activates the scene; no frame has run yet.
  void Build(int levelContinuous) {
    Settings::SetFloat("Version", 0.25f);
    Settings::SetString("ModulesInserted", "AQ==");
    Settings::SetInt(AnalyticsManager::kLevelKey, levelContinuous);
    root = scene.CreateStaged("Root");
    root->AddComponent<MainManager>();
    root->AddComponent<EventManager>();
    money = scene.CreateStaged("Money", root->transform())->AddComponent<MoneyManager>();
    inventory =
        scene.CreateStaged("Inventory", root->transform())->AddComponent<InventoryManager>();
    auto& items = inventory->itemsSO.MutableItems();
    items.resize(6);
    const std::pair<const char*, const char*> table[] = {
        {"", ""},         {"Block_1", "Block_2"}, {"Block_2", ""}, {"Cannon_1", "Cannon_2"},
        {"Cannon_2", ""}, {"Wheel_1", "Wheel_2"}};  // no Wheel_2
    for (size_t i = 1; i < items.size(); ++i) {
      items[i].name = table[i].first;
      items[i].itemName = table[i].first;
      items[i].nextLevelItem = table[i].second;
    }
    GameObject* ui = scene.CreateStaged("UI", root->transform());
    canvas = ui->AddComponent<Canvas>();
    ui->AddComponent<RectTransform>();
    GameObject* sorterObject = scene.CreateStaged("Modules", ui->transform());
    sorter = sorterObject->AddComponent<ModuleSorter>();
    sorter->middleParent = scene.CreateStaged("Middle", sorterObject->transform())->transform();
    sorter->frontParent = scene.CreateStaged("Front", sorterObject->transform())->transform();
    screens = ui->AddComponent<UIManager>();
    screens->moduleSorter = sorter;

    upgrade = Widget<RewardedUpgradeAD>("FinishUpgrade", ui);
    upgrade->itemIcon = scene.CreateStaged("Icon", upgrade->transform())->AddComponent<Image>();
    upgrade->itemLevelText =
        scene.CreateStaged("Level", upgrade->transform())->AddComponent<TextLabel>();
    lobbyUpgrade = Widget<RewardedUpgradeAD>("GarageUpgrade", ui);
    lobbyUpgrade->lobby = true;
    moneyOffer = Widget<RewardedMoneyAD>("MoneyOffer", ui);
    GameObject* arrow = scene.CreateStaged("Arrow", moneyOffer->transform());
    arrow->transform()->SetLocalRotation(math::Euler(0, 0, 80));
    moneyOffer->arrow = arrow->AddComponent<Image>();
    moneyOffer->moneyCountText =
        scene.CreateStaged("Total", moneyOffer->transform())->AddComponent<TextLabel>();
    item = Widget<RewardedItemAD>("ItemOffer", ui);

    GameObject* adsObject = scene.CreateStaged("Ads", root->transform());
    ads = adsObject->AddComponent<AdManager>();
    ads->_levelEndUpgradeAD = upgrade;
    ads->_lobbyUpgradeAD = lobbyUpgrade;
    ads->_moneyAD = moneyOffer;
    ads->_itemAD = item;
    ads->upgradableItemsNames = {"Block", "Cannon", "Wheel"};
    analytics = adsObject->AddComponent<AnalyticsManager>();
    scene.Activate(root);
  }

  // A module of item id in a garage layer.
  Module* AddModule(int id, bool wheelLayer = false) {
    Transform* layer = (wheelLayer ? sorter->middleParent : sorter->frontParent).Get();
    GameObject* go = scene.CreateObject("Module" + std::to_string(id), layer);
    auto* m = go->AddComponent<Module>();
    m->AssignID(id);
    return m;
  }

  void Seconds(float s) {
    const int n = static_cast<int>(s * 60.0f + 0.5f);
    for (int i = 0; i < n; ++i) scene.Tick(1.0f / 60.0f);
  }
  nlohmann::json Dump(const char* key) {
    nlohmann::json out;
    ScriptHooks::CollectDump(out);
    return out.contains(key) ? out[key] : nlohmann::json();
  }

  RecordingSdk sdk;
  PublisherSdk::Scoped installed;
  Scene scene;
  GameObject* root = nullptr;
  MoneyManager* money = nullptr;
  InventoryManager* inventory = nullptr;
  Canvas* canvas = nullptr;
  ModuleSorter* sorter = nullptr;
  UIManager* screens = nullptr;
  RewardedUpgradeAD *upgrade = nullptr, *lobbyUpgrade = nullptr;
  RewardedMoneyAD* moneyOffer = nullptr;
  RewardedItemAD* item = nullptr;
  AdManager* ads = nullptr;
  AnalyticsManager* analytics = nullptr;

 private:
  // An inactive full-size widget with its canvas group, a pointer target at its root.
  template <class T>
  T* Widget(const std::string& name, GameObject* parent) {
    GameObject* go = scene.CreateStaged(name, parent->transform());
    auto* rect = go->AddComponent<RectTransform>();
    rect->SetAnchors(Vector2(0), Vector2(1));
    rect->SetSizeDelta(Vector2(0));
    go->AddComponent<Image>();
    auto* group = go->AddComponent<CanvasGroup>();
    group->alpha = 0.0f;
    group->blocksRaycasts = false;
    T* widget = go->AddComponent<T>();
    widget->canvasGroup = group;
    go->SetActive(false);
    return widget;
  }
};

}  // namespace scrap::test
