// Reads one component's editor fields from its content-file object, with typed fields,
// references by path inside the same file and references to other template files.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/ContentError.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Layers.h"
#include "platform/engine/MathTypes.h"
#include "platform/engine/Object.h"

namespace scrap {

class ContentLibrary;
class Template;
class ContentReader;

/// A reference to a template file, resolved while loading.
struct TemplateRef {
  const Template* target = nullptr;
  const Template* Get() const { return target; }
  explicit operator bool() const { return target != nullptr; }
};

/// A JSON number as T, false (out untouched) when it is not a number or T cannot hold it: an
/// integer outside T's range, or a value beyond the largest finite T.
template <class T>
bool FitNumber(const nlohmann::json& v, T& out) {
  if constexpr (std::is_integral_v<T>) {
    using Limits = std::numeric_limits<T>;
    if (v.is_number_unsigned()) {
      auto u = v.get<uint64_t>();
      if (u > static_cast<uint64_t>(Limits::max())) return false;
      out = static_cast<T>(u);
      return true;
    }
    if (!v.is_number_integer()) return false;
    auto i = v.get<int64_t>();
    if constexpr (std::is_unsigned_v<T>) {
      if (i < 0 || static_cast<uint64_t>(i) > static_cast<uint64_t>(Limits::max())) return false;
    } else {
      if (i < static_cast<int64_t>(Limits::min()) || i > static_cast<int64_t>(Limits::max()))
        return false;
    }
    out = static_cast<T>(i);
    return true;
  } else {
    if (!v.is_number()) return false;
    auto d = v.get<double>();
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<T>::max()))) return false;
    out = static_cast<T>(d);
    return true;
  }
}

/// How one C++ type is read from JSON. Specialise it for a type a component field uses;
/// Parse throws through reader.Fail on a mistyped value.
template <class T, class Enable = void>
struct ContentValue;

/// State shared by every reader while one file's hierarchy is built.
struct BuildContext {
  ContentLibrary* library = nullptr;
  std::string file;
  GameObject* root = nullptr;
  std::vector<std::function<void()>> fixups;  // reference resolution after the build
};

/// The fields of one component in a content file.
class ContentReader {
 public:
  ContentReader(BuildContext& ctx, const nlohmann::json& fields, std::string where);

  /// Reads an optional field into out; false (out untouched) when absent.
  template <class T>
  bool Read(std::string_view field, T& out) {
    const nlohmann::json* v = Take(field);
    if (!v) return false;
    std::string saved = current_;
    current_ = where_ + "/" + std::string(field);
    ContentValue<T>::Parse(*this, *v, out);
    current_ = saved;
    return true;
  }
  /// Reads a field that must be there.
  template <class T>
  void Require(std::string_view field, T& out) {
    if (!Read(field, out)) Fail(std::string("missing field \"") + std::string(field) + "\"");
  }
  /// Reads an enumeration by name (names listed in value order) or by its number.
  template <class E>
  bool ReadEnum(std::string_view field, E& out, std::initializer_list<std::string_view> names) {
    const nlohmann::json* v = Take(field);
    if (!v) return false;
    std::string saved = current_;
    current_ = where_ + "/" + std::string(field);
    int index = 0;
    for (auto n : names) {
      if (v->is_string() && v->get<std::string>() == n) {
        out = static_cast<E>(index);
        current_ = saved;
        return true;
      }
      ++index;
    }
    int number = -1;
    if (v->is_number_integer() && FitNumber(*v, number) && number >= 0 &&
        static_cast<size_t>(number) < names.size()) {
      out = static_cast<E>(number);
    } else {
      Fail("expected one of the names of this enumeration or its number (0 to " +
           std::to_string(names.size() - 1) + ")");
    }
    current_ = saved;
    return true;
  }
  /// The raw value of a field, marked as read; null when absent.
  const nlohmann::json* Take(std::string_view field);
  bool Has(std::string_view field) const { return fields_.contains(field); }

  /// Throws a ContentError at the field being read.
  [[noreturn]] void Fail(const std::string& reason) const;
  /// Throws if a field was never read: it is unknown to the component.
  void CheckAllRead() const;

  BuildContext& Context() { return ctx_; }
  const std::string& Where() const { return current_; }

 private:
  BuildContext& ctx_;
  const nlohmann::json& fields_;
  std::string where_;
  std::string current_;
  std::set<std::string, std::less<>> read_;
};

/// Resolves a path inside the file being built ("" the file's root, "Body/Wheel" below it).
GameObject* ResolveContentPath(BuildContext& ctx, const std::string& path);
/// Loads a template file through the current library.
const Template* LoadTemplateForReader(ContentReader& reader, const std::string& path);

