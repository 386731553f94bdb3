#include "game/tutorial/TutorialManager.h"

#include <nlohmann/json.hpp>

#include "game/combat/AbilityButton.h"
#include "game/combat/AbilityManager.h"
#include "game/core/EventManager.h"
#include "game/core/GameAction.h"
#include "game/core/LevelManager.h"
#include "game/core/MainManager.h"
#include "game/core/StoredPrefs.h"
#include "game/garage/InventoryItem.h"
#include "game/garage/GridModel.h"
#include "game/garage/InventoryManager.h"
#include "game/garage/Module.h"
#include "game/garage/UpgradeManager.h"
#include "game/garage/Slot.h"
#include "game/garage/SlotManager.h"
#include "game/ui/UIManager.h"
#include "platform/Anim.h"
#include "platform/UI.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(TutorialManager);

namespace {

// The item whose tile the upgrade hand starts from (the cheap bumper of the upgrade lesson).
constexpr int kUpgradeLessonItemId = 32;
constexpr float kUpgradeStartDelay = 0.5f;
constexpr float kCaptionPulseScale = 1.1f;
constexpr float kCaptionPulseSeconds = 1.0f;
constexpr float kHandInterval = 1.0f;
constexpr float kHandFade = 0.5f;
constexpr float kHandTravel = 1.0f;
// How often a shown install lesson checks that its hand still starts on its piece.
constexpr float kHandRecheck = 0.25f;
constexpr float kTapFadeDelay = 1.0f;
constexpr float kTapFade = 0.5f;

const char* StepName(TutorType step) {
  switch (step) {
    case TutorType::InstallEngine: return "InstallEngine";
    case TutorType::InstallBumper: return "InstallBumper";
    case TutorType::UpgradeItem: return "UpgradeItem";
    case TutorType::TapToUse: return "TapToUse";
    case TutorType::InstallMissile: return "InstallMissile";
    case TutorType::ChooseReward: return "ChooseReward";
    case TutorType::All: return "All";
  }
  return "All";
}

UIManager* Ui() { return MainManager::Find(&MainManager::uiManager); }
const LevelManager* Levels() { return MainManager::Find(&MainManager::levelManager); }

bool AtLevel(int level, int stage = 0) {
  const LevelManager* levels = Levels();
  return levels && levels->currentLevel == level && (stage == 0 || levels->currentStage == stage);
}

void ShowStart() {
  if (UIManager* ui = Ui()) ui->ShowStartButton();
}

constexpr TutorType kSteps[] = {TutorType::InstallEngine, TutorType::InstallBumper,
                                TutorType::UpgradeItem,   TutorType::TapToUse,
                                TutorType::InstallMissile, TutorType::ChooseReward};

// Where an object shows on screen now (window pixels): the centre of its rectangle after a fresh
// layout, so a tile added this frame is found where it will be drawn.
Vector3 CenterOf(const Transform* t) {
  if (!t) return Vector3(0.0f);
  CanvasSystem::Get(*t->gameObject()->GetScene()).Refresh();
  if (const RectTransform* rt = t->gameObject()->GetComponent<RectTransform>()) {
    const Vector2 c = rt->ScreenCenter();
    return Vector3(c.x, c.y, 0.0f);
  }
  return t->Position();
}

// The first slot open to a one-cell piece of this mount, as the grid's rules say now.
const Transform* FirstOpenSlot(MountType mount) {
  const SlotManager* slots = MainManager::Find(&MainManager::slotManager);
  if (!slots) return nullptr;
  const std::vector<int> open = slots->Model().Compatible(GridPiece{mount, {1, 1}, false});
  if (open.empty()) return nullptr;
  const Slot* slot = slots->slotList[static_cast<size_t>(open.front())].Get();
  return slot ? slot->transform() : nullptr;
}

}  // namespace

void ContentValue<TutorialLesson>::Parse(ContentReader& r, const nlohmann::json& v,
                                         TutorialLesson& out) {
  if (!v.is_object()) r.Fail("expected a lesson object");
  ContentReader lesson(r.Context(), v, r.Where());
  std::string step;
  lesson.Require("step", step);
  bool known = false;
  for (TutorType each : kSteps) {
    if (step == StepName(each)) {
      out.step = each;
      known = true;
    }
  }
  if (!known) lesson.Fail("unknown tutorial step \"" + step + "\"");
  lesson.Require("itemId", out.itemId);
  lesson.Require("mount", out.mount);
  lesson.CheckAllRead();
}

