/*
 * Drives the garage's upgrade panel: an iris over the drop zone, an info pad and the effects of an
 * upgrade. The zone image's raycast flag doubles as the open state, so it changes when a move
 * starts and not when the halves arrive. Both pad positions are measured from one base x, captured
 * before the first slide. The part effect leaves the panel's hierarchy on first use, after which
 * the panel has to destroy it itself.
 */
#include "game/garage/UpgradeManager.h"

#include <charconv>

#include "game/core/MainManager.h"
#include "game/garage/InventoryItemSO.h"
#include "game/garage/InventoryManager.h"
#include "game/ui/UiBurst.h"
#include "platform/Tween.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(UpgradeManager);

void UpgradeManager::Load(ContentReader& r) {
  r.Read("leftIrisPart", leftIrisPart);
  r.Read("rightIrisPart", rightIrisPart);
  r.Read("mainImg", mainImg);
  r.Read("glowFX", glowFX);
  r.Read("infoPad", infoPad);
  r.Read("itemIcon", itemIcon);
  r.Read("costText", costText);
  r.Read("levelText", levelText);
  r.Read("upgradeFX", upgradeFX);
  r.Read("carPartUpgradeFX", carPartUpgradeFX);
}

void UpgradeManager::Awake() {
  gameObject()->GetScene()->SetSingleton(this);
  // The panel starts closed: the zone takes no pointer, whatever the file says.
  if (Image* zone = mainImg.Get()) zone->raycastTarget = false;
}

void UpgradeManager::Start() {
  CaptureBase();
}

void UpgradeManager::OnDestroy() {
  Scene* scene = gameObject()->GetScene();
  // Clears the entry only while it still names this panel, so another panel that has registered
  // since stays reachable.
  if (scene->SingletonOf<UpgradeManager>() == this) scene->SetSingleton<UpgradeManager>(nullptr);
  // Once detached the effect is no longer below the panel and would outlive it.
  if (fxDetached_) {
    if (ParticleSystem* fx = carPartUpgradeFX.Get())
      gameObject()->GetScene()->Destroy(fx->gameObject());
  }
}

void UpgradeManager::CaptureBase() {
  // The base is read once, before the pad slides. Reading it again after a slide would take the
  // shifted x as the base and move both positions by kPadSlide. While infoPad is null the flag
  // stays false, so a later call tries again.
  if (baseCaptured_ || !infoPad) return;
  // The pad's x comes from its anchors, which only the layout pass resolves.
  Canvas::ForceUpdateCanvases();
  baseInfoLocalPositionX = infoPad->LocalPosition().x;
  baseCaptured_ = true;
}

bool UpgradeManager::IsIrisOpen() const {
  const Image* zone = mainImg.Get();
  return zone && zone->raycastTarget;
}

void UpgradeManager::OpenIris() {
  Transform* left = leftIrisPart.Get();
  Transform* right = rightIrisPart.Get();
  if (left && Tweens::IsTweening(left)) {
    Tweens::Kill(left, false);
    if (right) Tweens::Kill(right, false);
  }
  if (Image* zone = mainImg.Get()) zone->raycastTarget = true;
  if (left) Tweens::LocalMoveX(left, -kIrisOpenX, kIrisSeconds).SetEase(Ease::InQuad);
  if (right) Tweens::LocalMoveX(right, kIrisOpenX, kIrisSeconds).SetEase(Ease::InQuad);
  // Must follow the kills above: killing a right half that is still closing runs its glowOff
  // callback, which would otherwise switch the glow off again.
  if (GameObject* glow = glowFX.Get()) glow->SetActive(true);
}