template <>
struct ContentValue<bool> {
  static void Parse(ContentReader& r, const nlohmann::json& v, bool& out) {
    if (!v.is_boolean()) r.Fail("expected true or false");
    out = v.get<bool>();
  }
};
template <class T>
struct ContentValue<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void Parse(ContentReader& r, const nlohmann::json& v, T& out) {
    if (!v.is_number_integer()) r.Fail("expected an integer");
    if (!FitNumber(v, out)) {
      r.Fail("expected an integer from " + std::to_string(std::numeric_limits<T>::min()) + " to " +
             std::to_string(std::numeric_limits<T>::max()));
    }
  }
};
template <class T>
struct ContentValue<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void Parse(ContentReader& r, const nlohmann::json& v, T& out) {
    if (!v.is_number()) r.Fail("expected a number");
    if (!FitNumber(v, out)) r.Fail("the number is too large");
  }
};
template <>
struct ContentValue<std::string> {
  static void Parse(ContentReader& r, const nlohmann::json& v, std::string& out) {
    if (!v.is_string()) r.Fail("expected a string");
    out = v.get<std::string>();
  }
};
template <int N>
void ParseFloats(ContentReader& r, const nlohmann::json& v, float* out) {
  if (!v.is_array() || v.size() != N)
    r.Fail("expected an array of " + std::to_string(N) + " numbers");
  for (int i = 0; i < N; ++i) {
    if (!v[static_cast<size_t>(i)].is_number()) r.Fail("expected numbers");
    if (!FitNumber(v[static_cast<size_t>(i)], out[i])) r.Fail("a number is too large");
  }
}
template <>
struct ContentValue<Vector2> {
  static void Parse(ContentReader& r, const nlohmann::json& v, Vector2& out) {
    ParseFloats<2>(r, v, &out.x);
  }
};
template <>
struct ContentValue<Vector3> {
  static void Parse(ContentReader& r, const nlohmann::json& v, Vector3& out) {
    ParseFloats<3>(r, v, &out.x);
  }
};
template <>
struct ContentValue<Vector4> {
  static void Parse(ContentReader& r, const nlohmann::json& v, Vector4& out) {
    ParseFloats<4>(r, v, &out.x);
  }
};
template <>
struct ContentValue<Vector2Int> {
  static void Parse(ContentReader& r, const nlohmann::json& v, Vector2Int& out) {
    int x = 0, y = 0;
    if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() || !v[1].is_number_integer() ||
        !FitNumber(v[0], x) || !FitNumber(v[1], y)) {
      r.Fail("expected an array of 2 integers");
    }
    out = {x, y};
  }
};
/// Rotations are written as Euler angles in degrees.
template <>
struct ContentValue<Quaternion> {
  static void Parse(ContentReader& r, const nlohmann::json& v, Quaternion& out) {
    Vector3 e;
    ParseFloats<3>(r, v, &e.x);
    out = math::Euler(e);
  }
};
/// Colours are [r, g, b] or [r, g, b, a] in [0, 1], or "#RRGGBB" / "#RRGGBBAA".
template <>
struct ContentValue<Color> {
  static void Parse(ContentReader& r, const nlohmann::json& v, Color& out);
};
/// Layer masks are a list of layer names, or the raw bits as an integer.
template <>
struct ContentValue<LayerMask> {
  static void Parse(ContentReader& r, const nlohmann::json& v, LayerMask& out);
};
template <class T>
struct ContentValue<std::vector<T>> {
  static void Parse(ContentReader& r, const nlohmann::json& v, std::vector<T>& out) {
    if (!v.is_array()) r.Fail("expected an array");
    out.clear();
    out.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) ContentValue<T>::Parse(r, v[i], out[i]);
  }
};
template <>
struct ContentValue<TemplateRef> {
  static void Parse(ContentReader& r, const nlohmann::json& v, TemplateRef& out) {
    if (v.is_null()) {
      out.target = nullptr;
      return;
    }
    if (!v.is_string()) r.Fail("expected the path of a template file");
    out.target = LoadTemplateForReader(r, v.get<std::string>());
  }
};

/// References by path inside the same file; null in JSON leaves the reference empty.
/// Ref<GameObject>, Ref<Transform> and Ref<AnyComponent> are resolved after the whole file is
/// built, so a reference may point forward.
template <class T>
struct ContentValue<Ref<T>> {
  static void Parse(ContentReader& r, const nlohmann::json& v, Ref<T>& out) {
    if (v.is_null()) {
      out.Reset();
      return;
    }
    if (!v.is_string()) r.Fail("expected the path of an object in this file");
    std::string path = v.get<std::string>();
    BuildContext* ctx = &r.Context();
    std::string where = r.Where();
    Ref<T>* target = &out;
    ctx->fixups.push_back([ctx, path, where, target] {
      GameObject* go = ResolveContentPath(*ctx, path);
      if (!go) throw ContentError(ctx->file, where, "no object at path \"" + path + "\"");
      if constexpr (std::is_same_v<T, GameObject>) {
        target->Reset(go);
      } else if constexpr (std::is_same_v<T, Transform>) {
        target->Reset(go->transform());
      } else {
        T* c = go->GetComponent<T>();
        if (!c) {
          throw ContentError(ctx->file, where,
                             "object \"" + path + "\" has no component of the referenced type");
        }
        target->Reset(c);
      }
    });
  }
};

}  // namespace scrap