void TutorialManager::Load(ContentReader& r) {
  r.Read("handImage", handImage);
  r.Read("anim", anim);
  r.Read("upgradeEquipText", upgradeEquipText);
  r.Read("chooseRewardPointers", chooseRewardPointers);
  r.Read("lessons", lessons);
  r.ReadEnum("tapAbility", tapAbility, kAbilityTypeNames);
}

void TutorialManager::Awake() {
  if (MainManager* main = MainManager::Instance()) main->tutorialManager = this;
  if (!subscribed_) {
    EventManager::OnLevelEnd += GameAction::Bind(this, &TutorialManager::DisableTutorialOnFinish);
    subscribed_ = true;
  }
  Ref<TutorialManager> self(this);
  dumpHook_ = ScriptHooks::AddDump("tutorial", [self]() -> nlohmann::json {
    nlohmann::json out = nlohmann::json::object();
    out["active"] = self && self->TutorialActive();
    out["step"] = self && self->TutorialActive() ? StepName(self->ActiveStep()) : "";
    out["completed"] = self && self->tutorialCompleted;
    Vector3 from, to;
    if (self && self->HandPath(from, to)) {
      out["hand"] = {{"from", {from.x, from.y}}, {"to", {to.x, to.y}}};
      if (const Transform* mover = self->HandMover()) {
        const Vector3 at = mover->Position();
        out["hand"]["at"] = {at.x, at.y};
      }
    }
    return out;
  });
}

void TutorialManager::OnDestroy() {
  if (subscribed_) {
    EventManager::OnLevelEnd -= GameAction::Bind(this, &TutorialManager::DisableTutorialOnFinish);
    subscribed_ = false;
  }
  if (dumpHook_) ScriptHooks::Remove(dumpHook_);
  dumpHook_ = 0;
  MainManager* main = MainManager::Instance();
  if (main && main->tutorialManager == this) main->tutorialManager = nullptr;
}

bool TutorialManager::TutorialActive() const { return active_; }

bool TutorialManager::TutorialCompleted() const { return tutorialCompleted; }

void TutorialManager::SetPointer(const char* parameter, bool on) {
  if (Animator* a = anim.Get()) a->SetBool(parameter, on);
}

void TutorialManager::StartTutorial(TutorType step) {
  if (active_ || tutorialCompleted) return;
  switch (step) {
    case TutorType::InstallEngine:
    case TutorType::InstallBumper:
      SetPointer(StepName(step), true);
      if (gameObject()->ActiveInHierarchy()) StartSequence(PointSequence(step));
      break;
    case TutorType::UpgradeItem:
      if (UIManager* ui = Ui()) ui->UnlockUpgrades();
      UpgradeEquip();
      break;
    case TutorType::TapToUse: {
      // The lesson's own button (tapAbility): while nothing of that kind is on the car it is
      // hidden, there is nothing to tap, and no step starts.
      const AbilityManager* abilities = MainManager::Find(&MainManager::abilityManager);
      const AbilityButton* button = abilities ? abilities->ButtonFor(tapAbility) : nullptr;
      if (!button || !button->gameObject()->ActiveSelf()) return;
      const Transform* face = button->transform();
      SetPointer("TapToUse", true);
      LoopHand(CenterOf(face), CenterOf(face));
      Animator* a = anim.Get();
      if (CanvasGroup* group = a ? a->gameObject()->GetComponentInParent<CanvasGroup>() : nullptr) {
        Tweens::Kill(group, false);
        group->alpha = 0.0f;
        Tweens::Fade(group, 1.0f, kTapFade).SetDelay(kTapFadeDelay);
      }
      break;
    }
    case TutorType::InstallMissile:
      if (StoredPrefs::GetBool("MissileTutorCompleted")) return;
      SetPointer("InstallMissile", true);
      StoredPrefs::SetBool("MissileTutorCompleted", false);
      if (gameObject()->ActiveInHierarchy()) StartSequence(PointSequence(step));
      break;
    case TutorType::ChooseReward:
      if (GameObject* pointers = chooseRewardPointers.Get()) pointers->SetActive(true);
      break;
    case TutorType::All:
      break;
  }
  active_ = true;
  step_ = step;
}

