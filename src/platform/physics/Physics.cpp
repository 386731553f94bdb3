// The static physics facade: queries and settings of the current scene.
#include "platform/Physics.h"

#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/ContentError.h"
#include "platform/engine/ContentReader.h"
#include "platform/engine/JsonNumber.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Scene.h"
#include "platform/physics/WorldImpl.h"

namespace scrap {

using physics_detail::CurrentSettings;

namespace {

// Forwards static calls to the physics world of the current scene, looked up anew on every query,
// so nothing here holds on to a scene. With no current scene, queries report no hit or an empty
// result. Settings are stored apart from the world, and ApplyToCurrent hands them over where a
// running world has to take them in. LoadSettings builds a complete new set from a JSON document
// and puts it in place only after every field has passed its checks.
PhysicsWorld* CurrentWorld() {
  Scene* s = Scene::Current();
  return s ? &PhysicsWorld::For(s) : nullptr;
}

void ApplyToCurrent() {
  if (Scene* s = Scene::Current()) {
    // A scene that has no physics world yet is left without one; the stored settings are all that
    // changes.
    if (PhysicsWorld* w = s->GetSubsystem<PhysicsWorld>()) w->ApplySettings();
  }
}

}  // namespace

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                      float maxDistance, LayerMask mask, QueryTriggerInteraction triggers) {
  PhysicsWorld* w = CurrentWorld();
  // Without a world the call ends before the cast, and hit keeps what the caller had in it.
  return w && w->Raycast(origin, direction, hit, maxDistance, mask, triggers);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                      LayerMask mask, QueryTriggerInteraction triggers) {
  RaycastHit hit;
  return Raycast(origin, direction, hit, maxDistance, mask, triggers);
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                         RaycastHit& hit, float maxDistance, LayerMask mask,
                         QueryTriggerInteraction triggers) {
  PhysicsWorld* w = CurrentWorld();
  return w && w->SphereCast(origin, radius, direction, hit, maxDistance, mask, triggers);
}

int Physics::OverlapSphereNonAlloc(const Vector3& center, float radius,
                                   std::span<Collider*> results, LayerMask mask,
                                   QueryTriggerInteraction triggers) {
  PhysicsWorld* w = CurrentWorld();
  return w ? w->OverlapSphere(center, radius, results, mask, triggers) : 0;
}

std::span<Collider* const> Physics::OverlapSphere(const Vector3& center, float radius,
                                                  LayerMask mask,
                                                  QueryTriggerInteraction triggers) {
  PhysicsWorld* w = CurrentWorld();
  if (!w) return {};
  // The result is a view into a buffer owned by the world, so the next OverlapSphere call on the
  // same world overwrites it. Copy the colliders to keep them longer. The buffer's size also
  // limits how many can be returned.
  auto& buffer = w->Impl().overlapBuffer;
  int n = w->OverlapSphere(center, radius, buffer, mask, triggers);
  return {buffer.data(), static_cast<size_t>(n)};
}

Vector3 Physics::Gravity() {
  return CurrentSettings().gravity;
}

void Physics::SetGravity(const Vector3& g) {
  CurrentSettings().gravity = g;
  ApplyToCurrent();
}

bool Physics::QueriesHitTriggers() {
  return CurrentSettings().queriesHitTriggers;
}
void Physics::SetQueriesHitTriggers(bool hit) {
  CurrentSettings().queriesHitTriggers = hit;
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  // Layers index a table of 32 masks and are used as shift counts, so other numbers must stop
  // here.
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  auto& m = CurrentSettings().collisionMask;
  if (ignore) {
    // A pair is stored twice, once in each layer's mask, and both bits have to agree: ignoring 3
    // and 5 clears bit 5 of m[3] and bit 3 of m[5].
    m[a] &= ~(1u << b);
    m[b] &= ~(1u << a);
  } else {
    m[a] |= 1u << b;
    m[b] |= 1u << a;
  }
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
  // An invalid layer counts as not ignored, although CollisionMask gives it an empty mask.
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return !physics_detail::LayersCollide(CurrentSettings(), a, b);
}

LayerMask Physics::CollisionMask(int layer) {
  if (layer < 0 || layer > 31) return LayerMask::Nothing();
  return LayerMask(CurrentSettings().collisionMask[layer]);
}