void UpgradeManager::CloseIris() {
  // Comes before the open check because the pad can be out while the iris is closed, as when
  // UpgradabilityCheck finds the balance too low.
  HideUpgradeInfo();
  if (!IsIrisOpen()) return;
  Transform* left = leftIrisPart.Get();
  Transform* right = rightIrisPart.Get();
  if (left && Tweens::IsTweening(left)) {
    Tweens::Kill(left, false);
    if (right) Tweens::Kill(right, false);
  }
  // Needs no null test, since IsIrisOpen returns true only when mainImg is present.
  mainImg->raycastTarget = false;
  if (left) Tweens::LocalMoveX(left, 0.0f, kIrisSeconds);
  // A copy of the reference goes into the callback, which can run long after this method has
  // returned and so must not depend on the panel or on a local variable.
  Ref<GameObject> glow = glowFX;
  auto glowOff = [glow] {
    if (GameObject* g = glow.Get()) g->SetActive(false);
  };
  if (right) {
    // The kill callback also runs on completion, so this covers both ends of the tween.
    Tweens::LocalMoveX(right, 0.0f, kIrisSeconds).OnKill(glowOff);
  } else {
    glowOff();
  }
}

std::string UpgradeManager::LevelLabel(const std::string& itemName, const std::string& nextName) {
  // The size test also keeps the start of substr inside nextName. For "Saw9" and "Saw10" the cut
  // is at index 3 and leaves "10".
  if (itemName.empty() || nextName.size() < itemName.size()) return "";
  const std::string digits = nextName.substr(itemName.size() - 1);
  int level = 0;
  const char* end = digits.data() + digits.size();
  auto [p, ec] = std::from_chars(digits.data(), end, level);
  // from_chars stops at the first character that is no digit, so "4b" would pass as 4. Comparing p
  // with end rejects such text and returns it unchanged.
  if (ec != std::errc() || p != end) return digits;
  return std::to_string(level);
}

void UpgradeManager::ShowUpgradeInfo(const InventoryItemSO& itemSO) {
  CaptureBase();
  if (Transform* pad = infoPad.Get()) {
    if (Tweens::IsTweening(pad)) Tweens::Kill(pad, true);
    Tweens::LocalMoveX(pad, baseInfoLocalPositionX - kPadSlide, kPadSeconds);
  }
  const InventoryManager* inventory = MainManager::Find(&MainManager::inventoryManager);
  const InventoryItemSO* next =
      inventory ? inventory->itemsSO.Get(inventory->itemsSO.IdOfName(itemSO.nextLevelItem))
                : nullptr;
  if (Image* icon = itemIcon.Get(); icon && next && !next->sprite.empty()) {
    if (Texture2D* sprite = Sprites::Get(next->sprite)) icon->sprite = sprite;
  }
  if (TextLabel* cost = costText.Get()) cost->SetText(std::to_string(itemSO.upgradeCost));
  if (TextLabel* level = levelText.Get()) {
    // When the table has no entry for the next level, the label is still formed from the name in
    // nextLevelItem.
    level->SetText(LevelLabel(itemSO.name, next ? next->name : itemSO.nextLevelItem));
  }
}

void UpgradeManager::HideUpgradeInfo() {
  CaptureBase();
  Transform* pad = infoPad.Get();
  if (!pad) return;
  if (Tweens::IsTweening(pad)) Tweens::Kill(pad, true);
  Tweens::LocalMoveX(pad, baseInfoLocalPositionX + kPadSlide, kPadSeconds).SetEase(Ease::InQuad);
}

void UpgradeManager::PlayFX() {
  if (UiBurst* fx = upgradeFX.Get()) fx->Play();
}

void UpgradeManager::PlayUpgradePartFX(const Vector3& position) {
  Log::Info("Play Upgrade FX");
  ParticleSystem* fx = carPartUpgradeFX.Get();
  if (!fx) return;
  if (!fxDetached_) {
    // It lives in the panel's file but plays in the world: out of the canvas, unscaled.
    fx->transform()->SetParent(nullptr, false);
    fx->transform()->SetLocalScale(Vector3(1.0f));
    fx->transform()->SetLocalRotation(Quaternion(1, 0, 0, 0));
    fxDetached_ = true;
  }
  fx->transform()->SetPosition(position);
  fx->Play();
}

}  // namespace scrap