void TutorialManager::StopStep(TutorType step) {
  switch (step) {
    case TutorType::InstallEngine:
      SetPointer("InstallEngine", false);
      HideHand();
      if (AtLevel(1)) ShowStart();
      break;
    case TutorType::InstallBumper:
      SetPointer("InstallBumper", false);
      HideHand();
      if (AtLevel(2, 1)) ShowStart();
      break;
    case TutorType::UpgradeItem: {
      GameObject* caption = upgradeEquipText.Get();
      if (!caption || !caption->ActiveSelf()) break;
      Tweens::Kill(caption->transform(), false);
      caption->SetActive(false);
      HideHand();
      if (UIManager* ui = Ui()) ui->ShowSlots();
      if (AtLevel(2, 2)) ShowStart();
      break;
    }
    case TutorType::TapToUse:
      SetPointer("TapToUse", false);
      HideHand();
      break;
    case TutorType::ChooseReward:
      if (GameObject* pointers = chooseRewardPointers.Get()) pointers->SetActive(false);
      break;
    case TutorType::InstallMissile:
      if (Settings::HasKey("MissileTutorCompleted") &&
          !StoredPrefs::GetBool("MissileTutorCompleted")) {
        StoredPrefs::SetBool("MissileTutorCompleted", true);
        SetPointer("InstallMissile", false);
        HideHand();
        ShowStart();
      }
      break;
    case TutorType::All:
      break;
  }
}

void TutorialManager::StopTutorial(TutorType step) {
  if (!active_ || tutorialCompleted) return;
  if (step == TutorType::All) {
    // The order the steps' endings were written in; the missile lesson's comes last.
    for (TutorType each : {TutorType::InstallEngine, TutorType::InstallBumper,
                           TutorType::UpgradeItem, TutorType::TapToUse, TutorType::ChooseReward,
                           TutorType::InstallMissile}) {
      StopStep(each);
    }
  } else {
    StopStep(step);
  }
  active_ = false;
  step_ = TutorType::All;
}

void TutorialManager::UpgradeEquip() {
  if (gameObject()->ActiveInHierarchy()) StartSequence(UpgradeEquipSequence());
}

Sequence TutorialManager::UpgradeEquipSequence() {
  co_await WaitForSeconds(kUpgradeStartDelay);
  // Stopped meanwhile (an upgrade within the delay): the stop found no caption to take down,
  // so showing it now would leave the garage without its grid for good.
  if (!active_ || step_ != TutorType::UpgradeItem) co_return;
  if (UIManager* u = Ui()) u->HideSlots();
  if (GameObject* caption = upgradeEquipText.Get()) {
    caption->SetActive(true);
    Tweens::Scale(caption->transform(), kCaptionPulseScale, kCaptionPulseSeconds)
        .SetEase(Ease::InOutSine)
        .SetLoops(-1, LoopType::Yoyo);
  }
  // From the bumper: its inventory tile, or the bumper on the car when the bumper lesson put it
  // there (a placed module is dragged onto the panel just the same). To the panel's drop zone.
  const Transform* from = nullptr;
  if (const InventoryManager* inventory = MainManager::Find(&MainManager::inventoryManager)) {
    if (const InventoryItem* tile = inventory->GetItemWithID(kUpgradeLessonItemId))
      from = tile->transform();
  }
  if (const SlotManager* slots = MainManager::Find(&MainManager::slotManager); !from && slots) {
    for (const auto& ref : slots->slotList) {
      const Slot* slot = ref.Get();
      for (const Module* m : {slot ? slot->moduleInserted.Get() : nullptr,
                              slot ? slot->sideModuleInserted.Get() : nullptr}) {
        if (m && m->itemID() == kUpgradeLessonItemId && !from) from = m->transform();
      }
    }
  }
  const UpgradeManager* panel = UpgradeManager::Instance();
  const Image* zone = panel ? panel->mainImg.Get() : nullptr;
  if (!from || !zone) co_return;  // nothing to point from or at: the caption teaches alone
  LoopHand(CenterOf(from), CenterOf(zone->transform()));
}

