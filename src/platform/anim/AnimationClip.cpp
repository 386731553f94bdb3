/*
 * Turns a clip's JSON into keyed curves and events and samples those curves at a given time. Load
 * keeps a weak cache and passes a miss to FromJson, which reads the length before handing each
 * curve to ReadCurve, because key and event times are checked against it. ReadCurve fills the key
 * times together with one value list, vectors or quaternions depending on the property. Both
 * samplers go through the Lerp template and differ only in how two neighbouring keys are mixed.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/engine/ContentLibrary.h"
#include "platform/engine/ContentReader.h"

namespace scrap {

namespace {

template <class T>
T Lerp(const std::vector<float>& times, const std::vector<T>& values, float t, auto mix) {
  if (times.empty()) return T{};
  if (t <= times.front()) return values.front();
  if (t >= times.back()) return values.back();
  // upper_bound finds the first key later than t, and the two returns above guarantee a key on
  // either side. With times 0, 0.5, 1 and t = 0.75 it gives i = 2, so keys 1 and 2 are mixed with
  // f = 0.5. Where two inner keys share a time, the later one wins from that moment on, which
  // makes a clean step.
  auto it = std::upper_bound(times.begin(), times.end(), t);
  size_t i = static_cast<size_t>(it - times.begin());
  float t0 = times[i - 1], t1 = times[i];
  float f = t1 > t0 ? (t - t0) / (t1 - t0) : 1.0f;
  return mix(values[i - 1], values[i], f);
}

void ReadCurve(BuildContext& ctx, const nlohmann::json& j, const std::string& where, float length,
               ClipCurve& out) {
  ContentReader r(ctx, j, where);
  if (!j.is_object()) r.Fail("expected a curve object");
  r.Require("path", out.path);
  std::string property;
  r.Require("property", property);
  // The property must be known before the keys are read, since it decides which list they go into.
  if (property == "position") {
    out.property = CurveProperty::Position;
  } else if (property == "rotation") {
    out.property = CurveProperty::Rotation;
  } else if (property == "scale") {
    out.property = CurveProperty::Scale;
  } else {
    ContentReader(ctx, j, where + "/property")
        .Fail("unknown property \"" + property + "\" (position, rotation, scale)");
  }
  std::vector<std::vector<float>> keys;
  r.Require("keys", keys);
  r.CheckAllRead();
  if (keys.empty()) ContentReader(ctx, j, where + "/keys").Fail("a curve needs at least one key");
  for (size_t k = 0; k < keys.size(); ++k) {
    ContentReader kr(ctx, j, where + "/keys/" + std::to_string(k));
    const std::vector<float>& key = keys[k];
    if (key.size() != 4) kr.Fail("a key is [time, x, y, z]");
    float t = key[0];
    if (t < 0 || t > length) kr.Fail("key time " + std::to_string(t) + " is outside the clip");
    // Equal times are accepted, to allow a step. Lerp's binary search depends on this ascending
    // order.
    if (!out.times.empty() && t < out.times.back()) kr.Fail("key times must not go back");
    out.times.push_back(t);
    Vector3 v(key[1], key[2], key[3]);
    // Euler angles become quaternions once, at load, so playback blends with slerp along the
    // shorter arc. Keys at 0 and 360 degrees therefore show no turn at all; a full turn needs keys
    // in between.
    if (out.property == CurveProperty::Rotation) {
      out.rotations.push_back(math::Euler(v));
    } else {
      out.values.push_back(v);
    }
  }
}

}  // namespace

// Valid only for position and scale curves: a rotation curve has times but leaves values empty, so
// the caller must pick the sampler by property.
Vector3 ClipCurve::SampleVector(float time) const {
  return Lerp(times, values, time,
              [](const Vector3& a, const Vector3& b, float f) { return glm::mix(a, b, f); });
}

Quaternion ClipCurve::SampleRotation(float time) const {
  return Lerp(times, rotations, time, [](const Quaternion& a, const Quaternion& b, float f) {
    return glm::slerp(a, b, f);
  });
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const nlohmann::json& json,
                                                       const std::string& file) {
  BuildContext ctx;
  ctx.library = ContentLibrary::Current();
  ctx.file = file;
  auto clip = std::make_shared<AnimationClip>();
  clip->file = file;
  ContentReader r(ctx, json, "");
  if (!json.is_object()) r.Fail("expected a clip object");
  r.Require("length", clip->length);
  // Animator divides by the length to get normalized time, so zero must not get through.
  if (!(clip->length > 0)) ContentReader(ctx, json, "/length").Fail("length must be above 0");
  r.Read("loop", clip->loop);
  if (const nlohmann::json* curves = r.Take("curves")) {
    if (!curves->is_array()) ContentReader(ctx, json, "/curves").Fail("expected a list of curves");
    for (size_t i = 0; i < curves->size(); ++i) {
      ClipCurve c;
      ReadCurve(ctx, (*curves)[i], "/curves/" + std::to_string(i), clip->length, c);
      clip->curves.push_back(std::move(c));
    }
  }
  if (const nlohmann::json* events = r.Take("events")) {
    if (!events->is_array()) ContentReader(ctx, json, "/events").Fail("expected a list of events");
    for (size_t i = 0; i < events->size(); ++i) {
      std::string where = "/events/" + std::to_string(i);
      ContentReader er(ctx, (*events)[i], where);
      if (!(*events)[i].is_object()) er.Fail("expected an event object");
      AnimationEvent e;
      er.Require("time", e.time);
      er.Require("function", e.function);
      er.CheckAllRead();
      if (e.time < 0 || e.time > clip->length)
        ContentReader(ctx, (*events)[i], where + "/time")
            .Fail("the event time is outside the clip");
      if (e.function.empty())
        ContentReader(ctx, (*events)[i], where + "/function").Fail("the function name is empty");
      clip->events.push_back(std::move(e));
    }
    // The stable sort keeps events with the same time in file order, which is also the order their
    // handlers are called in.
    std::stable_sort(
        clip->events.begin(), clip->events.end(),
        [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  }
  r.CheckAllRead();
  return clip;
}

std::shared_ptr<const AnimationClip> AnimationClip::Load(std::string_view path) {
  ContentLibrary* library = ContentLibrary::Current();
  if (!library) throw ContentError(std::string(path), "", "no content library to load a clip from");
  // Weak entries: a clip lives while a controller holds it; each library has its own.
  static std::map<std::string, std::weak_ptr<const AnimationClip>, std::less<>> cache;
  // The root is part of the key because a later library could be created at the address of a
  // destroyed one.
  std::string key = std::to_string(reinterpret_cast<uintptr_t>(library)) + "|" +
                    library->Root().string() + "|" + std::string(path);
  if (auto it = cache.find(key); it != cache.end()) {
    if (auto c = it->second.lock()) return c;
  }
  std::shared_ptr<const AnimationClip> clip = FromJson(library->GetData(path), std::string(path));
  // Stored only after a successful read, so a failed load leaves no entry. This also replaces an
  // entry whose clip has expired.
  cache[key] = clip;
  return clip;
}

}  // namespace scrap