void Physics::LoadSettings(const nlohmann::json& doc, const std::string& file) {
  // Throws, so the code after each check can rely on the check having passed. The where text is
  // the path of the bad value within the document.
  auto fail = [&](const std::string& where, const std::string& reason) {
    throw ContentError(file, where, reason);
  };
  if (!doc.is_object()) fail("", "expected an object");
  // Starts from the defaults, not from the scene's present settings, so a field left out of the
  // file goes back to its default.
  physics_detail::Settings s;
  Layers::Table names = Layers::BuiltIn();
  auto number = [&](const nlohmann::json& v, const std::string& where) {
    float f = 0;
    if (!FitNumber(v, f)) fail(where, "expected a number of float range");
    return f;
  };
  // Takes a layer as a number or a name. Names are searched from 0 upwards, so when two layers
  // share a name the lower one is found.
  auto layerOf = [&](const nlohmann::json& v, const std::string& where) {
    if (v.is_number_integer()) {
      int l = -1;
      if (!FitNumber(v, l) || l < 0 || l > 31) fail(where, "layer outside 0-31");
      return l;
    }
    if (!v.is_string()) fail(where, "expected a layer name or number");
    std::string n = v.get<std::string>();
    for (int i = 0; i < 32; ++i) {
      if (names[i] == n) return i;
    }
    fail(where, "unknown layer \"" + n + "\"");
    // Not reached, since fail throws; the lambda still has to return a value.
    return -1;
  };
  // Read ahead of all other fields because layerOf looks names up in this table, wherever "layers"
  // stands in the file.
  if (auto it = doc.find("layers"); it != doc.end()) {
    if (!it->is_object()) fail("/layers", "expected an object of layer number to name");
    for (auto& [key, value] : it->items()) {
      std::string where = "/layers/" + key;
      int layer = -1;
      try {
        size_t used = 0;
        layer = std::stoi(key, &used);
        // stoi stops at the first character that is not a digit, so "3x" yields 3 with used = 1
        // against a size of 2, and is rejected.
        if (used != key.size()) layer = -1;
      } catch (const std::exception&) {
        layer = -1;
      }
      if (layer < 0 || layer > 31) fail(where, "layer numbers run from 0 to 31");
      if (!value.is_string()) fail(where, "expected a layer name");
      names[layer] = value.get<std::string>();
    }
  }
  // A layer restricted to a few partners, applied after the pairs so the order of fields in the
  // file does not matter.
  std::vector<std::pair<int, uint32_t>> only;
  for (auto& [key, value] : doc.items()) {
    std::string where = "/" + key;
    if (key == "layers") continue;
    if (key == "collidesOnlyWith") {
      if (!value.is_object()) fail(where, "expected an object of layer to a list of layers");
      for (auto& [layerName, partners] : value.items()) {
        std::string w = where + "/" + layerName;
        // The key is passed on as a JSON string, so it is looked up as a name: a key of "8" does
        // not mean layer 8 unless a layer is called that.
        int a = layerOf(nlohmann::json(layerName), w);
        if (!partners.is_array()) fail(w, "expected a list of layers");
        // An empty list leaves the mask at 0, and the layer then collides with nothing.
        uint32_t mask = 0;
        for (size_t i = 0; i < partners.size(); ++i)
          mask |= 1u << layerOf(partners[i], w + "/" + std::to_string(i));
        only.emplace_back(a, mask);
      }
      continue;
    }
    if (key == "ignoreCollisions") {
      if (!value.is_array()) fail(where, "expected a list of [layer, layer] pairs");
      for (size_t i = 0; i < value.size(); ++i) {
        std::string w = where + "/" + std::to_string(i);
        const auto& pair = value[i];
        if (!pair.is_array() || pair.size() != 2) fail(w, "expected [layer, layer]");
        int a = layerOf(pair[0], w + "/0"), b = layerOf(pair[1], w + "/1");
        s.collisionMask[a] &= ~(1u << b);
        s.collisionMask[b] &= ~(1u << a);
      }
    } else if (key == "gravity") {
      if (!value.is_array() || value.size() != 3) fail(where, "expected [x, y, z]");
      for (int i = 0; i < 3; ++i) s.gravity[i] = number(value[static_cast<size_t>(i)], where);
    } else if (key == "queriesHitTriggers") {
      if (!value.is_boolean()) fail(where, "expected true or false");
      s.queriesHitTriggers = value.get<bool>();
    } else if (key == "sleepLinearVelocity") {
      s.sleepLinear = number(value, where);
    } else if (key == "sleepAngularVelocity") {
      s.sleepAngular = number(value, where);
    } else if (key == "sleepDelay") {
      s.sleepDelay = number(value, where);
    } else if (key == "contactOffset") {
      s.contactOffset = number(value, where);
    } else if (key == "solverIterations") {
      // Past a thousand the solver costs seconds a step and gains nothing.
      constexpr int kMaxSolverIterations = 1000;
      int n = 0;
      // The type is tested first, so a value such as 10.0 is refused even though it is whole.
      if (!value.is_number_integer() || !FitNumber(value, n) || n < 1 || n > kMaxSolverIterations)
        fail(where, "expected a count from 1 to " + std::to_string(kMaxSolverIterations));
      s.solverIterations = n;
    } else {
      fail(where, "unknown field");
    }
  }
  // Bits are only cleared here, never set, so pairs from ignoreCollisions stay ignored. If layer 8
  // lists just layer 9, its mask is 1 << 9 and 8 loses every other layer, itself included. If
  // layer 9 in turn lists just layer 10, the pair 8 and 9 is cleared as well, so both sides have
  // to name each other when both are restricted.
  for (const auto& [a, mask] : only) {
    for (int b = 0; b < 32; ++b) {
      const bool keep = (mask >> b) & 1u;
      if (!keep) {
        s.collisionMask[a] &= ~(1u << b);
        s.collisionMask[b] &= ~(1u << a);
      }
    }
  }
  // Only a fully valid file replaces the settings: the layer table and the rest together.
  Scene* scene = Scene::Current();
  // Checked before SetNames, so a call without a scene changes neither the names nor the settings.
  // It is a logic_error and not a ContentError because the file is not to blame.
  if (!scene) throw std::logic_error("Physics::LoadSettings: no scene to load " + file + " into");
  Layers::SetNames(names);
  scene->State<physics_detail::Settings>() = s;
  // Comes last, since a world that already exists has to pick up the settings stored just above.
  ApplyToCurrent();
}

}  // namespace scrap
