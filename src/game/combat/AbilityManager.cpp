/*
 * Keeps the ability buttons in step with the modules on the car. Linking a weapon or utility finds
 * the first button of its type, points it at the module and shows it; destruction darkens that
 * button, and unlinking hides it. Restart and level end light the visible buttons again. Other
 * code reaches the manager through MainManager, where Awake registers it and OnDestroy takes it
 * out. Awake also adds script commands that press and release buttons through the UI, and dumps of
 * the buttons and projectiles.
 */
#include "game/combat/AbilityManager.h"

#include <string_view>

#include <nlohmann/json.hpp>

#include "game/car/CarPart.h"
#include "game/combat/AbilityButton.h"
#include "game/combat/Projectile.h"
#include "game/combat/UtilitySystem.h"
#include "game/combat/WeaponSystem.h"
#include "game/core/EventManager.h"
#include "game/core/MainManager.h"
#include "platform/UI.h"

namespace scrap {

SCRAP_REGISTER_COMPONENT(AbilityManager);

namespace {

// A name's position in kAbilityTypeNames is taken as the enum value, so the list must keep the
// order of AbilityType. On an unknown name, out is left as it was.
bool ParseType(const std::string& name, AbilityType& out) {
  for (size_t i = 0; i < kAbilityTypeNames.size(); ++i) {
    if (name == kAbilityTypeNames.begin()[i]) {
      out = static_cast<AbilityType>(i);
      return true;
    }
  }
  return false;
}

std::string TypeList() {
  std::string out;
  for (std::string_view n : kAbilityTypeNames) out += (out.empty() ? "" : ", ") + std::string(n);
  return out;
}

// Each button type has its own finger, so a held turret and a missile press can overlap as
// they do under two thumbs.
int FingerFor(AbilityType type) {
  // Type value 0 gives finger 1 and value 3 gives finger 4. Press and release both derive the
  // finger here, so a release lifts the one that went down.
  return 1 + static_cast<int>(type);
}

template <class T>
T* PartComponent(CarPart& part) {
  if (T* c = part.gameObject()->GetComponent<T>()) return c;
  return part.gameObject()->GetComponentInChildren<T>(true);
}
}  // namespace

void AbilityManager::Load(ContentReader& r) {
  r.Read("buttons", buttons);
}

void AbilityManager::Awake() {
  if (MainManager* main = MainManager::Instance()) main->abilityManager = this;
  // The hooks hold this Ref and test it before use, so one that runs after the manager is gone
  // reports an error or an empty result.
  Ref<AbilityManager> self(this);
  // Presses and releases go through the event system at the button's centre, as a finger's.
  auto pointer = [self](bool press) {
    return [self, press](const std::vector<std::string>& args, std::string& error) {
      AbilityType type{};
      if (args.size() != 1 || !ParseType(args[0], type)) {
        error = "needs one ability type (" + TypeList() + ")";
        return -1;
      }
      // Applies to releases as well: once the button is hidden, release-ability fails with this
      // error and lifts no finger.
      AbilityButton* button = self ? self->ButtonFor(type) : nullptr;
      if (!button || !button->gameObject()->ActiveInHierarchy()) {
        error = "no " + args[0] + " button on screen (nothing of that kind is installed)";
        return -1;
      }
      Scene& scene = *button->gameObject()->GetScene();
      UiTestDriver& driver = UiTestDriver::Get(scene);
      if (press) {
        if (!driver.Press(button->gameObject(), FingerFor(type))) {
          error = "the " + args[0] + " button is off screen";
          return -1;
        }
      } else {
        driver.Release(FingerFor(type));
      }
      return 1;
    };
  };
  scriptHooks_.push_back(ScriptHooks::AddCommand("press-ability", pointer(true)));
  scriptHooks_.push_back(ScriptHooks::AddCommand("release-ability", pointer(false)));
  // Until the pool reports its own counts: the projectiles in flight or loaded.
  scriptHooks_.push_back(ScriptHooks::AddDump("projectiles", [self] {
    return self ? Projectile::ActiveCount(*self->gameObject()->GetScene()) : 0;
  }));
  scriptHooks_.push_back(ScriptHooks::AddDump("abilities", [self] {
    nlohmann::json list = nlohmann::json::array();
    if (!self) return list;
    for (const Ref<AbilityButton>& ref : self->buttons) {
      const AbilityButton* b = ref.Get();
      if (!b) continue;
      nlohmann::json e = {{"type", kAbilityTypeNames.begin()[static_cast<size_t>(b->abilityType)]},
                          {"linked", b->Linked()},
                          {"cooling", b->Cooling()},
                          {"dark", b->Dark()}};
      if (const WeaponSystem* w = b->weapon.Get()) {
        e["ammo"] = w->ammoLeft;
      } else {
        // A button without a weapon keeps the key with a null value, so a reader can tell it from
        // an empty load of 0.
        e["ammo"] = nullptr;
      }
      list.push_back(std::move(e));
    }
    return list;
  }));
}

void AbilityManager::OnEnable() {
  // Guards against binding twice, which would run ResetButtons twice for each event.
  if (subscribed_) return;
  EventManager::OnRestart += GameAction::Bind(this, &AbilityManager::ResetButtons);
  EventManager::OnLevelEnd += GameAction::Bind(this, &AbilityManager::ResetButtons);
  subscribed_ = true;
}

void AbilityManager::OnDisable() {
  if (!subscribed_) return;
  EventManager::OnRestart -= GameAction::Bind(this, &AbilityManager::ResetButtons);
  EventManager::OnLevelEnd -= GameAction::Bind(this, &AbilityManager::ResetButtons);
  subscribed_ = false;
}

void AbilityManager::OnDestroy() {
  for (int id : scriptHooks_) ScriptHooks::Remove(id);
  scriptHooks_.clear();
  MainManager* main = MainManager::Instance();
  // Cleared only while it still points here, so a manager that registered later is not wiped out.
  if (main && main->abilityManager == this) main->abilityManager = nullptr;
}

AbilityButton* AbilityManager::ButtonFor(AbilityType type) const {
  for (const Ref<AbilityButton>& ref : buttons) {
    if (AbilityButton* b = ref.Get(); b && b->abilityType == type) return b;
  }
  return nullptr;
}

void AbilityManager::LinkWeapon(WeaponSystem& weapon) {
  AbilityButton* b = ButtonFor(weapon.abilityType);
  if (!b) return;
  b->weapon = &weapon;
  // A button serves one module at a time; the two link methods each clear the other's reference.
  b->utility = nullptr;
  b->gameObject()->SetActive(true);
  // Hidden in the middle of a cooldown (or dark): its sequences died with the object.
  if (b->Cooling() || b->Dark()) b->Lighten();
  // Set to the full load so that Update sees no change on a freshly linked turret. ShowLoad comes
  // after Lighten because it hides the count while the button is dark or cooling.
  b->lastAmmoCount = weapon.ammoCapacity;
  b->ShowLoad(weapon.ammoCapacity);
}

void AbilityManager::UnlinkWeapon(WeaponSystem& weapon) {
  for (const Ref<AbilityButton>& ref : buttons) {
    AbilityButton* b = ref.Get();
    // Matched by the weapon itself, not by type: if another weapon of the same type has taken the
    // button since, unlinking the old one leaves it alone.
    if (!b || b->weapon.Get() != &weapon) continue;
    b->weapon = nullptr;
    b->gameObject()->SetActive(false);
    return;
  }
}

void AbilityManager::WeaponDestroyed(CarPart& part) {
  WeaponSystem* weapon = PartComponent<WeaponSystem>(part);
  if (!weapon) return;
  // The button keeps its weapon link while dark, so Lighten can refill it at the next restart or
  // level end.
  if (AbilityButton* b = ButtonFor(weapon->abilityType)) b->Darken();
}

void AbilityManager::UtilityDestroyed(CarPart& part) {
  UtilitySystem* utility = PartComponent<UtilitySystem>(part);
  if (!utility) return;
  if (AbilityButton* b = ButtonFor(utility->abilityType)) b->Darken();
}

void AbilityManager::LinkUtility(UtilitySystem& utility) {
  AbilityButton* b = ButtonFor(utility.abilityType);
  if (!b) return;
  b->utility = &utility;
  // OnPointerDown tests the weapon first, so a leftover weapon link would take the presses meant
  // for the utility.
  b->weapon = nullptr;
  b->gameObject()->SetActive(true);
  if (b->Cooling() || b->Dark()) b->Lighten();
}

void AbilityManager::UnlinkUtility(UtilitySystem& utility) {
  for (const Ref<AbilityButton>& ref : buttons) {
    AbilityButton* b = ref.Get();
    if (!b || b->utility.Get() != &utility) continue;
    b->utility = nullptr;
    b->gameObject()->SetActive(false);
    return;
  }
}

void AbilityManager::ResetButtons() {
  for (const Ref<AbilityButton>& ref : buttons) {
    AbilityButton* b = ref.Get();
    // Hidden buttons are skipped; one left cooling or dark is lit by the link methods when it is
    // next shown.
    if (b && b->gameObject()->ActiveInHierarchy()) b->Lighten();
  }
}

}  // namespace scrap