Sequence TutorialManager::PointSequence(TutorType step) {
  // The inventory and the grid settle in the frame the step starts; point once they have.
  co_await NextFrame();
  const TutorialLesson* lesson = LessonOf(step);
  if (!lesson || !active_ || step_ != step) co_return;
  const InventoryManager* inventory = MainManager::Find(&MainManager::inventoryManager);
  const InventoryItem* tile = inventory ? inventory->GetItemWithID(lesson->itemId) : nullptr;
  if (!tile) {
    // The piece is already on the car (a garage opened again before the first start): there
    // is nothing to teach, and holding the start button back would leave the player stuck.
    StopTutorial(step);
    co_return;
  }
  const Transform* slot = FirstOpenSlot(lesson->mount);
  if (!slot) co_return;  // no room for it yet: the step waits without a hand
  Vector3 from = CenterOf(tile->transform()), to = CenterOf(slot);
  LoopHand(from, to);
  // The inventory lays its tiles out again when it gains or loses one (a reward, an upgrade)
  // and the grid's first open slot can change: the hand follows, or it would show another
  // piece going in.
  const int itemId = lesson->itemId;
  const MountType mount = lesson->mount;
  while (active_ && step_ == step) {
    co_await WaitForSeconds(kHandRecheck);
    if (!active_ || step_ != step) co_return;
    inventory = MainManager::Find(&MainManager::inventoryManager);
    tile = inventory ? inventory->GetItemWithID(itemId) : nullptr;
    slot = FirstOpenSlot(mount);
    if (!tile || !slot) continue;  // in the hand, or the grid is changing under it
    const Vector3 nowFrom = CenterOf(tile->transform()), nowTo = CenterOf(slot);
    if (nowFrom == from && nowTo == to) continue;
    from = nowFrom;
    to = nowTo;
    LoopHand(from, to);
  }
}

int TutorialManager::LessonItem(TutorType step) const {
  const TutorialLesson* lesson = LessonOf(step);
  return lesson ? lesson->itemId : -1;
}

const TutorialLesson* TutorialManager::LessonOf(TutorType step) const {
  for (const TutorialLesson& lesson : lessons) {
    if (lesson.step == step) return &lesson;
  }
  return nullptr;
}

Transform* TutorialManager::HandMover() const {
  // The pointer overlay (the animator's object) travels; the image inside it presses.
  if (const Animator* a = anim.Get()) return a->transform();
  const Image* hand = handImage.Get();
  return hand ? hand->transform() : nullptr;
}

void TutorialManager::LoopHand(const Vector3& from, const Vector3& to) {
  Image* hand = handImage.Get();
  Transform* handT = HandMover();
  if (!hand || !handT) return;
  if (upgradeSequence_.IsActive()) upgradeSequence_.Kill(false);
  handT->gameObject()->SetActive(true);
  hand->gameObject()->SetActive(true);
  handT->SetPosition(from);
  handShown_ = true;
  handFrom_ = from;
  handTo_ = to;
  upgradeSequence_ = Tweens::Sequence();
  upgradeSequence_.AppendInterval(kHandInterval)
      .Append(Tweens::Move(handT, from, 0.0f))
      .Append(Tweens::Fade(hand, 1.0f, kHandFade))
      .Append(Tweens::Move(handT, to, kHandTravel))
      .Append(Tweens::Fade(hand, 0.0f, kHandFade))
      .SetTarget(handT)
      .SetLoops(-1, LoopType::Restart);
}

void TutorialManager::HideHand() {
  if (upgradeSequence_.IsActive()) upgradeSequence_.Kill(true);
  if (Transform* mover = HandMover()) mover->gameObject()->SetActive(false);
  handShown_ = false;
}

bool TutorialManager::HandPath(Vector3& from, Vector3& to) const {
  if (!handShown_) return false;
  from = handFrom_;
  to = handTo_;
  return true;
}

void TutorialManager::DisableTutorialOnFinish() {
  if (active_) StopTutorial(TutorType::All);
}

}  // namespace scrap
